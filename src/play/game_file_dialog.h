#pragma once
// The game record file: a subset of the Smart Game Format (first edition).

// The S command.
void SaveGame();
// The L command.
void LoadGame();
