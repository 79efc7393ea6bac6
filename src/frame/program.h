// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The frame of the program: start-up, the main loop, shutdown.

#include <array>

extern std::array<int, 4> SavedBreakVector;

// The program entry: start-up, the main loop, shutdown. Returns the exit code
// (0); an immediate stop throws pc::ProgramStop.
int RunProgram();
