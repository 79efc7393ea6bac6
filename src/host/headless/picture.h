// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The screen of a machine as an RGB picture, with the mouse pointer drawn
// over it while the driver shows it.

#include "host/headless/headless_host.h"
#include "pc/machine.h"

namespace headless {

Picture CapturePicture(pc::Machine& machine);

}  // namespace headless
