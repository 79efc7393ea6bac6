#pragma once
// The menu bar and the commands that ask for confirmation.

void OpenMenu();
bool ConfirmQuit();
void NewGame();
void GiveUp();

// Before a command confirmed here acts: the messages of the other side that
// waited in the receive buffer while its question or dialog was open were
// sent before the other side knew of the command, so they are carried out
// first, in order, as the main loop would have: text shown, a move applied, a
// take-back taken back, the other side's new game started; a give-up's notice
// is shown and its new-game question queued for the main loop (N). When
// anything waited, the question (`titleBlanks` blanks over its title, 0 for
// none) is erased first, so that what the messages show stays. Returns
// whether anything waited.
bool CarryOutWaitingMessages(int titleBlanks);
