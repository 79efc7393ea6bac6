// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pc/serial/scripted_device.h"

namespace pc {

// The sink is called under the device's lock so that a byte sent while the
// device is being detached either arrives before the detach or not at all.
// The UART never calls the device while holding its own lock, so the two
// locks are always taken in this order.
void ScriptedDevice::Send(std::string_view bytes) {
  std::lock_guard lock(mutex_);
  if (sink_ != nullptr) sink_->ReceiveBytes(bytes);
}

void ScriptedDevice::SetCarrier(bool on) {
  std::lock_guard lock(mutex_);
  lines_.dcd = on;
  if (sink_ != nullptr) sink_->SetModemStatus(lines_);
}

void ScriptedDevice::SetLines(const ModemStatusLines& lines) {
  std::lock_guard lock(mutex_);
  lines_ = lines;
  if (sink_ != nullptr) sink_->SetModemStatus(lines_);
}

ModemStatusLines ScriptedDevice::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::string ScriptedDevice::Sent() const {
  std::lock_guard lock(mutex_);
  return sent_;
}

std::string ScriptedDevice::TakeSent() {
  std::lock_guard lock(mutex_);
  std::string taken;
  taken.swap(sent_);
  return taken;
}

bool ScriptedDevice::dtr() const {
  std::lock_guard lock(mutex_);
  return dtr_;
}

bool ScriptedDevice::rts() const {
  std::lock_guard lock(mutex_);
  return rts_;
}

LineSettings ScriptedDevice::lineSettings() const {
  std::lock_guard lock(mutex_);
  return settings_;
}

void ScriptedDevice::Attach(SerialSink& sink) {
  std::lock_guard lock(mutex_);
  sink_ = &sink;
  sink_->SetModemStatus(lines_);
}

void ScriptedDevice::Detach() {
  std::lock_guard lock(mutex_);
  sink_ = nullptr;
}

void ScriptedDevice::TransmitByte(uint8_t byte) {
  std::lock_guard lock(mutex_);
  sent_.push_back(static_cast<char>(byte));
}

void ScriptedDevice::ControlLinesChanged(bool dtr, bool rts) {
  std::lock_guard lock(mutex_);
  dtr_ = dtr;
  rts_ = rts;
}

void ScriptedDevice::LineSettingsChanged(const LineSettings& settings) {
  std::lock_guard lock(mutex_);
  settings_ = settings;
}

}  // namespace pc
