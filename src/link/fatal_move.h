// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The end of a game the two sides no longer agree on.

// A move that the rules refuse although it was made: writes "Big Problem!!!"
// at the text cursor, closes the port while the link is up, and ends the
// program at once, without the normal shutdown.
[[noreturn]] void StopForFatalMove();
