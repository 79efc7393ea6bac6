// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The game's PC operations, each carried out on the installed machine.

#include "pc/clock.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/serial/serial_ports.h"

namespace pc {

namespace {

constexpr int kMaxLineLength = 255;  // LINE INPUT's limit
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kCarriageReturn = 13;

// The machine is looked up on each call and held only for the length of an operation, so nothing
// in this namespace keeps one between calls.
Machine& M() {
  return CurrentMachine();
}

// An extended key (arrows, function keys) reads as character 0, or E0h from
// the enhanced keyboard's grey keys; E0h with no scan code is a typed character.
bool IsExtended(KeyWord key) {
  return key.character == 0 || (key.character == 0xE0 && key.scanCode != 0);
}

// An extended key becomes two characters, NUL and the scan code: the up arrow, scan code 72, gives
// NUL and "H". The NUL is built with a count of 1 because the literal "\0" would convert to an
// empty string.
std::string KeyText(KeyWord key) {
  if (IsExtended(key)) return std::string(1, '\0') + static_cast<char>(key.scanCode);
  return std::string(1, static_cast<char>(key.character));
}

// Looks in the buffer before waiting, so a key already queued returns at once. It loops because an
// event may end the wait without bringing a key. Progress is reported only once a key is taken.
KeyWord WaitForKeyWord() {
  Machine& machine = M();
  while (true) {
    if (auto key = machine.keyboard().Pop()) {
      machine.Progress();
      return *key;
    }
    machine.WaitForEvent();
  }
}

}  // namespace

// --- Display ---

void Screen(int mode) {
  Machine& machine = M();
  // The mode must be set first: the mouse takes its screen size from the width and height that the
  // new mode gives the video.
  machine.video().SetMode(mode);
  machine.text().Reset();
  machine.mouse().SetScreenSize(machine.video().width(), machine.video().height());
}

int ScreenMode() {
  return M().video().mode();
}

// Only 80 columns are accepted, and asking for them changes nothing.
void Width(int columns) {
  if (columns != 80) {
    throw PlatformError(kIllegalFunctionCall,
                        "WIDTH " + std::to_string(columns) + " is not available");
  }
}

void Cls() {
  Machine& machine = M();
  machine.video().Clear();
  machine.text().Clear();
}

void PSet(int x, int y, int colour) {
  M().video().PSet(x, y, colour);
}
int Point(int x, int y) {
  return M().video().Point(x, y);
}
void Line(int x1, int y1, int x2, int y2, int colour) {
  M().video().Line(x1, y1, x2, y2, colour);
}
void Box(int x1, int y1, int x2, int y2, int colour) {
  M().video().Box(x1, y1, x2, y2, colour);
}
void FilledBox(int x1, int y1, int x2, int y2, int colour) {
  M().video().FilledBox(x1, y1, x2, y2, colour);
}
void Circle(int x, int y, int radius, int colour) {
  M().video().Circle(x, y, radius, colour);
}
void Paint(int x, int y, int fill, int border) {
  M().video().Paint(x, y, fill, border);
}
void PutImage(int x, int y, std::span<const int16_t> image) {
  M().video().PutImage(x, y, image);
}
void GetImage(int x1, int y1, int x2, int y2, std::span<int16_t> image) {
  M().video().GetImage(x1, y1, x2, y2, image);
}

void PCopy(int fromPage, int toPage) {
  // Pixels and text state are kept apart, so both copies are needed for the page to stay
  // consistent.
  Machine& machine = M();
  machine.video().CopyPage(fromPage, toPage);
  machine.text().CopyPage(fromPage, toPage);
}

int HighestColour() {
  return M().video().highestColour();
}

// --- Text ---

void Locate(int row, int column) {
  M().text().Locate(row, column);
}
int CursorRow() {
  return M().text().row();
}
int CursorColumn() {
  return M().text().column();
}
void Print(std::string_view text, bool lineEnd) {
  M().text().Print(text, lineEnd);
}

void PrintAt(int row, int column, std::string_view text, bool lineEnd) {
  Locate(row, column);
  Print(text, lineEnd);
}

int TextCellWidth() {
  return M().text().cellWidth();
}

int TextCellHeight() {
  return M().text().cellHeight();
}

// --- Keyboard ---

std::string InKey() {
  // Never waits. An empty string means no key, which a caller can tell from an extended key
  // because that one has length 2. A fruitless poll is reported as such to the machine, and a key
  // as progress.
  Machine& machine = M();
  auto key = machine.keyboard().Pop();
  if (!key) {
    machine.EmptyKeyPoll();
    return "";
  }
  machine.Progress();
  return KeyText(*key);
}

std::string WaitKey() {
  return KeyText(WaitForKeyWord());
}

// Echoes what is typed and returns it without the carriage return. Other control characters, such
// as Esc, match no branch and are dropped. Once the line is full, a further character is neither
// stored nor echoed, so line and screen stay in step.
std::string LineInput() {
  TextScreen& text = M().text();
  std::string line;
  while (true) {
    KeyWord key = WaitForKeyWord();
    // This has to precede the character tests: a grey arrow key carries character E0h, which would
    // otherwise be entered as a letter.
    if (IsExtended(key)) continue;
    if (key.character == kCarriageReturn) break;
    if (key.character == kBackspace) {
      // With nothing typed, backspace must not erase the prompt in front of the input.
      if (!line.empty()) {
        line.pop_back();
        text.EraseBack();
      }
    } else if (key.character >= 0x20 && key.character != 0x7F && line.size() < kMaxLineLength) {
      line.push_back(static_cast<char>(key.character));
      text.Print(std::string(1, static_cast<char>(key.character)), false);
    }
  }
  text.Print("", true);
  return line;
}

// --- Memory and ports ---

uint8_t Peek(uint16_t segment, uint16_t offset) {
  // Only segment 0 is backed by memory; other segments read as 0, and Poke drops writes to them.
  return segment == 0 ? M().lowMemory().Peek(offset) : 0;
}

void Poke(uint16_t segment, uint16_t offset, uint8_t value) {
  if (segment == 0) M().lowMemory().Poke(offset, value);
}

uint8_t Inp(uint16_t port) {
  Machine& machine = M();
  if (!machine.serial().Handles(port)) return 0xFF;  // nothing on the bus answers
  // Devices are brought up to date before the read, so that the port shows their present state.
  // The value read is then passed on to the machine's poll tracking.
  machine.PumpDevices();
  uint8_t value = machine.serial().Read(port);
  machine.PollAnswered(port, value, false);
  return value;
}

void Out(uint16_t port, uint8_t value) {
  Machine& machine = M();
  // A write to a port that nobody handles vanishes without counting as progress.
  if (!machine.serial().Handles(port)) return;
  machine.PumpDevices();
  machine.serial().Write(port, value);
  machine.Progress();
}

// --- Sound ---

void Sound(int toneHz, double ticks) {
  // Both ends of each range are allowed: 37 to 32767 Hz and 0 to 65535 ticks.
  if (toneHz < 37 || toneHz > 32767 || ticks < 0 || ticks > 65535) {
    throw PlatformError(kIllegalFunctionCall, "SOUND " + std::to_string(toneHz) + ", " +
                                                  std::to_string(ticks) + " is out of range");
  }
  // Ticks become milliseconds: 9 ticks last 9 * 1000 / 18.2065, about 494 ms.
  M().Tone(toneHz, ticks * 1000.0 / kTicksPerSecond);
}

void PlayInBackground(std::span<const std::pair<int, double>> notes) {
  M().Tune(notes);
}

// --- Clock ---

double Timer() {
  constexpr uint32_t kTicksPerDay = 1573040;  // the BIOS wraps its count at midnight
  // Seconds since the count last wrapped: count 1573039 gives about 86399.8, and the next count
  // gives 0 again.
  return (BiosTicks() % kTicksPerDay) / kTicksPerSecond;
}

uint32_t BiosTicks() {
  Machine& machine = M();
  // The read is reported before the time is taken. Timer comes through here too, so its reads are
  // reported as well.
  machine.ClockRead();
  return TicksAt(machine.NowMs());
}

void IdleUntilTick() {
  Machine& machine = M();
  // The wait ends at a tick boundary: from 100 ms it runs to about 109.85 ms, the second tick.
  // Called exactly on a boundary, it waits a whole tick.
  machine.host().Wait(NextTickMs(machine.NowMs()));
}

// --- Files ---

void Open(int number, std::string_view name, FileMode mode, Folder folder) {
  M().files().Open(number, name, mode, folder);
}
void Close(int number) {
  M().files().Close(number);
}
std::optional<uint8_t> GetByte(int number) {
  return M().files().ReadByte(number);
}
std::size_t GetBytes(int number, std::span<uint8_t> bytes) {
  return M().files().Read(number, bytes);
}
void PrintToFile(int number, std::string_view bytes) {
  M().files().Write(number, bytes);
}
std::uintmax_t Lof(int number) {
  return M().files().Length(number);
}
void Kill(std::string_view name) {
  M().files().Remove(name);
}
std::vector<std::string> FileNames() {
  return M().files().Names();
}

// --- Mouse driver ---

void MouseInterrupt(MouseRegisters& registers) {
  Machine& machine = M();
  // The function number is saved first because the call returns its answers in the same registers.
  int16_t function = registers.ax;
  machine.mouse().Interrupt(registers);
  if (!machine.mouse().installed()) return;
  constexpr int16_t kStatus = 3;
  constexpr int16_t kReleaseInfo = 6;
  // After the call BX holds the number of releases, so a poll that found none is not progress.
  if (function == kReleaseInfo && registers.bx > 0) machine.Progress();
  if (function == kStatus) {
    MouseRegisters& last = machine.lastMouseStatus();
    // Only a change in buttons or position counts as progress; a program polling a mouse at rest
    // gets the same answer again and is seen as idle.
    if (registers.bx != last.bx || registers.cx != last.cx || registers.dx != last.dx) {
      machine.Progress();
    }
    // The reference points into the machine, so this stores the status for the next call to
    // compare with.
    last = registers;
  }
}

// --- Ending ---

void Stop(int status, const std::string& message) {
  // Does not return: the exception unwinds the stack, running destructors on the way, and carries
  // status and message to its handler.
  throw ProgramStop{status, message};
}

}  // namespace pc
