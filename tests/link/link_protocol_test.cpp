// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What a byte from the other side does here, message by message.

#include "link/link_protocol.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "display/message_area.h"
#include "link/link_fixture.h"
#include "link/messages.h"
#include "play/menu.h"
#include "play/move_history.h"
#include "rules/board.h"
#include "rules/history.h"
#include "rules/legality.h"

namespace link_test {
namespace {

const std::string kTransmitError = "Transmit Error  ";
const std::string kDisconnected = "Disconnected    ";
const std::string kBlankRow(16, ' ');

// Red's left chariot from file 1, rank 10 to file 1, rank 8.
const std::string kChariotMessage =
    "\x80"
    "Eajah ";

// Bytes that carry nothing out here: the code, the state they leave, and
// what the message area says.
TEST_F(LinkTest, EveryFirstByteWithoutABodyGivesItsCodeAndNotice) {
  struct Case {
    std::string bytes;
    int code;
    bool fromRemote;
    bool linkUp;
    std::string row15;
    std::size_t waitingAfter;  // a stray first byte is dropped alone
  };
  const Case cases[] = {
      {"\x81", 'T', true, true, kBlankRow, 0},
      {"\x82", 'N', true, true, kBlankRow, 0},
      {"\x84", 255, false, false, kDisconnected, 0},
      {std::string(1, '\0') + "abc", 255, false, true, kTransmitError, 3},
      {"\x86xyz", 255, false, true, kTransmitError, 3},
      {"\x07\x80", 255, false, true, kTransmitError, 1},
      {"\xfe", 255, false, true, kTransmitError, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.bytes[0])));
    PlayState.fromRemote = false;
    LinkUp = true;
    OpenPort(1, 0, 8, 0, 1200, 0);
    ClearMessageArea();
    EXPECT_EQ(Receive(c.bytes), c.code);
    EXPECT_EQ(PlayState.fromRemote, c.fromRemote);
    EXPECT_EQ(LinkUp, c.linkUp);
    EXPECT_EQ(MessageRow(15), c.row15);
    EXPECT_EQ(Waiting(), c.waitingAfter) << "what came behind the byte stays";
    EXPECT_EQ(other->dtr(), c.linkUp) << "the disconnect message closes the port";
    EXPECT_EQ(NextMoveIndex, 1);
    FlushInput();
  }
}

// A stray byte (the far side's arrow key, Tab, a byte no message starts
// with) costs nothing behind it: the move queued after it is applied.
TEST_F(LinkTest, AStrayByteIsDroppedAloneAndTheMoveBehindItStays) {
  for (const int stray : {0, 7, 9, 10, 27, 134, 200, 254}) {
    SCOPED_TRACE(stray);
    ClearMessageArea();
    EXPECT_EQ(Receive(std::string(1, static_cast<char>(stray)) + kChariotMessage), 255);
    EXPECT_EQ(MessageRow(15), kTransmitError);
    EXPECT_EQ(Waiting(), kChariotMessage.size());
    EXPECT_EQ(ReceiveDispatch(ReadByte()), 255);
    EXPECT_EQ(Board[1][8], 'E');
    EXPECT_EQ(NextMoveIndex, 2);
    TakeBack();
    other->TakeSent();
  }
}

TEST_F(LinkTest, TheChariotsSevenBytesMoveItOnThisSide) {
  EXPECT_EQ(Receive(kChariotMessage), 255);
  EXPECT_EQ(Board[1][10], kEmpty);
  EXPECT_EQ(Board[1][8], 'E');
  EXPECT_EQ(PlayState.cursor, (Square{1, 8}));
  EXPECT_EQ(PlayState.origin, (Square{1, 10}));
  EXPECT_EQ(MoveList[1], "Eajah ");
  EXPECT_EQ(MoveList[2], kEndMarker);
  EXPECT_EQ(NextMoveIndex, 2);
  EXPECT_EQ(MovesPlayed, 1);
  EXPECT_EQ(Text(1, 64, 12), "Green's Turn");
  EXPECT_EQ(other->Sent(), "") << "nothing goes back";
}

