// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Chat mode and message entry on a game screen with COM1 open to a scripted
// device: what is shown where, what goes out, and what becomes of the other
// side's bytes.

#include "link/chat.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "display/geometry.h"
#include "link/link_protocol.h"
#include "link/link_text.h"
#include "link/serial_kit.h"
#include "pc/serial/scripted_device.h"
#include "pc/serial/serial_ports.h"
#include "play/play_fixture.h"
#include "rules/legality.h"

namespace {

constexpr char kEnter = 13;
constexpr char kEsc = 27;
const std::string kBlankRow(16, ' ');

class ChatTest : public play_test::GameTest {
 protected:
  // Also called again by a table's cases, each on a fresh machine.
  void SetUp() override {
    SerialKit = SerialKitMemory{};
    CarrierWatch = 0;
    Start(12);
    LineEnd = "\r\n";  // as start-up sets it
    auto owned = std::make_unique<pc::ScriptedDevice>();
    device = owned.get();
    machine().serial().Attach(1, std::move(owned));
    device->SetCarrier(true);  // connected, unless a case says otherwise
    OpenPort(1, 0, 8, 0, 1200, 0);
    SetCarrierWatch(1);
    LinkUp = true;
    LinkText = LinkTextMemory{};
    LinkProtocol = LinkProtocolMemory{};
    CheckField = CheckFieldMemory{};  // a chat that ran out of input keeps it held
  }
  void TearDown() override {
    ClosePort();
    SetCarrierWatch(0);
    TakeCarrierLossNotification();
    LinkUp = false;
    GameTest::TearDown();
  }

  // The other side's bytes arrive while chat mode waits for a key.
  void Arrive(const std::string& bytes) {
    Then([this, bytes](pc::Machine&) { device->Send(bytes); });
  }
  void Carrier(bool on) {
    Then([this, on](pc::Machine&) { device->SetCarrier(on); });
  }
  // Runs chat mode until the queued input is used up (it then stands waiting
  // for a key); true when it had not ended by itself.
  bool ChatUntilInputEnds() {
    return play_test::RanOutOfInput(
        [] { ChatMode(PlayState.messageRow, PlayState.messageColumn); });
  }
  // Columns 64 to 80 of a row: the chat or message area and the column after it.
  std::string Panel(int row) { return Text(row, 64, 17); }
  int BottomRow() const { return ScreenGeometry.TextRows; }

