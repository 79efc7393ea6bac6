#pragma once
// The menu bar and the commands that ask for confirmation.

#include <string>

void OpenMenu();
// "Y" or "N"; the caller has written the question.
std::string AskYesNo();
bool ConfirmQuit();
void NewGame();
void GiveUp();
