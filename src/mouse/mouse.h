// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The mouse module: the resident driver through interrupt 33h, in 8 x 8-pixel
// cells counted from 1, and the small input routines built on it.

#include <string>

extern bool MousePresent;

// Positions are cells of 8 x 8 pixels counted from 1: the cell of a pixel
// coordinate, and the first pixel coordinate of a cell.
int PixelToCell(int pixel);
int CellToPixel(int cell);

// Returns the driver's AX: -1 when a driver is installed, 0 when not.
int MouseReset();
void MouseShow();
void MouseHide();
void MouseStatus(int& row, int& column, bool& left, bool& right);
void MouseSetPosition(int row, int column);
void MouseReleaseInfo(int button, int& count, int& row, int& column);
void MouseSetColumnRange(int first, int last);
void MouseSetRowRange(int first, int last);
void MouseSetWindow(int top, int left, int bottom, int right);

// Left release: answer "Y"; then right release: "N" (N wins).
void ReadYesNoClick(std::string& answer);
// Until a key was read (and discarded) or a left or right button released.
void WaitKeyOrClick();
