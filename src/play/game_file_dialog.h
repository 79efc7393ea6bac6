// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The game record file: a subset of the Smart Game Format (first edition).

// The S command.
void SaveGame();
// The L command.
void LoadGame();
