#pragma once
// What the program does when the serial kit reports the carrier lost.

// A check point: runs OnCarrierLost when the kit has raised the carrier-loss
// notification since the last check.
void CheckCarrier();
// The disconnect routine: closes the port, writes "Disconnected" in the
// cleared message area and brings the link down. Does nothing while the link
// is already down, and is not entered again while it runs.
void OnCarrierLost();

struct CarrierLossMemory {
  bool running = false;  // OnCarrierLost is not entered again while it runs
};
extern CarrierLossMemory CarrierLoss;
