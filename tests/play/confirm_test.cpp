// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The questions of quit, new game and give up, answered by key and by mouse.

#include <gtest/gtest.h>

#include <string>

#include "display/pieces.h"
#include "link/questions.h"
#include "play/menu.h"
#include "play_fixture.h"

namespace play_test {
namespace {

// Checks the yes/no questions that ConfirmQuit, NewGame and GiveUp ask on text rows 15 and 16.
// Input is queued before the command is called, because each wait for input takes one queued
// action: a look at the question first, then a meaningless key, then the answer. Afterwards the
// tests read the screen and the shared globals such as Board, MoveList and PlayState. The loops
// over kWays repeat a test for each way of answering, with a new machine on every pass.
enum class Answer { KeyUpper, KeyLower, Mouse };

class ConfirmTest : public GameTest {
 protected:
  // Queues an answer of yes or no given in one of three ways; a key that
  // means nothing comes first and must be ignored.
  void Answer(bool yes, enum Answer how) {
    // Takes a wait of its own, so a question that accepted any key would end here and leave the
    // real answer unread in the queue.
    Key('x');
    switch (how) {
      case Answer::KeyUpper:
        Key(yes ? 'Y' : 'N');
        break;
      case Answer::KeyLower:
        Key(yes ? 'y' : 'n');
        break;
      case Answer::Mouse:
        // The left button (0) means yes and the right button (1) means no; the same pixel serves
        // both, so the button alone decides.
        ClickPixel(yes ? 0 : 1, 300, 200);
        break;
    }
  }
  // Captures the question rows at the moment the answer is awaited.
  void CaptureQuestion(std::string& title, std::string& question) {
    // This action presses nothing, so the question goes on waiting and the next queued action
    // answers it. Queue it before the answer, and keep both strings alive until the command has
    // run, as they are captured by reference.
    Then([&](pc::Machine&) {
      title = Text(15, 64, 16);
      question = Text(16, 64, 16);
    });
  }
  // Plays a first move so that a new game has something to undo.
  void PlayOneMove() {
    // Piece E goes from file a (1), rank j (10) to file a, rank h (8). The end marker must follow
    // in slot 2, the slot NextMoveIndex names.
    MoveList[1] = "Eajah ";
    NextMoveIndex = 2;
    MoveList[2] = kEndMarker;
    MovesPlayed = 1;
    TakeBackFloor = 1;
    RebuildPosition();
  }
};

// Inside the fixture and its tests the method Answer hides the type of that name, which is why
// they write "enum Answer".
constexpr enum Answer kWays[] = {Answer::KeyUpper, Answer::KeyLower, Answer::Mouse};

TEST_F(ConfirmTest, AskYesNoTakesBothButtonsAsNo) {
  Start(12);
  // Both buttons go down within one action, left first, so the question sees them together and the
  // right button's no must win.
  ClickBoth(100, 100);
  EXPECT_EQ(AskYesNo(), "N");
}

TEST_F(ConfirmTest, QuitAnsweredEitherWay) {
  for (enum Answer how : kWays) {
    Start(12);
    pc::PrintAt(20, 64, "old text");
    std::string title, question;
    CaptureQuestion(title, question);
    Answer(false, how);
    EXPECT_FALSE(ConfirmQuit());
    EXPECT_EQ(title, "QUIT :          ");
    EXPECT_EQ(question, "Are you sure? _ ");
    EXPECT_EQ(Text(20, 64, 16), std::string(16, ' ')) << "the message area was cleared";
    EXPECT_EQ(Text(15, 64, 16), std::string(16, ' '));
    EXPECT_EQ(Text(16, 64, 16), std::string(16, ' '));
    Answer(true, how);
    EXPECT_TRUE(ConfirmQuit());
    EXPECT_EQ(Text(15, 64, 6), "QUIT :") << "the question stays on yes";
    EXPECT_EQ(Text(16, 64, 15), "Are you sure? _");
    // Start picks a new folder name each time, so without this call the folder of every pass but
    // the last would stay on disk.
    TearDown();
  }
}

TEST_F(ConfirmTest, NewGameYesStartsAgainFromTheInitialPosition) {
  for (enum Answer how : kWays) {
    Start(12);
    const BoardGrid initial = Board;
    const std::vector<uint8_t> initialScreen = Pixels();
    PlayOneMove();
    // The cursor is moved off its starting square (5, 5) to show that a new game leaves it where
    // the player had it, while the held piece and the message position are reset.
    PlayState.cursor = {3, 3};
    PlayState.holding = true;
    PlayState.heldPiece = 'e';
    PlayState.messageRow = 18;
    PlayState.messageColumn = 70;
    std::string title, question;
    CaptureQuestion(title, question);
    Answer(true, how);
    NewGame();
    EXPECT_EQ(title, "New Game :      ");
    EXPECT_EQ(question, "Are you sure? _ ");
    EXPECT_EQ(Board, initial);
    EXPECT_EQ(MovesPlayed, 0);
    EXPECT_EQ(TakeBackFloor, 0);
    EXPECT_EQ(NextMoveIndex, 1);
    EXPECT_EQ(MoveList[1], kEndMarker);
    // PlayOneMove left the end marker in this slot, so the old list must be emptied and not just
    // cut short at slot 1.
    EXPECT_EQ(MoveList[2], "");
    EXPECT_FALSE(PlayState.holding);
    EXPECT_EQ(PlayState.messageRow, 15);
    EXPECT_EQ(PlayState.messageColumn, 64);
    EXPECT_EQ(PlayState.cursor, (Square{3, 3}));
    EXPECT_EQ(Text(1, 64, 12), "Red's Turn  ");
    EXPECT_EQ(Text(15, 64, 16), std::string(16, ' '));
    EXPECT_EQ(Text(16, 64, 16), std::string(16, ' '));
    EXPECT_EQ(Pixels(), initialScreen);
    TearDown();
  }
}

TEST_F(ConfirmTest, NewGameNoLeavesTheGame) {
  for (enum Answer how : kWays) {
    Start(12);
    PlayOneMove();
    const BoardGrid played = Board;
    Answer(false, how);
    NewGame();
    EXPECT_EQ(Board, played);
    EXPECT_EQ(MovesPlayed, 1);
    EXPECT_EQ(NextMoveIndex, 2);
    EXPECT_EQ(MoveList[1], "Eajah ");
    EXPECT_EQ(Text(1, 64, 12), "Green's Turn");
    EXPECT_EQ(Text(15, 64, 16), std::string(16, ' '));
    TearDown();
  }
}

TEST_F(ConfirmTest, NewGameFromTheOtherSideAsksNothing) {
  Start(12);
  PlayOneMove();
  PlayState.fromRemote = true;
  NewGame();  // no input queued: a question would wait for ever
  // The flag has to be down again after one use, or it would still be set at the next call of
  // NewGame.
  EXPECT_FALSE(PlayState.fromRemote);
  EXPECT_EQ(MovesPlayed, 0);
  EXPECT_EQ(NextMoveIndex, 1);
}

TEST_F(ConfirmTest, GiveUpWithTheLinkDownQueuesNewGameOnYesOnly) {
  for (enum Answer how : kWays) {
    Start(12);
    PlayOneMove();
    std::string title, question;
    CaptureQuestion(title, question);
    Answer(true, how);
    GiveUp();
    EXPECT_EQ(title, "Give Up :       ");
    EXPECT_EQ(question, "Are you sure? _ ");
    // Yes leaves the letter N in the keyboard buffer instead of starting a game. Taking it out
    // here also empties the buffer, so the empty result after the no below is a real one.
    EXPECT_EQ(TakeQueuedKeys(), "N");
    EXPECT_EQ(MovesPlayed, 1) << "giving up changes nothing by itself";
    EXPECT_EQ(Text(15, 64, 16), std::string(16, ' '));
    EXPECT_EQ(Text(16, 64, 16), std::string(16, ' '));
    Answer(false, how);
    GiveUp();
    EXPECT_EQ(TakeQueuedKeys(), "");
    TearDown();
  }
}

}  // namespace
}  // namespace play_test
