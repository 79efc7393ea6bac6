#include "link/carrier_loss.h"

#include "display/message_area.h"
#include "link/link_state.h"
#include "link/serial_kit.h"
#include "mouse/mouse.h"
#include "pc/pc.h"

CarrierLossMemory CarrierLoss;

void CheckCarrier() {
  if (TakeCarrierLossNotification()) OnCarrierLost();
}

void OnCarrierLost() {
  if (!LinkUp || CarrierLoss.running) return;
  CarrierLoss.running = true;
  ClosePort();
  MouseHide();
  ClearMessageArea();
  pc::PrintAt(kMessageTop, kMessageLeft, "Disconnected", true);
  LinkUp = false;
  MouseShow();
  CarrierLoss.running = false;
}
