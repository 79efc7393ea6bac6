// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "display/message_area.h"

#include <string>

#include "display/geometry.h"
#include "pc/pc.h"

void ClearMessageArea() {
  for (int row = kMessageTop; row <= ScreenGeometry.TextRows; ++row) {
    pc::PrintAt(row, kMessageLeft, std::string(kMessageWidth, ' '));
  }
}