// The piece held here goes back to its origin first; afterwards nothing is held.
TEST_F(LinkTest, AMoveWhileHoldingPutsTheHeldPieceBackFirst) {
  PlayState.holding = true;
  PlayState.heldPiece = 'D';
  PlayState.origin = {2, 10};
  PlayState.cursor = {3, 8};
  Board[2][10] = kEmpty;
  EXPECT_EQ(Receive(kChariotMessage), 255);
  EXPECT_FALSE(PlayState.holding);
  EXPECT_EQ(Board[2][10], 'D');
  EXPECT_EQ(Board[3][8], kEmpty);
  EXPECT_EQ(Board[1][8], 'E');
  EXPECT_EQ(PlayState.cursor, (Square{1, 8}));
}

// A move the two games cannot both have made: "Big Problem!!!", the port
// closed, the program ended. Letters off the board are refused the same way,
// before they reach the Board.
TEST_F(LinkTest, AMoveThatCannotBeMadeHereEndsTheProgram) {
  const std::string records[] = {
      "eaaac ",  // Green's chariot while Red is to move
      "Eajbi ",  // a chariot moving diagonally
      "Ezjah ",  // file 26
      "Eakah ",  // rank 11
      "E`jah ",  // file 0
      "Ea\xe1"
      "ah ",     // a byte far above the letters
      "Xajah ",  // no such piece
  };
  for (const std::string& record : records) {
    SCOPED_TRACE(record);
    LinkUp = true;
    OpenPort(1, 0, 8, 0, 1200, 0);
    const std::array<std::array<PieceCode, kRanks + 1>, kFiles + 1> before = Board;
    pc::Locate(20, 1);
    try {
      Receive("\x80" + record);
      ADD_FAILURE() << "the program went on";
    } catch (const pc::ProgramStop& stop) {
      EXPECT_EQ(stop.message, "Big Problem!!!");
    }
    EXPECT_EQ(Text(20, 1, 14), "Big Problem!!!");
    EXPECT_FALSE(LinkUp);
    EXPECT_FALSE(other->dtr());
    EXPECT_EQ(NextMoveIndex, 1);
    Board = before;
  }
}

TEST_F(LinkTest, AMoveWithTheMoveListFullEndsTheProgram) {
  NextMoveIndex = kMoveSlots;
  EXPECT_THROW(Receive(kChariotMessage), pc::ProgramStop);
  EXPECT_EQ(MoveList[kMoveSlots - 0], "") << "nothing written past the slots";
}

// A body that stops short waits for as long as the line is up, with no
// timer: a key pressed here gives it up ("Transmit Error", the receive buffer
// emptied), and nothing of the message is applied.
TEST_F(LinkTest, ABodyCutShortWaitsUntilAKeyGivesItUp) {
  const std::string bodies[] = {"\x80",
                                "\x80"
                                "Eaj",
                                "\x85",
                                "\x85 ",
                                "\x85 1",
                                "\x85 1Eajah ",
                                "\x85 1Eajah 9999"};
  for (const std::string& bytes : bodies) {
    SCOPED_TRACE(bytes.size());
    ClearMessageArea();
    std::string shownWhileWaiting;
    Then([&](pc::Machine& m) {
      shownWhileWaiting = MessageRow(15);
      m.PressKey(' ', 0x39);
    });
    EXPECT_EQ(Receive(bytes), 255);
    EXPECT_EQ(shownWhileWaiting, kBlankRow) << "still waiting, nothing said";
    EXPECT_EQ(MessageRow(15), kTransmitError);
    EXPECT_EQ(NextMoveIndex, 1);
    EXPECT_EQ(MoveList[1], kEndMarker);
    EXPECT_EQ(Board[1][10], 'E');
    EXPECT_TRUE(LinkUp);
    EXPECT_EQ(Waiting(), 0u);
  }
}

