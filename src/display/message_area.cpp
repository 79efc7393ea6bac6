// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "display/message_area.h"

#include <string>

#include "display/geometry.h"
#include "pc/pc.h"

void ClearMessageArea() {
  // One row of blanks for every row: a string made per row is an allocation
  // each time (16 characters are past the short-string buffer), and every
  // stray byte from the other side clears the area.
  static const std::string blanks(kMessageWidth, ' ');
  for (int row = kMessageTop; row <= ScreenGeometry.TextRows; ++row) {
    pc::PrintAt(row, kMessageLeft, blanks);
  }
}
