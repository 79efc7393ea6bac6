// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The menu bar and the commands that ask for confirmation.

void OpenMenu();
bool ConfirmQuit();
void NewGame();
void GiveUp();
