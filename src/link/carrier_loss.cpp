#include "link/carrier_loss.h"

#include "display/message_area.h"
#include "link/link_state.h"
#include "link/serial_kit.h"
#include "mouse/mouse.h"
#include "pc/pc.h"

CarrierLossMemory CarrierLoss;

namespace {

// Mode 1 becomes 2 once the carrier is there, so that a call dialled or
// answered after the set-up is watched. The loss itself is raised only where
// the kit finds it (DataWaiting, WriteText): a check point that raised it
// would close the link under an open question, whose erase would then wipe
// "Disconnected".
void WatchCarrier() {
  if (LinkUp && CarrierWatch == 1 && NoCarrier() == 0) SetCarrierWatch(2);
}

}  // namespace

void CheckCarrier() {
  WatchCarrier();
  if (TakeCarrierLossNotification()) OnCarrierLost();
}

void OnCarrierLost() {
  if (!LinkUp || CarrierLoss.running) return;
  CarrierLoss.running = true;
  CloseLinkWithNotice();
  CarrierLoss.running = false;
}

void CloseLinkWithNotice() {
  ClosePort();
  MouseHide();
  ClearMessageArea();
  pc::PrintAt(kMessageTop, kMessageLeft, "Disconnected", true);
  LinkUp = false;
  MouseShow();
}
