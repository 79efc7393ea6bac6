// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The resident mouse driver, reached through interrupt 33h with the published
// function numbers: 0 reset, 1 show, 2 hide, 3 status, 4 set position,
// 6 release information, 7 column limits, 8 row limits. Positions are pixels
// of the current mode. The host moves the pointer and presses the buttons
// through the notification functions.

#include <array>
#include <cstdint>

#include "pc/mouse_registers.h"

namespace pc {

class MouseDriver {
 public:
  explicit MouseDriver(bool installed);

  // Interrupt 33h: reads AX..DX, writes the results back. Without a driver
  // (not installed) nothing happens: AX stays as loaded, so reset gives 0
  // only when the caller loaded 0, which it does.
  void Interrupt(MouseRegisters& registers);
  // The mode switched: the screen is width x height pixels (default limits).
  void SetScreenSize(int width, int height);

  // Notifications from the host.
  void Moved(int x, int y);            // clamped to the limits
  void Button(int button, bool down);  // 0 left, 1 right, 2 middle

  bool installed() const { return installed_; }
  bool pointerVisible() const { return installed_ && visibility_ >= 0; }
  int x() const { return x_; }
  int y() const { return y_; }

 private:
  void Reset(MouseRegisters& registers);
  void Status(MouseRegisters& registers) const;
  void ReleaseInformation(MouseRegisters& registers);
  int16_t ButtonState() const;
  static void SetLimits(int first, int last, int& low, int& high);

  bool installed_;
  int visibility_ = -1;  // the pointer shows at 0
  int x_ = 0, y_ = 0;
  int minX_ = 0, maxX_ = 639, minY_ = 0, maxY_ = 479;
  int screenWidth_ = 640, screenHeight_ = 480;
  std::array<bool, 3> down_{};
  std::array<int, 3> releases_{};
  std::array<int, 3> releaseX_{}, releaseY_{};
};

}  // namespace pc
