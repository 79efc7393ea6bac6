// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pc/mouse_driver.h"

#include <algorithm>
#include <utility>

namespace pc {

namespace {

constexpr int16_t kDriverInstalled = -1;  // FFFFh
constexpr int16_t kButtonCount = 2;       // what reset reports, as two-button drivers do

}  // namespace

MouseDriver::MouseDriver(bool installed) : installed_(installed) {
  x_ = screenWidth_ / 2;
  y_ = screenHeight_ / 2;
}

void MouseDriver::Interrupt(MouseRegisters& registers) {
  if (!installed_) return;
  switch (registers.ax) {
    case 0:
      return Reset(registers);
    case 1:  // show: the counter rises up to 0, the visible state
      visibility_ = std::min(visibility_ + 1, 0);
      return;
    case 2:  // hide
      --visibility_;
      return;
    case 3:
      return Status(registers);
    case 4:  // set position
      x_ = std::clamp<int>(registers.cx, minX_, maxX_);
      y_ = std::clamp<int>(registers.dx, minY_, maxY_);
      return;
    case 6:
      return ReleaseInformation(registers);
    case 7:  // column limits
      SetLimits(registers.cx, registers.dx, minX_, maxX_);
      x_ = std::clamp(x_, minX_, maxX_);
      return;
    case 8:  // row limits
      SetLimits(registers.cx, registers.dx, minY_, maxY_);
      y_ = std::clamp(y_, minY_, maxY_);
      return;
    default:  // functions this driver does not offer leave the registers alone
      return;
  }
}

// Function 0: hidden, centred, full-screen limits, counts cleared.
void MouseDriver::Reset(MouseRegisters& registers) {
  visibility_ = -1;
  minX_ = 0;
  maxX_ = screenWidth_ - 1;
  minY_ = 0;
  maxY_ = screenHeight_ - 1;
  x_ = screenWidth_ / 2;
  y_ = screenHeight_ / 2;
  releases_ = {};
  releaseX_ = {};
  releaseY_ = {};
  registers.ax = kDriverInstalled;
  registers.bx = kButtonCount;
}

// Function 3: the buttons held and the position.
void MouseDriver::Status(MouseRegisters& registers) const {
  registers.bx = ButtonState();
  registers.cx = static_cast<int16_t>(x_);
  registers.dx = static_cast<int16_t>(y_);
}

// Function 6: the release count of button BX and where it was last released;
// reading a count resets it.
void MouseDriver::ReleaseInformation(MouseRegisters& registers) {
  const int button = registers.bx;
  registers.ax = ButtonState();
  if (button < 0 || button >= static_cast<int>(releases_.size())) {
    registers.bx = 0;
    return;
  }
  registers.bx = static_cast<int16_t>(releases_[button]);
  registers.cx = static_cast<int16_t>(releaseX_[button]);
  registers.dx = static_cast<int16_t>(releaseY_[button]);
  releases_[button] = 0;
}

void MouseDriver::SetScreenSize(int width, int height) {
  screenWidth_ = width;
  screenHeight_ = height;
  minX_ = 0;
  maxX_ = width - 1;
  minY_ = 0;
  maxY_ = height - 1;
  x_ = std::clamp(x_, minX_, maxX_);
  y_ = std::clamp(y_, minY_, maxY_);
}

void MouseDriver::Moved(int x, int y) {
  if (!installed_) return;
  x_ = std::clamp(x, minX_, maxX_);
  y_ = std::clamp(y, minY_, maxY_);
}

void MouseDriver::Button(int button, bool down) {
  if (!installed_ || button < 0 || button >= static_cast<int>(down_.size())) return;
  if (down_[button] && !down) {
    ++releases_[button];
    releaseX_[button] = x_;
    releaseY_[button] = y_;
  }
  down_[button] = down;
}

int16_t MouseDriver::ButtonState() const {
  // Bit 0 left, bit 1 right, bit 2 middle.
  return static_cast<int16_t>((down_[0] ? 1 : 0) | (down_[1] ? 2 : 0) | (down_[2] ? 4 : 0));
}

void MouseDriver::SetLimits(int first, int last, int& low, int& high) {
  if (first > last) std::swap(first, last);
  low = first;
  high = last;
}

}  // namespace pc
