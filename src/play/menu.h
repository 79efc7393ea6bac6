#pragma once
// The menu bar and the commands that ask for confirmation.

void OpenMenu();
bool ConfirmQuit();
void NewGame();
void GiveUp();

// Whether the link is up with bytes of the other side waiting: sent before
// the other side knew of a command confirmed here, they are carried out
// first (CarryOutWaitingMessages), then the command acts and sends.
bool LinkMessagesWaiting();
// Every message waiting in the receive buffer, in order, as the main loop
// would have carried it out: text shown, a move applied, a take-back taken
// back, the other side's new game started; a give-up's notice is shown and
// its new-game question queued for the main loop (N).
void CarryOutWaitingMessages();
