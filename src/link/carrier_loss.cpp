#include "link/carrier_loss.h"

#include "link/link_state.h"
#include "link/serial_kit.h"
#include "mouse/mouse.h"
#include "pc/pc.h"
#include "play/message_area.h"

namespace {

bool running = false;

}  // namespace

void CheckCarrier() {
  if (TakeCarrierLossNotification()) OnCarrierLost();
}

void OnCarrierLost() {
  if (!LinkUp || running) return;
  running = true;
  ClosePort();
  MouseHide();
  ClearMessageArea();
  pc::PrintAt(kMessageTop, kMessageLeft, "Disconnected", true);
  LinkUp = false;
  MouseShow();
  running = false;
}
