#pragma once
// Whether a piece may go from one square to another in the current position,
// and the "Check!" announcement.

#include <optional>
#include <string>

#include "rules/board.h"

extern std::string CapturedCode;  // "" or the code on the target of the move under test
extern bool CheckScanActive;
extern int CheckMemo;

// While chat mode owns the panel (its rows 3 to 10 hold the "Check!" field of
// row 5), the field is not written; its last text waits here for chat's end.
struct CheckFieldMemory {
  bool held = false;
  std::optional<std::string> pending;
};
extern CheckFieldMemory CheckField;
// From now on the field's text is kept instead of written.
void HoldCheckField();
// Writes the text kept since HoldCheckField, if any, and writes directly again.
void ReleaseCheckField();

// True when `piece` may move from (fromFile, fromRank) to (toFile, toRank) for
// the side to move. Never reads the from-square; once past the movement rule
// it leaves `piece` on the from-square. May show or erase "Check!" at row 5,
// column 64 and play the check tune.
bool IsLegalMove(PieceCode piece, int fromFile, int fromRank, int toFile, int toRank);
