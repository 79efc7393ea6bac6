// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What a device that talks to the outside is given by its port.

#include <functional>

#include "pc/serial/io_loop.h"

namespace pc {

struct DeviceContext {
  IoLoop& loop;
  std::function<void()> wake;     // ends the machine's idle wait; any thread
  std::function<double()> nowMs;  // machine time; the machine's thread
  int com = 1;                    // 1 to 4, for messages
};

}  // namespace pc
