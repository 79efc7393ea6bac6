// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The yes/no questions of the message area, shared by the confirmed commands
// and the modem's quit question.

#include <string>

// Clears the message area and writes `title` at row 15 and "Are you sure? _"
// at row 16, column 64.
void AskQuestion(const std::string& title);
// Waits for Y or N in either case, or a left (Y) or right (N) button release,
// both buttons giving N; every other key is ignored. A carrier check point.
std::string AskYesNo();
// Writes `titleBlanks` blanks over the title and 15 over the question line.
void EraseQuestion(int titleBlanks);
