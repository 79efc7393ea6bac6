// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mouse/mouse.h"

#include <cstdint>

#include "pc/pc.h"

// While this is false, AskYesNo and WaitKeyOrClick read keys alone; the wrappers below do not test
// it themselves.
bool MousePresent = false;

namespace {

constexpr int kCellPixels = 8;

// Each value is loaded into AX as it stands, so the numbers belong to the driver.
enum class MouseFunction : int16_t {
  kReset = 0,
  kShow = 1,
  kHide = 2,
  kStatus = 3,
  kSetPosition = 4,
  kReleaseInfo = 6,
  kColumnRange = 7,
  kRowRange = 8,
};

// Issues interrupt 33h with AX to BX loaded as given and returns the
// registers the driver hands back.
pc::MouseRegisters CallDriver(MouseFunction function, int bx = 0, int cx = 0, int dx = 0) {
  pc::MouseRegisters registers;
  registers.ax = static_cast<int16_t>(function);
  registers.bx = static_cast<int16_t>(bx);
  registers.cx = static_cast<int16_t>(cx);
  registers.dx = static_cast<int16_t>(dx);
  pc::MouseInterrupt(registers);
  return registers;
}

}  // namespace

// Cells count from 1: pixels 0 to 7 give cell 1, pixel 639 gives cell 80.
int PixelToCell(int pixel) {
  return pixel / kCellPixels + 1;
}
// The first pixel of the cell, so cell 80 gives 632, which PixelToCell turns back into 80.
int CellToPixel(int cell) {
  return (cell - 1) * kCellPixels;
}

int MouseReset() {
  return CallDriver(MouseFunction::kReset).ax;
}

void MouseShow() {
  CallDriver(MouseFunction::kShow);
}

// The driver counts hides, so every call needs its own MouseShow before the pointer is seen again.
void MouseHide() {
  CallDriver(MouseFunction::kHide);
}

void MouseStatus(int& row, int& column, bool& left, bool& right) {
  const pc::MouseRegisters result = CallDriver(MouseFunction::kStatus);
  row = PixelToCell(result.dx);
  column = PixelToCell(result.cx);
  // Only these exact button states count: with the middle button held too,
  // neither left nor right is reported.
  left = result.bx == 1 || result.bx == 3;
  right = result.bx == 2 || result.bx == 3;
}

void MouseSetPosition(int row, int column) {
  // The driver takes the horizontal position in CX and the vertical in DX, hence column before
  // row.
  CallDriver(MouseFunction::kSetPosition, 0, CellToPixel(column), CellToPixel(row));
}

// Reading the count sets it back to zero in the driver, so each release is reported once.
void MouseReleaseInfo(int button, int& count, int& row, int& column) {
  const pc::MouseRegisters result = CallDriver(MouseFunction::kReleaseInfo, button);
  count = result.bx;
  row = PixelToCell(result.dx);
  column = PixelToCell(result.cx);
}

void MouseSetColumnRange(int first, int last) {
  CallDriver(MouseFunction::kColumnRange, 0, CellToPixel(first), CellToPixel(last));
}

void MouseSetRowRange(int first, int last) {
  CallDriver(MouseFunction::kRowRange, 0, CellToPixel(first), CellToPixel(last));
}

void MouseSetWindow(int top, int left, int bottom, int right) {
  MouseSetColumnRange(left, right);
  MouseSetRowRange(top, bottom);
}

// Both counts are read on every call, which clears both. With neither button released `answer`
// keeps what the caller put in it; with both, the later test makes it "N".
void ReadYesNoClick(std::string& answer) {
  int leftCount, rightCount, row, column;
  MouseReleaseInfo(0, leftCount, row, column);
  MouseReleaseInfo(1, rightCount, row, column);
  bool left, right;
  MouseStatus(row, column, left, right);
  if (leftCount > 0) answer = "Y";
  if (rightCount > 0) answer = "N";
}

void WaitKeyOrClick() {
  for (;;) {
    std::string answer;
    if (MousePresent) ReadYesNoClick(answer);
    // The keyboard is read even when a click has already ended the wait. Unlike AskYesNo, this
    // loop does not check the carrier.
    const bool keyRead = !pc::InKey().empty();
    if (keyRead || !answer.empty()) return;
  }
}
