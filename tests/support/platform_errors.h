// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The platform error number an operation fails with.

#include <functional>

#include "pc/platform_error.h"

// The number of the PlatformError `operation` throws; 0 when it succeeds.
inline int ErrorNumberOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const pc::PlatformError& error) {
    return error.number();
  }
  return 0;
}