// A key typed while a message is still coming in (its bytes less than a
// second apart) gives nothing up: the move arrives whole and the key is left
// for the main loop.
TEST_F(LinkTest, AKeyTypedWhileAMoveStillArrivesIsLeftForTheMainLoop) {
  ClearMessageArea();
  auto rest = std::make_shared<std::string>("ah ");
  host().WhileWaiting([this, rest] {
    if (rest->empty()) return;
    if (rest->size() == 3) machine().PressKey('c', 0x2E);
    other->Send(rest->substr(0, 1));
    rest->erase(0, 1);
  });
  EXPECT_EQ(Receive("\x80"
                    "Eaj"),
            255);
  host().WhileWaiting(nullptr);
  EXPECT_EQ(MessageRow(15), kBlankRow);
  EXPECT_EQ(Board[1][8], 'E');
  EXPECT_EQ(Board[1][10], kEmpty);
  EXPECT_EQ(NextMoveIndex, 2);
  EXPECT_EQ(pc::InKey(), "c");
}

// The game at its start again, with nothing to take back.
void StartAgain() {
  for (MoveRecord& slot : MoveList) slot.clear();
  ClearBoard();
  SetUpInitialPosition();
  NextMoveIndex = 1;
  MoveList[1] = kEndMarker;
  MovesPlayed = 0;
  TakeBackFloor = 0;
}

// A far copy that stalls in the middle of a message (stopped for 30 s, a
// network that retransmits): the rest arrives late and the message is
// applied whole, whatever the time between.
TEST_F(LinkTest, AMessageThatStallsMidwayIsAppliedWhenItsRestComes) {
  std::string transfer = "\x85 2Eajah eaaab ";
  transfer += kEndMarker;
  const std::string messages[] = {kChariotMessage, transfer};
  for (const std::string& message : messages) {
    for (const std::size_t cut : {std::size_t{1}, std::size_t{4}, message.size() - 1}) {
      SCOPED_TRACE(std::to_string(message.size()) + " bytes cut after " + std::to_string(cut));
      FlushInput();
      ClearMessageArea();
      StartAgain();
      // The rest comes 30 s later.
      Then([&](pc::Machine&) {
        host().AdvanceMs(30000);
        other->Send(message.substr(cut));
      });
      other->Send(message.substr(0, cut));
      const double startMs = machine().NowMs();
      EXPECT_EQ(ReceiveDispatch(ReadByte()), 255);
      EXPECT_GE(machine().NowMs() - startMs, 30000);
      EXPECT_EQ(MessageRow(15), kBlankRow);
      EXPECT_EQ(Board[1][8], 'E');
      EXPECT_EQ(NextMoveIndex, message == transfer ? 3 : 2);
      EXPECT_EQ(Waiting(), 0u);
    }
  }
}

TEST_F(LinkTest, ALostLineEndsTheByteWaitWithoutApplyingTheMessage) {
  other->Send(
      "\x80"
      "Ea");
  other->SetCarrier(false);
  EXPECT_EQ(ReceiveDispatch(ReadByte()), 255);
  EXPECT_LT(machine().NowMs(), 1000) << "no 5 s wait once the line is gone";
  EXPECT_FALSE(LinkUp);
  EXPECT_EQ(MessageRow(15), kDisconnected);
  EXPECT_EQ(NextMoveIndex, 1);
  EXPECT_EQ(Board[1][10], 'E');
}

// Twelve moves of an opening, as a game file would load them.
const std::string kTwelveMoves[] = {"Fhheh ", "dbacc ", "Dhjgh ", "eaaba ", "Eijii ", "gcdce ",
                                    "Eiifi ", "dhagc ", "Ggggf ", "ebaba ", "Dbjch ", "fbcbg "};

void LoadTwelveMoves() {
  for (MoveRecord& slot : MoveList) slot.clear();
  for (int i = 0; i < 12; ++i) MoveList[i + 1] = kTwelveMoves[i];
  NextMoveIndex = 13;
  MoveList[13] = kEndMarker;
  TakeBackFloor = 12;
}

