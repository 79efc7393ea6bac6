#pragma once
// What the program does when the serial kit reports the carrier lost.

// A check point, for every wait and poll loop while the link may be up. It
// switches carrier watch 1 to 2 as soon as the carrier is present (a call
// dialled or answered after the set-up is then watched), and runs
// OnCarrierLost when the kit raised the carrier-loss notification since the
// last check. It raises no loss itself.
void CheckCarrier();
// The disconnect routine: closes the port, writes "Disconnected" in the
// cleared message area and brings the link down. Does nothing while the link
// is already down, and is not entered again while it runs.
void OnCarrierLost();
// The end of the link with its notice, also for the other side's disconnect
// message: the port closed, "Disconnected" at row 15, the link down.
void CloseLinkWithNotice();

struct CarrierLossMemory {
  bool running = false;  // OnCarrierLost is not entered again while it runs
};
extern CarrierLossMemory CarrierLoss;
