#pragma once
// Chat mode and message entry: the two ways the players write to each other,
// and to their modems, while the link is up.

// Carries out a command byte of the other side (any byte that is not text,
// backspace or line end) the way the main loop carries out one it polled.
using LinkCommandHandler = void (*)(int firstByte);

// Chat mode, until Esc: typed keys go to the chat area (rows 3 to 10) and
// out key by key; text from the other side goes to the message area at
// (messageRow, messageColumn), which it moves. Nothing waiting is thrown away
// and a command byte that arrives goes to `handler` at once, so that no move
// of the other side is lost. Does nothing while the link is down.
void ChatMode(int& messageRow, int& messageColumn, LinkCommandHandler handler);

// Message entry: one line typed on a blank screen, sent key by key and ended
// by a line end at Enter or Esc. While the link is down it only shows the
// pointer.
void SendMessages();