  pc::ScriptedDevice* device = nullptr;
};

TEST_F(ChatTest, TypedKeysFillTheChatAreaAndGoOutOneByOne) {
  struct Case {
    const char* name;
    std::string typed;
    std::vector<std::string> rows;  // columns 64 to 80 of rows 3 onward; the rest blank
    std::string sent;
  };
  const std::string sixteen = "ABCDEFGHIJKLMNOP";
  const std::vector<Case> cases = {
      {"16 characters fill 64-79, the mark at 80", sixteen, {sixteen + "_"}, sixteen},
      {"the 17th goes to the next row", sixteen + "Q", {sixteen + " ", "Q_"}, sixteen + "Q"},
      {"Backspace at column 66 erases the character before", "AB\b", {"A_"}, "AB\b"},
      {"Backspace at column 65 moves to column 80 of the row above, erasing nothing",
       sixteen + "Q\b",
       {sixteen + "_", "Q"},
       sixteen + "Q\b"},
      {"Backspace at row 3, column 65 erases nothing but is sent", "A\b", {"A_"}, "A\b"},
      {"Backspace at row 3, column 64 erases nothing but is sent", "\b\b", {"_"}, "\b\b"},
      {"Enter sends a line end and starts the next row",
       "hi\rthere",
       {"hi", "there_"},
       "hi\r\nthere"},
      {"Enter on row 10 clears the chat area",
       "1\r2\r3\r4\r5\r6\r7\r8\r",
       {"_"},
       "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n"},
      {"a control character is sent unchanged", "\x01\x7f", {"\x01\x7f_"}, "\x01\x7f"},
  };
  for (const Case& c : cases) {
    SetUp();
    Keys(c.typed);
    ASSERT_TRUE(ChatUntilInputEnds()) << c.name;
    for (int row = 3; row <= 10; ++row) {
      const std::size_t i = row - 3;
      std::string expected = i < c.rows.size() ? c.rows[i] : "";
      expected.resize(17, ' ');
      EXPECT_EQ(Panel(row), expected) << c.name << ", row " << row;
    }
    EXPECT_EQ(device->TakeSent(), c.sent) << c.name;
  }
}

TEST_F(ChatTest, AnExtendedKeyIsOneKeyOfTwoBytes) {
  ExtendedKey(play_test::kScanPgUp);
  Key('x');
  ASSERT_TRUE(ChatUntilInputEnds());
  EXPECT_EQ(Panel(3).substr(0, 3), std::string("\0x_", 3));
  EXPECT_EQ(device->TakeSent(), std::string("\0\x49x", 3));
}

TEST_F(ChatTest, TheOtherSidesTextGoesToTheMessageArea) {
  struct Case {
    const char* name;
    int row, column;     // the message position as chat mode begins
    std::string before;  // written at the position first, as older text
    std::string bytes;
    int rowAfter, columnAfter;
    std::vector<std::pair<int, std::string>> shown;  // row, columns 64 to 79
  };
  const int bottom = ScreenGeometry.TextRows;  // 30 in mode 12
  const std::string full(16, '#');
  const std::vector<Case> cases = {
      {"text and a line end", 15, 64, "", "hello\r\nyou", 16, 67, {{15, "hello"}, {16, "you"}}},
      {"byte 8 at column 65 goes a row up in the same column",
       16,
       65,
       "",
       "\b",
       15,
       65,
       {{15, " "}}},
      {"byte 8 at row 15, column 65 does nothing", 15, 64, "a", "\b", 15, 65, {{15, "a"}}},
      {"byte 8 at column 70 blanks column 69", 15, 64, "abcdef", "\b", 15, 69, {{15, "abcde"}}},
      {"the bottom row is used", bottom, 64, "", "z", bottom, 65, {{bottom, "z"}}},
      {"a character with the bottom row full clears the area",
       bottom,
       64,
       full,
       "k",
       15,
       65,
       {{15, "k"}, {bottom, ""}}},
      {"a line end on the bottom row clears the area",
       bottom,
       64,
       "old",
       "\r\n",
       15,
       64,
       {{bottom, ""}}},
      {"a late line feed is shown as a character",
       15,
       64,
       "",
       "a\r",
       16,
       65,
       {{15, "a"}, {16, "\n"}}},
      {"control bytes and bytes no message starts with are characters",
       15,
       64,
       "",
       std::string("\t\x1b\x01\x86\xfe\x7f", 6) + std::string(1, '\0') + "\x0a",
       15,
       72,
       {{15, std::string("\t\x1b\x01\x86\xfe\x7f", 6) + std::string(1, '\0') + "\n"}}},
  };
  for (const Case& c : cases) {
    SetUp();
    pc::PrintAt(c.row, c.column, c.before);
    PlayState.messageRow = c.row;
    PlayState.messageColumn = c.column + static_cast<int>(c.before.size());
    Arrive(c.bytes);
    if (c.bytes.back() == '\r') Arrive("\n");
    ASSERT_TRUE(ChatUntilInputEnds()) << c.name;
    EXPECT_EQ(PlayState.messageRow, c.rowAfter) << c.name;
    EXPECT_EQ(PlayState.messageColumn, c.columnAfter) << c.name;
    for (const auto& [row, text] : c.shown) {
      std::string expected = text;
      expected.resize(16, ' ');
      EXPECT_EQ(Text(row, 64, 16), expected) << c.name << ", row " << row;
    }
    EXPECT_FALSE(LinkProtocol.heldMessage) << c.name;
    EXPECT_NE(Text(15, 64, 14), "Transmit Error") << c.name;
  }
}

TEST_F(ChatTest, NothingWaitingIsThrownAwayAndAMoveIsAppliedAtOnce) {
  // Text and a move of Red's left chariot that came before chat began.
  device->Send(std::string("hi\x80") + "Eajah ");
  Key('a');
  ASSERT_TRUE(ChatUntilInputEnds());
  EXPECT_EQ(Board[1][8], 'E');
  EXPECT_EQ(Board[1][10], kEmpty);
  EXPECT_EQ(MovesPlayed, 1);
  EXPECT_EQ(Text(1, 64, 12), "Green's Turn");
  EXPECT_EQ(Text(15, 64, 16), "hi              ") << "only text is shown";
  EXPECT_EQ(device->TakeSent(), "a");
}

// A move whose rest is late (a network that retransmits, a far copy
// stopped) while this player types: the keys stay chat's, typed after the
// line has been silent for seconds too, and the move is applied once whole.
TEST_F(ChatTest, AMoveWhoseRestIsLateIsAppliedAndTheKeysTypedMeanwhileStayChats) {
  Key('1');
  Arrive(
      "\x80"
      "Ea");
  Then([](pc::Machine& m) { m.PressKey('x', 0); });
  Then([this](pc::Machine& m) {
    host().AdvanceMs(5000);
    m.PressKey('y', 0);
  });
  Then([](pc::Machine&) {
    EXPECT_EQ(Board[1][10], 'E') << "nothing applied before it is whole";
  });
  Arrive("jah ");
  Keys("zw");
  ASSERT_TRUE(ChatUntilInputEnds());
  EXPECT_EQ(Board[1][8], 'E');
  EXPECT_EQ(Board[1][10], kEmpty);
  EXPECT_EQ(NextMoveIndex, 2);
  EXPECT_FALSE(LinkProtocol.heldMessage);
  EXPECT_EQ(Text(15, 64, 16), kBlankRow) << "no \"Transmit Error\"";
  EXPECT_EQ(Panel(3), "1xyzw_           ");
  EXPECT_EQ(device->TakeSent(), "1xyzw");
}

// Chat ending before the rest has come: the move is the main loop's, which
// waits for it as for any other.
TEST_F(ChatTest, AMoveStillArrivingWhenChatEndsIsHeldForTheMainLoop) {
  Arrive(
      "\x80"
      "Eaj");
  Key(kEsc);
  ASSERT_FALSE(ChatUntilInputEnds());
  EXPECT_EQ(LinkProtocol.heldMessage, std::optional<int>(0x80));
  EXPECT_EQ(Board[1][10], 'E');
  device->Send("ah ");
  EXPECT_EQ(ReceiveDispatch(*LinkProtocol.heldMessage), 255);
  EXPECT_EQ(Board[1][8], 'E');
  EXPECT_EQ(NextMoveIndex, 2);
}

// A take-back, a new game, a give-up and a game transfer would change the
// whole game or draw over the panel: each is held for the main loop, chat
// reads nothing after it, and the chat screen and the keys stay chat's.
TEST_F(ChatTest, MessagesThatChangeTheWholeGameAreHeldForTheMainLoop) {
  std::string transfer = "\x85 1Eajah ";
  transfer += kEndMarker;
  const std::string messages[] = {"\x81", "\x82", "\x83", transfer};
  for (const std::string& message : messages) {
    SetUp();
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(message[0])));
    Keys("1\r2\r3\r4\r5\r6\r7");
    Arrive(message + "ok");
    Keys("ab");
    ASSERT_TRUE(ChatUntilInputEnds());
    EXPECT_EQ(LinkProtocol.heldMessage, std::optional<int>(static_cast<unsigned char>(message[0])));
    EXPECT_FALSE(PlayState.fromRemote) << "nothing of it is carried out yet";
    EXPECT_EQ(NextMoveIndex, 1);
    EXPECT_EQ(Panel(9), "7ab_             ") << "no notice over chat row 9, no key eaten";
    EXPECT_EQ(Panel(3), "1                ") << "the chat area is not redrawn";
    EXPECT_EQ(Text(15, 64, 16), kBlankRow) << "the text after it is not taken yet";
    EXPECT_EQ(device->TakeSent(), "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7ab");
    EXPECT_EQ(machine().serial().UartAt(0x3F8)->BufferedCount(), message.size() - 1 + 2)
        << "the rest waits in the receive buffer";
  }
}