// A 12-move load goes out as 82 bytes; taken in on the other side it gives the
// same list, counters, take-back floor and position.
TEST_F(LinkTest, ATwelveMoveGameCrossesInEightyTwoBytes) {
  LoadTwelveMoves();
  SendGameTransfer();
  const std::string sent = other->TakeSent();
  std::string expected = "\x85 12";
  for (const std::string& record : kTwelveMoves) expected += record;
  expected += kEndMarker;
  EXPECT_EQ(sent.size(), 82u);
  EXPECT_EQ(sent, expected);

  StartAgain();
  CheckMemo = 12;  // a check announced at move 11 of the game before
  EXPECT_EQ(Receive(sent), 255);
  EXPECT_EQ(CheckMemo, 0) << "the received game forgets the old game's check, as a load does";
  for (int i = 0; i < 12; ++i) EXPECT_EQ(MoveList[i + 1], kTwelveMoves[i]);
  EXPECT_EQ(MoveList[13], kEndMarker);
  EXPECT_EQ(NextMoveIndex, 13);
  EXPECT_EQ(MovesPlayed, 12);
  EXPECT_EQ(TakeBackFloor, 12);
  EXPECT_EQ(Board[5][8], 'F');
  EXPECT_EQ(Board[2][7], 'f');
  EXPECT_EQ(Text(1, 64, 12), "Red's Turn  ");
}

// A body is read whole where it waits, but never past its end: what the
// other side sent behind it (here the start of its next move) stays in the
// receive buffer for the next poll, behind a move, a short game and a full
// move list of 676 records that comes through the buffer in four fills.
TEST_F(LinkTest, AMessageReadWholeLeavesWhatFollowsItWaiting) {
  const std::string next =
      "\x80"
      "Ea";
  std::string fullGame = "\x85 676";
  const char* const cycle[] = {"Eajai ", "eaaab ", "Eaiaj ", "eabaa "};
  for (int move = 0; move < 676; ++move) fullGame += cycle[move % 4];
  fullGame += kEndMarker;
  std::string twelve = "\x85 12";
  for (const std::string& record : kTwelveMoves) twelve += record;
  twelve += kEndMarker;
  struct Case {
    const char* name;
    std::string message;
    int nextMoveIndex;
  };
  const Case cases[] = {
      {"a move", kChariotMessage, 2}, {"twelve moves", twelve, 13}, {"676 moves", fullGame, 677}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartAgain();
    ClearMessageArea();
    Stream(c.message + next);
    EXPECT_EQ(ReceiveDispatch(ReadByte()), 255);
    host().WhileWaiting(nullptr);
    EXPECT_EQ(MessageRow(15), kBlankRow);
    EXPECT_EQ(NextMoveIndex, c.nextMoveIndex);
    EXPECT_EQ(MoveList[c.nextMoveIndex], kEndMarker);
    EXPECT_EQ(Waiting(), next.size());
    EXPECT_EQ(ReadBytes(10), next);
  }
}

// A game of no moves: the sender sends the new-game message, and a receiver
// that gets " 0" and the end marker from an older peer takes it as complete.
TEST_F(LinkTest, AGameOfNoMovesWorksFromBothEnds) {
  SendGameTransfer();
  EXPECT_EQ(other->TakeSent(), "\x82");
  MoveList[1] = "Eajah ";
  MoveList[2] = kEndMarker;
  NextMoveIndex = 2;
  MovesPlayed = 1;
  TakeBackFloor = 1;
  EXPECT_EQ(Receive("\x85 0999999"), 255);
  EXPECT_EQ(NextMoveIndex, 1);
  EXPECT_EQ(MovesPlayed, 0);
  EXPECT_EQ(TakeBackFloor, 0);
  EXPECT_EQ(MoveList[1], kEndMarker);
  EXPECT_EQ(MoveList[2], "");
  EXPECT_EQ(Board[1][10], 'E');
  EXPECT_EQ(MessageRow(15), kBlankRow);
}

