#pragma once
// A virtual PC with a recording host for the rules tests: the "Check!" notice
// is read back from the text shadow, the check tune from the note log.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/geometry.h"
#include "display/pieces.h"
#include "link/link_state.h"
#include "mouse/mouse.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "play/play_state.h"
#include "rules/board.h"
#include "rules/history.h"
#include "rules/legality.h"
#include "rules/position_text.h"

namespace rules_test {

struct LoggedNote {
  double startMs;
  int toneHz;
  double lengthMs;
};

class RecordingHost : public pc::Host {
 public:
  double NowMs() override { return nowMs_; }
  void Wait(std::optional<double> deadlineMs) override {
    if (!deadlineMs) {
      throw pc::PowerOff{};
    }
    nowMs_ = std::max(nowMs_, *deadlineMs);
  }
  void Note(double startMs, int toneHz, double lengthMs) override {
    notes.push_back({startMs, toneHz, lengthMs});
  }
  void Wake() override {}

  std::vector<LoggedNote> notes;

 private:
  double nowMs_ = 0;
};

// A fresh game on a mode 12 screen: empty move list, initial position, no
// link, nothing held, CheckMemo 0.
class RulesTest : public ::testing::Test {
 protected:
  RulesTest()
      : machine_(host_, pc::MachineSettings{}, std::filesystem::temp_directory_path(),
                 std::filesystem::temp_directory_path()) {
    pc::InstallMachine(&machine_);
    pc::Screen(12);
    MousePresent = false;
    ComputeScreenGeometry(12);
    FillPixelTables();
    CreatePieceImages();
    // One black pixel for every picture: a drawn piece is its rim and fill
    // alone, so the centre of a point shows the side's colour.
    for (PieceImage& image : PieceImages) {
      image[0] = 1;
      image[1] = 1;
    }
    ClearBoard();
    SetUpInitialPosition();
    MoveList.fill("");
    MoveList[1] = kEndMarker;
    NextMoveIndex = 1;
    MovesPlayed = 0;
    TakeBackFloor = 0;
    CheckMemo = 0;
    CheckScanActive = false;
    CapturedCode.clear();
    LinkUp = false;
    PlayState = PlayStateRecord{};
  }
  ~RulesTest() override { pc::InstallMachine(nullptr); }

  // Installs a position written in the perft file format.
  static void SetPosition(std::string_view text) {
    PositionSetup setup;
    std::string error;
    ASSERT_TRUE(ParsePositionText(text, setup, error)) << error;
    InstallPosition(setup);
  }

  // The six cells of the "Check!" notice.
  std::string CheckCells() { return machine_.text().RowText(5).substr(63, 6); }
  std::string TextRow(int row) { return machine_.text().RowText(row); }
  // The colour at the centre of a board point.
  static int PointColour(int file, int rank) {
    return pc::Point(ScreenGeometry.FileX[file], ScreenGeometry.RankY[rank]);
  }

  RecordingHost host_;
  pc::Machine machine_;
};

// A local put-down: the piece is lifted first, and the board is written as
// the game writes it for a legal move.
inline bool PutDown(int fromFile, int fromRank, int toFile, int toRank) {
  const PieceCode piece = Board[fromFile][fromRank];
  const PieceCode target = Board[toFile][toRank];
  Board[fromFile][fromRank] = kEmpty;
  if (!IsLegalMove(piece, fromFile, fromRank, toFile, toRank)) {
    Board[fromFile][fromRank] = piece;
    return false;
  }
  const MoveRecord record{piece,
                          NumberToLetter(fromFile),
                          NumberToLetter(fromRank),
                          NumberToLetter(toFile),
                          NumberToLetter(toRank),
                          target};
  if (!AppendMove(record)) {
    Board[fromFile][fromRank] = piece;
    return false;
  }
  Board[fromFile][fromRank] = kEmpty;
  Board[toFile][toRank] = piece;
  return true;
}

}  // namespace rules_test
