// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The desktop host: the machine's frame in an SDL2 window, the PC keyboard and
// mouse from the window's events, the speaker as a square wave on the sound
// device. Runs on the machine's thread; only Wake may be called from another.

#include <SDL.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "host/line_title.h"
#include "host/sdl/frame_blit.h"
#include "pc/host.h"
#include "pc/settings.h"

namespace pc {
class Machine;
}

namespace host {

// The window or its surface could not be created: the message says which.
class SdlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SdlHost : public pc::Host {
 public:
  // Opens the window titled "Palace Rivers"; Ctrl+F5's pictures go to
  // `shotFolder`. Throws SdlError.
  SdlHost(const pc::MachineSettings& settings, std::filesystem::path shotFolder);
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  // The machine that receives the input and whose frame is shown.
  void Attach(pc::Machine* machine);

  double NowMs() override;
  void Wait(std::optional<double> deadlineMs) override;
  void Note(double startMs, int toneHz, double lengthMs) override;
  void Wake() override;

  // Keeps a copy of the machine's current frame, so that it can be shown after
  // the machine is gone.
  void KeepLastFrame();
  // Shows the kept frame until a key is pressed or the window is closed.
  void HoldLastFrame();

 private:
  struct Frame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // palette indices, row by row
    std::array<uint32_t, 16> palette{};
  };
  struct ScheduledNote {
    double startMs;
    double endMs;
    int toneHz;
  };

  // The next event, waiting up to `timeoutMs` (-1: until there is one).
  bool NextEvent(SDL_Event& event, int timeoutMs);
  // On X11 the wait polls the display's connection and an eventfd itself.
  void WatchDisplayConnection();
  void PresentIfChanged();
  // After the first frame: the window's minimum size and icon, and the heap
  // trimmed.
  void FinishWindowOnce();
  // Shows those of `areas` whose pixels differ from what the window's
  // surface holds; false when it holds nothing of ours to build on.
  bool PresentAreas(const FrameView& frame, std::span<const pc::PixelRect> areas);
  void PresentWhole(const FrameView& frame);
  void FitWindowTo(int width, int height);
  // PALACE_SCALE, or the largest multiple that fits the screen; a scale
  // beyond the screen is cut to it (said once on standard error).
  int WindowMultiple(int displayIndex, int width, int height);
  // Without a window manager nothing holds the window to its minimum size.
  void KeepMinimumSize();
  void SetWindowIcon();
  // Ctrl+F5: the frame as a PNG beside the saved games, its name in the title.
  void SaveScreenshot();
  void RestoreTitleWhenDue();
  // The serial lines' state in the title (host/line_title.h).
  void ShowLineTitle();
  SDL_Rect FrameRect() const;
  void ToggleFullscreen();
  void SyncPointer();
  // Returns true when the event was input delivered to the machine.
  bool Handle(const SDL_Event& event);
  bool HandleKeyDown(const SDL_KeyboardEvent& key);
  bool HandleText(const char* utf8);
  void MovePointer(int windowX, int windowY);

  bool OpenAudio();
  void CloseAudioWhenIdle();
  void CloseAudio();
  static void AudioCallback(void* self, Uint8* stream, int bytes);
  void Render(int16_t* samples, int count);

  pc::MachineSettings settings_;
  pc::Machine* machine_ = nullptr;
  SDL_Window* window_ = nullptr;
  // The window surface the whole frame was last drawn into.
  SDL_Surface* shownSurface_ = nullptr;
  int shownSurfaceWidth_ = 0;
  int shownSurfaceHeight_ = 0;
  bool fullscreen_ = false;
  Uint32 wakeEvent_ = 0;
  std::atomic<bool> wakePending_{false};
  int displayFd_ = -1;  // the X connection, when the wait polls it itself
  int wakeFd_ = -1;     // written by Wake then
  uint64_t shownFrameCounter_ = 0;
  bool frameShown_ = false;
  bool windowFinished_ = false;
  bool exposed_ = false;
  Frame keptFrame_;
  int frameWidth_ = 0;  // the mode size the window was last fitted to
  int frameHeight_ = 0;
  int pointerShown_ = -1;
  int lastMouseX_ = -1;
  int lastMouseY_ = -1;
  bool swallowText_ = false;
  std::filesystem::path shotFolder_;
  std::optional<double> titleRestoreAtMs_;
  LineTitle lineTitle_;
  bool scaleCutTold_ = false;
  std::chrono::steady_clock::time_point start_;

  // Sound: opened at the first note, closed again when it has been idle a while.
  std::mutex soundLock_;
  std::deque<ScheduledNote> notes_;  // guarded by soundLock_
  double renderMs_ = 0;              // guarded by soundLock_
  double phase_ = 0;                 // guarded by soundLock_
  bool soundClosing_ = false;        // guarded by soundLock_
  std::condition_variable noteCame_;
  SDL_AudioDeviceID audio_ = 0;
  int sampleRate_ = 0;
  int bufferSamples_ = 0;
  bool audioFailed_ = false;
  double audioIdleFromMs_ = 0;
};

}  // namespace host