// Damaged transfers change nothing: 677 records without the end marker, a
// count that does not match the records, a record no game file would hold.
TEST_F(LinkTest, ADamagedTransferIsATransmitErrorAndChangesNothing) {
  std::string endless = "\x85 677";
  for (int i = 0; i < kMoveSlots + 3; ++i) endless += "Eajah ";
  endless += kEndMarker;
  const std::string transfers[] = {endless, "\x85 2Eajah 999999", "\x85 99999999999Eajah 999999",
                                   "\x85 1Ezjah 999999",
                                   "\x85 1Eajah\x01"
                                   "999999"};
  for (const std::string& bytes : transfers) {
    SCOPED_TRACE(bytes.substr(0, 12));
    LoadTwelveMoves();
    MovesPlayed = 12;
    ClearMessageArea();
    Stream(bytes);
    EXPECT_EQ(ReceiveDispatch(ReadByte()), 255);
    EXPECT_EQ(MessageRow(15), kTransmitError);
    EXPECT_EQ(NextMoveIndex, 13);
    EXPECT_EQ(MoveList[1], kTwelveMoves[0]);
    EXPECT_EQ(MoveList[13], kEndMarker);
    EXPECT_EQ(TakeBackFloor, 12);
    host().WhileWaiting(nullptr);
    FlushInput();
  }
}

