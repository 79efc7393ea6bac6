// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/carrier_loss.h"

#include "display/message_area.h"
#include "link/link_state.h"
#include "link/serial_kit.h"
#include "mouse/mouse.h"
#include "pc/pc.h"

CarrierLossMemory CarrierLoss;

namespace {

// Watching as the line stands now: mode 1 becomes 2 once the carrier is
// there; in mode 2 an absent carrier raises the notification, as a poll of
// the kit would.
void WatchCarrier() {
  if (!LinkUp) return;
  const bool carrierAbsent = NoCarrier() == 1;
  if (CarrierWatch == 1 && !carrierAbsent) SetCarrierWatch(2);
  if (CarrierWatch == 2 && carrierAbsent) DataWaiting();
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
