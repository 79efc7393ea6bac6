// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The PC as the game sees it: BASIC-like operations on the current machine.
// The game calls nothing else below it (no SDL, sockets, files or clocks).
// Text is code page 437 bytes. Failures throw PlatformError.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pc/code_page_437.h"
#include "pc/file_modes.h"
#include "pc/mouse_registers.h"
#include "pc/platform_error.h"
#include "pc/program_stop.h"

namespace pc {

// --- Display ---
void Screen(int mode);  // SCREEN: 0 (text), 3 or 12; error 5 without such a display
int ScreenMode();
void Width(int columns);  // WIDTH: only 80
void Cls();               // clears page 0; the text cursor goes to row 1, column 1
void PSet(int x, int y, int colour);
int Point(int x, int y);
void Line(int x1, int y1, int x2, int y2, int colour);
void Box(int x1, int y1, int x2, int y2, int colour);        // LINE ..., B
void FilledBox(int x1, int y1, int x2, int y2, int colour);  // LINE ..., BF
void Circle(int x, int y, int radius, int colour);
void Paint(int x, int y, int fill, int border);
void PutImage(int x, int y, std::span<const int16_t> image);  // PUT ..., PSET
void GetImage(int x1, int y1, int x2, int y2, std::span<int16_t> image);
void PCopy(int fromPage, int toPage);  // error 5 when a page does not exist
int HighestColour();

// --- Text ---
void Locate(int row, int column);
int CursorRow();
int CursorColumn();
void Print(std::string_view text, bool lineEnd = true);
// LOCATE row, column: PRINT text (with or without line end).
void PrintAt(int row, int column, std::string_view text, bool lineEnd = false);
// Pixel size of a text cell in the current mode (8 x 16 in mode 12, 9 x 14 in mode 3).
int TextCellWidth();
int TextCellHeight();

// --- Keyboard ---
// INKEY$: "" when no key waits, one character, or a zero byte and the scan code.
std::string InKey();
// Waits for a key (same form as InKey).
std::string WaitKey();
// LINE INPUT: reads one line with echo at the cursor; Backspace erases;
// Enter ends it and moves the cursor to the start of the next row.
std::string LineInput();

// --- Memory and ports ---
uint8_t Peek(uint16_t segment, uint16_t offset);  // segment 0 only (others read 0)
void Poke(uint16_t segment, uint16_t offset, uint8_t value);
uint8_t Inp(uint16_t port);
void Out(uint16_t port, uint8_t value);

// --- Serial ports: the receive buffer the serial interrupt fills ---
// While a UART's receive interrupt is enabled (IER bit 0, MCR OUT2) the
// machine's serial interrupt handler keeps what arrives in a buffer of 1024
// bytes for the program; a driver reaches it by the UART's I/O base. A base
// that is no UART has an empty buffer.
std::size_t SerialBufferedCount(uint16_t base);
std::optional<uint8_t> SerialTakeBuffered(uint16_t base);  // the oldest byte; nothing when empty
// Up to `most` of the oldest bytes, removed in one go; fewer (none) when fewer wait.
std::string SerialTakeBuffered(uint16_t base, std::size_t most);
void SerialDiscardBuffered(uint16_t base);
// Waits until what the program sent through the UART at `base` has left its
// device (its queue, the socket or the host port), at most a second of real
// time: a driver closing the port calls it before DTR falls.
void SerialDrainOutput(uint16_t base);

// --- Sound ---
// SOUND: a tone of toneHz for `ticks` clock ticks (18.2 a second); waits for it.
void Sound(int toneHz, double ticks);
// PLAY in the background: notes of (toneHz, lengthMs) one after another.
void PlayInBackground(std::span<const std::pair<int, double>> notes);

// --- Clock ---
double Timer();        // seconds since midnight, in steps of a tick
uint32_t BiosTicks();  // ticks since the machine was switched on
// The wait of a poll loop that reads no keys (a wait for a serial byte): the
// machine idles until the next clock tick, or less when an event comes first.
void IdleUntilTick();

// --- Files (DOS files by number; names matched without regard to case) ---
void Open(int number, std::string_view name, FileMode mode, Folder folder = Folder::Current);
void Close(int number);
std::optional<uint8_t> GetByte(int number);
std::size_t GetBytes(int number, std::span<uint8_t> bytes);
void PrintToFile(int number, std::string_view bytes);  // PRINT #n without line end
std::uintmax_t Lof(int number);                        // LOF: the length of an open file
void Kill(std::string_view name);
// FILES: the names in the current directory, in upper case, read at once.
std::vector<std::string> FileNames();

// --- Mouse driver ---
void MouseInterrupt(MouseRegisters& registers);  // INT 33h

// --- Ending ---
// Stops the program at once with `status`; `message` goes to standard error.
[[noreturn]] void Stop(int status, const std::string& message);

}  // namespace pc