// The count takes at most the three digits of 677, the most moves a game
// holds: a fourth is a "Transmit Error" at once, also when the digits come
// one every 4 s (which no wait for a late byte would ever end), and the
// rest is thrown away.
TEST_F(LinkTest, AFourthDigitOfTheCountIsATransmitError) {
  struct Case {
    const char* name;
    std::string first;  // sent at once
    int slowDigits;     // then one digit every 4 s
  };
  const Case cases[] = {{"four digits at once", "\x85 6770Eajah 999999", 0},
                        {"a digit every 4 s", "\x85 ", 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadTwelveMoves();
    MovesPlayed = 12;
    ClearMessageArea();
    // The byte wait reads no clock: each late digit comes as the next thing
    // that happens while it waits, 4 s after the one before.
    for (int digit = 0; digit < c.slowDigits; ++digit) {
      Then([this, digit](pc::Machine&) {
        host().AdvanceMs(4000);
        other->Send(std::string(1, static_cast<char>('1' + digit % 9)));
      });
    }
    const double startMs = machine().NowMs();
    other->Send(c.first);
    EXPECT_EQ(ReceiveDispatch(ReadByte()), 255);
    // Each late digit: the second of silence before a key counts, then 4 s.
    EXPECT_LT(machine().NowMs() - startMs, 4 * (1000 + 4000) + 1000)
        << "given up at the fourth digit";
    EXPECT_EQ(MessageRow(15), kTransmitError);
    EXPECT_EQ(Waiting(), 0u);
    EXPECT_EQ(NextMoveIndex, 13);
    EXPECT_EQ(MoveList[1], kTwelveMoves[0]);
    EXPECT_EQ(TakeBackFloor, 12);
    FlushInput();
  }
}

// A count of one run straight into the end marker's digits reads as a count
// that has not ended: nothing is applied, and the player's key (or the
// count's own limit) ends it with "Transmit Error".
TEST_F(LinkTest, ACountRunIntoTheEndMarkerIsNotApplied) {
  LoadTwelveMoves();
  MovesPlayed = 12;
  Then([](pc::Machine& m) { m.PressKey(' ', 0x39); });
  EXPECT_EQ(Receive("\x85 1"
                    "999999"),
            255);
  EXPECT_EQ(MessageRow(15), kTransmitError);
  EXPECT_EQ(NextMoveIndex, 13);
  EXPECT_EQ(MoveList[1], kTwelveMoves[0]);
  EXPECT_EQ(TakeBackFloor, 12);
}

// The test text goes out in order, with the 3-second pause before the
// backspaces; a key pressed here ends the pause at once.
TEST_F(LinkTest, TheLinkTestRequestSendsTheTestTextWithItsPause) {
  const std::string before = "Testing 1, 2, 3\r\nTesting Wrap-around .... " + std::string(40, '!') +
                             "Testing Backspace ... ";
  const std::string after = std::string(62, '\b') + "Testing Overwrite ... \r\n" +
                            "Well, If the screen looks fairly ok, then it works.";
  for (const bool keyPressed : {false, true}) {
    SCOPED_TRACE(keyPressed);
    other->TakeSent();
    other->sentAtMs.clear();
    if (keyPressed) machine().PressKey('k', 0x25);
    EXPECT_EQ(Receive("\xff"), 255);
    EXPECT_EQ(other->Sent(), before + after);
    ASSERT_EQ(other->sentAtMs.size(), before.size() + after.size());
    const double pauseMs = other->sentAtMs[before.size()] - other->sentAtMs[before.size() - 1];
    if (keyPressed) {
      EXPECT_LT(pauseMs, 100);
    } else {
      EXPECT_GE(pauseMs, 2990);
      EXPECT_LT(pauseMs, 3100);
    }
    EXPECT_EQ(MessageRow(15), kBlankRow) << "nothing is shown on this side";
  }
}

// The other player gave up: the notice waits for a key here, then the code
// for the new game, which asks this player.
TEST_F(LinkTest, GiveUpShowsTheNoticeUntilAKeyAndAsksForANewGame) {
  std::string shown;
  Then([&](pc::Machine& m) {
    shown = Text(9, 64, 16);
    m.PressKey(' ', 0x39);
  });
  PlayState.fromRemote = true;
  EXPECT_EQ(Receive("\x83"), 'N');
  EXPECT_EQ(shown, "I give up.      ");
  EXPECT_EQ(Text(9, 64, 16), kBlankRow);
  EXPECT_FALSE(PlayState.fromRemote);
}

// T here sends one 129; the 129 there takes one move back without sending.
TEST_F(LinkTest, ATakeBackCrossesTheLinkOnce) {
  EXPECT_EQ(Receive(kChariotMessage), 255);
  EXPECT_EQ(Receive("\x81"), 'T');
  TakeBack();
  EXPECT_EQ(other->TakeSent(), "") << "the other side's take-back is not sent back";
  EXPECT_FALSE(PlayState.fromRemote);
  EXPECT_EQ(NextMoveIndex, 1);
  EXPECT_EQ(Board[1][10], 'E');
  EXPECT_EQ(Receive(kChariotMessage), 255);
  TakeBack();
  EXPECT_EQ(other->TakeSent(), "\x81");
  EXPECT_EQ(NextMoveIndex, 1);
  // One that finds nothing to take back still consumes fromRemote, so that a
  // later N of this side asks its question.
  EXPECT_EQ(Receive("\x81"), 'T');
  TakeBack();
  EXPECT_FALSE(PlayState.fromRemote);
}

// A take-back the other side asked for, carried out after the link has gone
// down (it was held during chat): it is taken back all the same, nothing is
// sent, and no fromRemote is left for a later N or T of this side.
TEST_F(LinkTest, ATakeBackAskedForOnALinkNowDownLeavesNoFromRemote) {
  EXPECT_EQ(Receive(kChariotMessage), 255);
  EXPECT_EQ(Receive("\x81"), 'T');
  other->SetCarrier(false);
  EXPECT_FALSE(ReadLinkByte());
  ASSERT_FALSE(LinkUp);
  TakeBack();
  EXPECT_FALSE(PlayState.fromRemote);
  EXPECT_EQ(NextMoveIndex, 1);
  EXPECT_EQ(Board[1][10], 'E');
  EXPECT_EQ(other->TakeSent(), "");
}

}  // namespace
}  // namespace link_test
