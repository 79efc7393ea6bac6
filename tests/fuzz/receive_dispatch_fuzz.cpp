// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Fuzz target for the receiving side of the link: any bytes from the other
// machine, as the main loop's poll takes them. The move list never runs past
// its slots, the end marker stands where NextMoveIndex says, the counters
// agree, the message position stays in the message area, and the only way the
// program stops is "Big Problem!!!". The take-backs and new games asked for
// are carried out as the main loop carries them out. Each input starts from a
// started program on a machine put back between inputs (fuzz/fuzz_machine.h).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "display/board_drawing.h"
#include "display/geometry.h"
#include "display/pieces.h"
#include "fuzz/fuzz_machine.h"
#include "link/link_protocol.h"
#include "link/link_state.h"
#include "link/link_text.h"
#include "link/messages.h"
#include "link/serial_kit.h"
#include "mouse/mouse.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/serial/no_device.h"
#include "pc/serial/scripted_device.h"
#include "pc/serial/serial_ports.h"
#include "play/menu.h"
#include "play/move_history.h"
#include "rules/board.h"
#include "rules/history.h"
#include "state/play_state.h"
#include "support/test_host.h"
#include "trap/error_trap.h"

namespace {

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

void CheckGame() {
  Check(NextMoveIndex >= 1 && NextMoveIndex <= kMoveSlots);
  Check(MoveList[NextMoveIndex] == kEndMarker);
  for (int slot = 1; slot < NextMoveIndex; ++slot) Check(MoveList[slot] != kEndMarker);
  Check(MovesPlayed == NextMoveIndex - 1);
  Check(TakeBackFloor >= 0 && TakeBackFloor <= NextMoveIndex - 1);
  // A line end on the row above the bottom one leaves the position on the
  // bottom row; the next character starts the area again.
  Check(PlayState.messageRow >= 15 && PlayState.messageRow <= ScreenGeometry.TextRows);
  Check(PlayState.messageColumn >= 64 && PlayState.messageColumn <= 79);
  Check(OnBoard(PlayState.cursor.file, PlayState.cursor.rank));
}

// This side plays Red, its cursor in the middle of the board.
void StartGame() {
  PlayState.cursor = {5, 5};
  PlayState.localColour = "R";
}

// How much of an input is read. libFuzzer's mutations insert runs of one
// byte, which made an input carry one command out hundreds or thousands of
// times. A move builds on what came before it and is read without limit. A
// take-back undoes whichever move is last, by the same code each time: runs
// of them thousands long, walking a transferred game back, took most of the
// fuzzer's time, so an input is read up to its seventeenth. Every other
// command does the same work whenever it comes: a game transfer replaces the
// game and draws the whole screen, as a new game does, the link test sends
// its text, a give-up shows its notice, a transmit error clears the message
// area; an input is read up to the third of them.
constexpr int kTakeBacksRead = 16;
constexpr int kRepeatsRead = 2;

bool ReadOn(int command, int& takeBacks, int& repeats) {
  if (command == kMoveMessage) return true;
  if (command == kTakeBackMessage) return ++takeBacks <= kTakeBacksRead;
  return ++repeats <= kRepeatsRead;
}

// What one input does: the bytes arrive as fast as the program makes room.
void Run(testing_support::InstalledMachine& pc, const std::string& bytes) {
  int takeBacks = 0;
  int repeats = 0;
  auto owned = std::make_unique<pc::ScriptedDevice>();
  pc::ScriptedDevice& other = *owned;
  pc.machine.serial().Attach(1, std::move(owned));
  other.SetCarrier(true);
  OpenPort(1, 0, 8, 0, 1200, 0);
  SetCarrierWatch(2);
  TakeCarrierLossNotification();
  LinkUp = true;
  std::size_t fed = 0;
  // Read off the UART: a poll of the program's that finds nothing may idle.
  auto buffered = [&] { return pc.machine.serial().UartAt(0x3F8)->BufferedCount(); };
  // Called at every wait: with nothing to feed it allocates nothing.
  auto topUp = [&] {
    const std::size_t room = pc::kReceiveBufferBytes - buffered();
    const std::size_t count = std::min(room, bytes.size() - fed);
    if (count == 0) return;
    other.Send(std::string_view(bytes).substr(fed, count));
    fed += count;
  };
  topUp();
  pc.host.WhileWaiting(topUp);
  // The byte wait reads no clock, so it waits for input: each wait tops the
  // buffer up, and once all is fed a key gives up a body that stays short.
  // A copy left queued after this input (also one a stop cut short) acts no
  // more.
  auto active = std::make_shared<bool>(true);
  struct FeedEnd {
    std::shared_ptr<bool> active;
    ~FeedEnd() { *active = false; }
  } feedEnd{active};
  std::function<void(pc::Machine&)> feed = [&, active](pc::Machine& m) {
    if (!*active) return;
    if (fed < bytes.size()) {
      topUp();
    } else {
      m.PressKey(' ', 0x39);
    }
    pc.host.Then(feed);
  };
  pc.host.Then(feed);
  while (LinkUp) {
    if (buffered() == 0) {
      if (fed == bytes.size()) break;
      topUp();
    }
    const std::optional<int> command = PollLink();
    if (!command) continue;
    if (!ReadOn(*command, takeBacks, repeats)) break;
    // The give-up notice waits for a key.
    if (*command == kGiveUpMessage) {
      pc.host.Then([](pc::Machine& m) { m.PressKey(' ', 0x39); });
    }
    const int code = ReceiveDispatch(*command);
    Check(code == 'T' || code == 'N' || code == 255);
    Check(PlayState.fromRemote == (code == 'T' || (code == 'N' && *command != kGiveUpMessage)));
    CheckGame();
    // What the main loop does with the code; the new game after a give-up
    // would ask this player, who says nothing.
    if (code == 'T') TakeBack();
    if (code == 'N' && PlayState.fromRemote) NewGame();
    Check(!PlayState.fromRemote);
    CheckGame();
  }
  pc.host.WhileWaiting(nullptr);
  ClosePort();
  LinkUp = false;
}

// What an input allocated goes with it: libFuzzer runs an input again under
// the leak checker whenever it ends with more allocations than releases.
// Nor do bytes the program left unread reach the next input.
void Finish(testing_support::InstalledMachine& pc) {
  pc.machine.serial().Attach(1, std::make_unique<pc::NoDevice>());
  pc.machine.serial().UartAt(0x3F8)->DiscardBuffered();
  pc.host.Forget();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static fuzz_support::FuzzMachine machine(std::filesystem::temp_directory_path());
  testing_support::InstalledMachine& pc = machine.Restart();
  StartGame();
  try {
    Run(pc, std::string(reinterpret_cast<const char*>(data), size));
  } catch (const pc::ProgramStop& stop) {
    Check(stop.message == "Big Problem!!!");
    LinkUp = false;
    ClosePort();
    pc.host.WhileWaiting(nullptr);
  }
  Finish(pc);
  return 0;
}
