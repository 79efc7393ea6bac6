// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The game as the two players of the soak know it: the moves made, the
// take-back floor, the legal moves of the side to move (from the game's own
// rules), and what each command puts on the line and on the keyboard.

#include <string>
#include <vector>

#include "rules/board.h"

namespace soak {

class GameModel {
 public:
  const std::vector<MoveRecord>& moves() const { return moves_; }
  bool RedToMove() const { return moves_.size() % 2 == 0; }
  bool CanTakeBack() const { return static_cast<int>(moves_.size()) > floor_; }

  void NewGame();
  void Play(const MoveRecord& record) { moves_.push_back(record); }
  void TakeBack() { moves_.pop_back(); }
  // A game read from a file: its records without the captured piece, all
  // below the take-back floor.
  void Load(const std::vector<MoveRecord>& records);
  // The moves as a game file keeps them (the captured piece not stored).
  std::vector<MoveRecord> AsSaved() const;

  // Every legal move of the side to move, as records.
  std::vector<MoveRecord> LegalMoves() const;
  // The banner the screen shows at row 1, column 64.
  std::string Banner() const { return RedToMove() ? "Red's Turn  " : "Green's Turn"; }

 private:
  std::vector<MoveRecord> moves_;
  int floor_ = 0;
};

// The line's bytes of the messages.
std::string MoveMessage(const MoveRecord& record);
inline const std::string kTakeBackMessage = "\x81";
inline const std::string kNewGameMessage = "\x82";
inline const std::string kGiveUpMessage = "\x83";
inline const std::string kDisconnectMessage = "\x84";
inline const std::string kLinkTestRequest = "\xFF";
// What a load sends: the whole game, or the new-game message for an empty one.
std::string LoadMessage(const std::vector<MoveRecord>& records);
// The end of the test text that a link test request brings back.
inline const std::string kTestTextEnd = "Well, If the screen looks fairly ok, then it works.";

// The key lines of a move made with the cursor keys and Enter.
std::vector<std::string> MoveKeys(const MoveRecord& record);
// An await line for `bytes` (every byte but letters and digits escaped).
std::string AwaitLine(int com, const std::string& bytes);

}  // namespace soak
