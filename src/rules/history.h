#pragma once
// The move list kept in step with the board: append, take back, rebuild.

#include "rules/board.h"

extern int TakeBackFloor;

// True when all 676 moves the list holds have been made.
bool MoveListFull();
// Stores `record` at NextMoveIndex, advances the counters, rewrites the banner.
// Returns false (and stores nothing) when the list is full: the caller refuses
// the move.
bool AppendMove(const MoveRecord& record);
// The T command.
void TakeBack();
// Recomputes the Board from the MoveList and redraws the screen.
void RebuildPosition();
