#pragma once
// A game on a machine in mode 12 or 3, set up as start-up leaves it: the
// pictures loaded, the initial position drawn, the mouse shown, the link down.
// Input is queued as events that the machine takes one per wait; an event
// may also look at the screen before it acts.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "display/board_drawing.h"
#include "display/geometry.h"
#include "display/pieces.h"
#include "frame/program.h"
#include "link/link_state.h"
#include "mouse/mouse.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "play/play_state.h"
#include "rules/board.h"
#include "rules/history.h"

namespace play_test {

inline constexpr uint8_t kScanPgUp = 73, kScanPgDn = 81, kScanF10 = 68, kScanEnter = 28;

// Input comes only when the program waits for it: a timed wait (a tone, a
// pause) lets the clock run on to its deadline and takes no event, so that an
// event sees the screen as it stands when the program asks for input.
class InputWaitHost : public pc::Host {
 public:
  using Event = std::function<void(pc::Machine&)>;
  void Then(Event event) { events_.push_back(std::move(event)); }
  void SetMachine(pc::Machine* machine) { machine_ = machine; }

  double NowMs() override { return nowMs_; }
  void Wait(std::optional<double> deadlineMs) override {
    if (deadlineMs) {
      nowMs_ = std::max(nowMs_, *deadlineMs);
      return;
    }
    if (events_.empty()) throw pc::PowerOff{};
    Event event = std::move(events_.front());
    events_.pop_front();
    event(*machine_);
  }
  void Note(double, int, double) override {}
  void Wake() override {}

 private:
  pc::Machine* machine_ = nullptr;
  std::deque<Event> events_;
  double nowMs_ = 0;
};

class GameTest : public ::testing::Test {
 protected:
  void Start(int mode) {
    static int runs = 0;
    folder_ = std::filesystem::temp_directory_path() /
              ("palace-play-" + std::to_string(getpid()) + "-" + std::to_string(++runs));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    machine_.emplace(host_, pc::MachineSettings{}, folder_, PALACE_BIN_DIR);
    host_.SetMachine(&*machine_);
    pc::InstallMachine(&*machine_);
    pc::Screen(mode);
    VideoMode = mode;
    ModeTrialActive = false;
    SecondPageMissing = false;
    FileOpenFailed = false;
    ComputeScreenGeometry(mode);
    FillPixelTables();
    CreatePieceImages();
    LoadPieceImages();
    for (MoveRecord& slot : MoveList) slot.clear();
    NextMoveIndex = 1;
    MoveList[1] = kEndMarker;
    MovesPlayed = 0;
    TakeBackFloor = 0;
    ClearBoard();
    SetUpInitialPosition();
    RedrawScreen();
    PlayState = PlayStateRecord{};
    PlayState.cursor = {5, 5};
    LinkUp = false;
    MousePresent = MouseReset() == -1;
    MouseSetPosition(1, 79);
    MouseSetWindow(1, 1, 2 * ScreenGeometry.TextRows, 80);
    MouseShow();
  }
  void TearDown() override {
    pc::InstallMachine(nullptr);
    machine_.reset();
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }

  pc::Machine& machine() { return *machine_; }
  const std::filesystem::path& folder() const { return folder_; }

  // --- Input, taken by the program's waits in this order ---
  void Then(std::function<void(pc::Machine&)> event) { host_.Then(std::move(event)); }
  void Key(char character) {
    Then([character](pc::Machine& m) { m.PressKey(static_cast<uint8_t>(character), 0); });
  }
  void Keys(const std::string& text) {
    for (char c : text) Key(c);
  }
  void ExtendedKey(uint8_t scanCode) {
    Then([scanCode](pc::Machine& m) { m.PressKey(0, scanCode); });
  }
  // Presses and releases `button` (0 left, 1 right) with the pointer at pixel (x, y).
  void ClickPixel(int button, int x, int y) {
    Then([=](pc::Machine& m) {
      m.MoveMouse(x, y);
      m.MouseButton(button, true);
      m.MouseButton(button, false);
    });
  }
  // A click with the pointer on the top left pixel of an 8 x 8 cell (from 1).
  void ClickCell(int button, int cellRow, int cellColumn) {
    ClickPixel(button, (cellColumn - 1) * 8, (cellRow - 1) * 8);
  }
  void ClickBoth(int x, int y) {
    Then([=](pc::Machine& m) {
      m.MoveMouse(x, y);
      m.MouseButton(0, true);
      m.MouseButton(1, true);
      m.MouseButton(0, false);
      m.MouseButton(1, false);
    });
  }

  // --- The screen ---
  // The 80 code page 437 bytes of a text row.
  std::string Row(int row) { return machine_->text().RowText(row); }
  // Columns `first` to `first + count - 1` of a row.
  std::string Text(int row, int first, int count) { return Row(row).substr(first - 1, count); }
  std::vector<uint8_t> Pixels() { return machine_->video().pixels(); }

  // The characters now waiting in the keyboard buffer, taken out.
  std::string TakeQueuedKeys() {
    std::string keys;
    while (auto key = machine_->keyboard().Pop()) keys += static_cast<char>(key->character);
    return keys;
  }

 private:
  InputWaitHost host_;
  std::optional<pc::Machine> machine_;
  std::filesystem::path folder_;
};

// Runs `command` and tells whether it waited for input that never came.
inline bool RanOutOfInput(const std::function<void()>& command) {
  try {
    command();
  } catch (const pc::PowerOff&) {
    return true;
  }
  return false;
}

}  // namespace play_test