// A move that gives check in the middle of a chat: the piece is drawn at
// once, chat row 5 keeps its text, and "Check!" appears when chat ends.
TEST_F(ChatTest, AReceivedChecksFieldIsWrittenWhenChatEnds) {
  ClearBoard();
  Board[4][10] = 'A';
  Board[5][1] = 'a';
  Board[1][2] = 'E';
  RedrawScreen();
  Keys("1\r2\r3");
  Arrive(
      "\x80"
      "Eabeb ");
  std::string row5During;
  Then([&](pc::Machine&) { row5During = Panel(5); });
  Key(kEsc);
  ASSERT_FALSE(ChatUntilInputEnds());
  EXPECT_EQ(Board[5][2], 'E');
  EXPECT_EQ(Board[1][2], kEmpty);
  EXPECT_EQ(row5During, "3_               ") << "the chat's row 5 is chat's";
  EXPECT_EQ(Text(5, 64, 6), "Check!");
  EXPECT_FALSE(CheckField.held);
}

// The disconnect and the link test request act at once, also in chat: the
// notice goes to the message area, the test text goes out, chat goes on.
TEST_F(ChatTest, TheDisconnectAndTheTestRequestActAtOnce) {
  Arrive("\xff");
  Key('a');
  ASSERT_TRUE(ChatUntilInputEnds());
  EXPECT_NE(device->TakeSent().find("Testing 1, 2, 3\r\n"), std::string::npos);
  EXPECT_FALSE(LinkProtocol.heldMessage);
  SetUp();
  Arrive("\x84");
  Key('b');
  ASSERT_TRUE(ChatUntilInputEnds());
  EXPECT_FALSE(LinkUp);
  EXPECT_EQ(Text(15, 64, 16), "Disconnected    ");
  EXPECT_EQ(Panel(3), "b_               ") << "chat goes on";
}

