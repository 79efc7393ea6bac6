#pragma once
// The menu bar and the commands that ask for confirmation.

void OpenMenu();
bool ConfirmQuit();
void NewGame();
void GiveUp();