// A control byte from the other side (an arrow key's zero byte, Tab) is a
// character in chat, and the move behind it is not thrown away.
TEST_F(ChatTest, AControlByteIsShownAndTheMoveBehindItIsApplied) {
  Arrive(std::string("\t", 1) + std::string(1, '\0') + "H\x80" + "Eajah ");
  Key('a');
  ASSERT_TRUE(ChatUntilInputEnds());
  EXPECT_EQ(Text(15, 64, 3), std::string("\t\0H", 3));
  EXPECT_EQ(Board[1][8], 'E');
  EXPECT_EQ(NextMoveIndex, 2);
}

TEST_F(ChatTest, EscLeavesWithTheToneAndEmptyAreas) {
  Keys("typed");
  Arrive("received");
  Key(kEsc);
  ASSERT_FALSE(ChatUntilInputEnds());
  for (int row = 3; row <= 10; ++row) EXPECT_EQ(Text(row, 64, 16), kBlankRow) << row;
  for (int row = 15; row <= BottomRow(); ++row) EXPECT_EQ(Text(row, 64, 16), kBlankRow) << row;
  EXPECT_EQ(PlayState.messageRow, 15);
  EXPECT_EQ(PlayState.messageColumn, 72) << "the position stays where the text stopped";
  std::vector<double> chatTones;
  for (const auto& note : host().notes()) {
    if (note.toneHz == 900) chatTones.push_back(note.lengthMs);
  }
  ASSERT_EQ(chatTones.size(), 2u) << "one as chat begins, one as it ends";
  for (double lengthMs : chatTones) EXPECT_NEAR(lengthMs, 1000.0 / 18.2, 0.5);
  EXPECT_EQ(device->TakeSent(), "typed") << "Esc itself is not sent";
}

TEST_F(ChatTest, TheLineThatBringsTheCarrierUpSwitchesWatchingOn) {
  struct Case {
    bool carrierAtStart;
    bool carrierAtEnter;
    int watchAfter;
  };
  // A carrier present is watched from the first check point on, also when it
  // was there before the line began; a line typed without one changes nothing.
  const Case cases[] = {{false, true, 2}, {false, false, 1}, {true, true, 2}};
  for (const Case& c : cases) {
    for (const bool messageEntry : {false, true}) {
      SetUp();
      device->SetCarrier(c.carrierAtStart);
      Keys("ATA");
      Carrier(c.carrierAtEnter);
      Key(kEnter);
      if (messageEntry) {
        ASSERT_FALSE(play_test::RanOutOfInput(SendMessages));
      } else {
        ASSERT_TRUE(ChatUntilInputEnds());
      }
      EXPECT_EQ(CarrierWatch, c.watchAfter)
          << (messageEntry ? "message entry" : "chat") << ", carrier at start " << c.carrierAtStart
          << ", at Enter " << c.carrierAtEnter;
      EXPECT_EQ(device->TakeSent(), "ATA\r\n");
    }
  }
}

TEST_F(ChatTest, MessageEntrySendsEachKeyAndEndsWithALineEnd) {
  const std::vector<uint8_t> board = Pixels();
  struct Case {
    std::string typed;
    std::string sent;
  };
  const Case cases[] = {{"ATD 555-1212\r", "ATD 555-1212\r\n"},
                        {"hello\x1b", "hello\r\n"},
                        {"ab\bc\x01\r", "ab\bc\x01\r\n"}};
  for (const Case& c : cases) {
    std::string shown;
    for (char key : c.typed) {
      Then([this, &shown](pc::Machine&) { shown = Text(1, 1, 30); });
      Key(key);
    }
    ASSERT_FALSE(play_test::RanOutOfInput(SendMessages));
    EXPECT_EQ(device->TakeSent(), c.sent);
    EXPECT_EQ(shown.substr(0, 16), "Enter message : ");
    EXPECT_TRUE(Pixels() == board) << "the game screen is back";
  }
}

TEST_F(ChatTest, MessageEntryReadsNothingFromTheLink) {
  device->Send("CONNECT 1200\r\n");
  Keys("x\r");
  ASSERT_FALSE(play_test::RanOutOfInput(SendMessages));
  EXPECT_TRUE(DataWaiting()) << "the modem's reply waits for the main loop";
}

TEST_F(ChatTest, WithTheLinkDownChatAndMessageEntryDoNothing) {
  LinkUp = false;
  const std::vector<uint8_t> before = Pixels();
  // No input is queued: a wait for a key would switch the machine off.
  ChatMode(PlayState.messageRow, PlayState.messageColumn);
  SendMessages();
  EXPECT_TRUE(Pixels() == before);
  EXPECT_TRUE(host().notes().empty());
  EXPECT_EQ(device->Sent(), "");
}

}  // namespace
