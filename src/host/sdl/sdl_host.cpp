// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The desktop host over SDL2.

#include "host/sdl/sdl_host.h"

#include <dlfcn.h>
#include <malloc.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>

#include "host/launch.h"
#include "host/line_title.h"
#include "host/sdl/display_connection.h"
#include "host/sdl/frame_blit.h"
#include "host/sdl/icon.h"
#include "host/sdl/key_map.h"
#include "host/sdl/screenshot.h"
#include "pc/machine.h"
#include "pc/program_stop.h"
#include "pc/scan_codes.h"

namespace host {
namespace {

constexpr char kTitle[] = "Palace Rivers";
// The size the window opens at before the program has chosen a mode: that of
// the 640 x 480 graphics mode, which the program asks for first.
constexpr int kStartWidth = 640;
constexpr int kStartHeight = 480;
// Room left for the window manager's title bar when the window is fitted.
constexpr int kDecorationPx = 64;
// How long the title names a screenshot just written.
constexpr double kShotTitleMs = 2000;

constexpr int kSampleRate = 48000;
constexpr int kBufferSamples = 512;
constexpr int16_t kAmplitude = 3000;  // about a tenth of full scale: a modest volume
// The sound device is let go this long after the last note ended, so that an
// idle game keeps no audio thread busy.
constexpr double kAudioIdleMs = 3000;

// The largest whole multiple of width x height that fits the display's usable
// area, at least 1.
int FitMultiple(int displayIndex, int width, int height) {
  SDL_Rect bounds;
  if (SDL_GetDisplayUsableBounds(displayIndex, &bounds) != 0) return 1;
  return std::max(1, std::min(bounds.w / width, (bounds.h - kDecorationPx) / height));
}

constexpr char kNoDisplay[] = "no display to open a window on (is DISPLAY or WAYLAND_DISPLAY set?)";

bool IsSet(const char* name) {
  const char* value = SDL_getenv(name);
  return value != nullptr && *value != 0;
}

// Left to itself SDL tries every video driver in turn, and libwayland writes
// its own complaint to standard error on the way. Only the drivers a named
// display can reach are tried, so that no display is said in one line.
// SDL_VIDEODRIVER, when set, still decides.
void ChooseVideoDriver() {
  if (IsSet("SDL_VIDEODRIVER")) return;
  const bool x11 = IsSet("DISPLAY");
  const bool wayland = IsSet("WAYLAND_DISPLAY");
  if (!x11 && !wayland) throw SdlError(kNoDisplay);
  if (!wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
}

// The display the environment names, for a message.
std::string DisplayNamed() {
  for (const char* name : {"WAYLAND_DISPLAY", "DISPLAY"}) {
    if (IsSet(name)) return std::string(name) + "=" + SDL_getenv(name);
  }
  return "the display SDL_VIDEODRIVER names";
}

// SDL asks the session bus for an input method as it starts. Without a
// session (an X server of its own, a remote display) libdbus would fork to
// launch one, which costs the start several milliseconds and finds no input
// method either way. A session's own bus is left alone.
void SkipMissingSessionBus() {
  if (!IsSet("DBUS_SESSION_BUS_ADDRESS")) setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

// For its input method (the dead keys and Compose sequences that typed text
// goes through) libX11 parses the locale's Compose table, half a megabyte of
// text, when the window system starts: some 17 ms, a third of the start. It
// keeps the parsed table for the next start in a folder the user names and
// owns, never for root (the folder must be the user's alone, mode 0700).
void KeepComposeTable() {
  if (geteuid() == 0) return;
  const auto folder = ComposeCacheFolder(std::getenv);
  if (!folder) return;
  std::error_code error;
  std::filesystem::create_directories(folder->parent_path(), error);
  if (mkdir(folder->c_str(), 0700) != 0 && errno != EEXIST) return;
  setenv("XCOMPOSECACHE", folder->c_str(), 0);
}

void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// libasound writes its complaints (no card, no default device) straight to
// standard error. SDL opens the library by the same name, so it gets this
// copy, whose error handler says nothing; SDL's own result still tells
// whether there is sound. The library stays loaded for the handler's sake.
void SilenceAlsaMessages() {
  static bool done = false;
  if (done) return;
  done = true;
  void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (library == nullptr) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  auto setHandler = reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler"));
  if (setHandler != nullptr) setHandler(&IgnoreAlsaMessage);
}

bool IsModifier(SDL_Scancode key) {
  return key >= SDL_SCANCODE_LCTRL && key <= SDL_SCANCODE_RGUI;
}

int MouseButtonIndex(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}

}  // namespace

SdlHost::SdlHost(const pc::MachineSettings& settings, std::filesystem::path shotFolder)
    : settings_(settings),
      shotFolder_(std::move(shotFolder)),
      start_(std::chrono::steady_clock::now()) {
  // The window's plain surface, not one behind a renderer: anything else
  // loads the GL stack, which costs some 100 MB and dozens of threads.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  ChooseVideoDriver();
  SkipMissingSessionBus();
  KeepComposeTable();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    throw SdlError(std::string("no display: cannot reach ") + DisplayNamed() + " (" +
                   SDL_GetError() + ")");
  }
  // With no display SDL falls back to drivers that show nothing; a window
  // nobody can see would wait for keys forever. They stay usable when asked
  // for by name in SDL_VIDEODRIVER.
  const std::string driver = SDL_GetCurrentVideoDriver();
  if ((driver == "offscreen" || driver == "dummy") && SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
    SDL_Quit();
    throw SdlError(kNoDisplay);
  }
  const int multiple = WindowMultiple(0, kStartWidth, kStartHeight);
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  fullscreen_ = settings_.fullscreen;
  if (fullscreen_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kStartWidth * multiple, kStartHeight * multiple, flags);
  if (window_ == nullptr) {
    const std::string error = SDL_GetError();
    SDL_Quit();
    throw SdlError("cannot open the window: " + error);
  }
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) {
    const std::string error = SDL_GetError();
    SDL_DestroyWindow(window_);
    SDL_Quit();
    throw SdlError("cannot draw in the window: " + error);
  }
  wakeEvent_ = SDL_RegisterEvents(1);
  WatchDisplayConnection();
  frameWidth_ = kStartWidth;
  frameHeight_ = kStartHeight;
  // Nothing is drawn yet: the program's first frame follows within
  // milliseconds, and a black one before it would cost the start a fill of
  // fresh memory and a round trip to the display.
}

SdlHost::~SdlHost() {
  CloseAudio();
  if (wakeFd_ >= 0) close(wakeFd_);
  SDL_DestroyWindow(window_);
  SDL_Quit();
}

void SdlHost::Attach(pc::Machine* machine) {
  machine_ = machine;
  frameShown_ = false;
}

double SdlHost::NowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_)
      .count();
}

void SdlHost::Wait(std::optional<double> deadlineMs) {
  PresentIfChanged();
  SyncPointer();
  for (;;) {
    CloseAudioWhenIdle();
    RestoreTitleWhenDue();
    ShowLineTitle();
    // An open sound device wakes the wait once, to be let go when idle; a
    // screenshot's name in the title once, to be taken away.
    std::optional<double> untilMs = deadlineMs;
    if (audio_ != 0) {
      const double closeAtMs = audioIdleFromMs_ + kAudioIdleMs;
      untilMs = std::min(untilMs.value_or(closeAtMs), closeAtMs);
    }
    if (titleRestoreAtMs_) {
      untilMs = std::min(untilMs.value_or(*titleRestoreAtMs_), *titleRestoreAtMs_);
    }
    if (const auto lineChangeMs = lineTitle_.NextChangeMs()) {
      untilMs = std::min(untilMs.value_or(*lineChangeMs), *lineChangeMs);
    }
    SDL_Event event;
    int timeoutMs = -1;
    if (untilMs) {
      const double leftMs = *untilMs - NowMs();
      timeoutMs = leftMs <= 0 ? 0 : static_cast<int>(std::ceil(leftMs));
    }
    if (NextEvent(event, timeoutMs)) {
      // The wait has just read the window's events into the queue: the rest
      // are taken without reading the connection again for each.
      bool delivered = Handle(event);
      while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        delivered = Handle(event) || delivered;
      }
      if (delivered) return;
      PresentIfChanged();
    }
    if (deadlineMs && NowMs() >= *deadlineMs) return;
  }
}

bool SdlHost::NextEvent(SDL_Event& event, int timeoutMs) {
  if (displayFd_ < 0) {
    const int got = timeoutMs < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeoutMs);
    if (got == 0 && timeoutMs < 0) SDL_Delay(10);  // an error in the event queue: do not spin
    return got != 0;
  }
  // SDL's own wait sends itself a message through the display for every
  // event it queues while waiting: a held key's repeats paid a round trip
  // each. Pumping leaves nothing unread in the connection, so that a poll of
  // it (and of the wake-up) sees every event to come.
  SDL_PumpEvents();
  if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return true;
  std::array<pollfd, 2> watched{pollfd{displayFd_, POLLIN, 0}, pollfd{wakeFd_, POLLIN, 0}};
  if (poll(watched.data(), watched.size(), timeoutMs) <= 0) return false;
  if (watched[1].revents != 0) {
    uint64_t count = 0;
    if (read(wakeFd_, &count, sizeof count) < 0) count = 0;  // another read took it
    event = SDL_Event{};
    event.type = wakeEvent_;
    return true;
  }
  SDL_PumpEvents();
  return SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

void SdlHost::WatchDisplayConnection() {
  const int connection = DisplayConnection(window_);
  if (connection < 0) return;
  wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd_ >= 0) displayFd_ = connection;
}

void SdlHost::Wake() {
  if (wakePending_.exchange(true)) return;
  if (wakeFd_ >= 0) {
    const uint64_t one = 1;
    if (write(wakeFd_, &one, sizeof one) < 0) wakePending_ = false;
    return;
  }
  SDL_Event event{};
  event.type = wakeEvent_;
  SDL_PushEvent(&event);
}

// --- Frames ---

// Only the changed area of the frame is copied and sent to the window; the
// whole window is drawn again when its contents are not ours to trust (a new
// size, an expose, a mode switch, the first frame).
void SdlHost::PresentIfChanged() {
  if (machine_ == nullptr) return;
  pc::Video& video = machine_->video();
  if (video.width() != frameWidth_ || video.height() != frameHeight_) {
    FitWindowTo(video.width(), video.height());
    frameShown_ = false;
  }
  if (frameShown_ && !exposed_ && video.frameCounter() == shownFrameCounter_) return;
  const pc::Video::ChangedAreas changed = video.TakeChangedAreas();
  const FrameView frame{video.width(), video.height(), video.pixels(0).data(), &video.palette()};
  if (frameShown_ && !exposed_ && PresentAreas(frame, changed)) {
    shownFrameCounter_ = video.frameCounter();
    return;
  }
  PresentWhole(frame);
  shownFrameCounter_ = video.frameCounter();
  frameShown_ = true;
  exposed_ = false;
}

void SdlHost::FinishWindowOnce() {
  if (windowFinished_) return;
  windowFinished_ = true;
  // Neither the minimum size nor the icon is needed to see the first frame,
  // and each is a request to the display: they follow it.
  SDL_SetWindowMinimumSize(window_, frameWidth_, frameHeight_);
  SetWindowIcon();
  // The start's passing work (X's Compose table read into thousands of small
  // blocks and freed again) leaves free pages scattered through the heap,
  // which stay resident until given back: 0.5 MB.
  malloc_trim(0);
}

bool SdlHost::PresentAreas(const FrameView& frame, std::span<const pc::PixelRect> areas) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return true;
  // A surface made anew (the window's size changed) holds nothing of ours.
  if (surface != shownSurface_ || surface->w != shownSurfaceWidth_ ||
      surface->h != shownSurfaceHeight_) {
    return false;
  }
  const SDL_Rect place = Letterbox(surface->w, surface->h, frame.width, frame.height);
  std::array<SDL_Rect, pc::Video::kChangedRects> written{};
  int count = 0;
  for (const pc::PixelRect& area : areas) {
    if (area.empty()) continue;
    bool changed = false;
    const SDL_Rect out = BlitArea(frame, area, surface, place, &changed);
    if (changed && out.w > 0 && out.h > 0) written[count++] = out;
  }
  if (count > 0) SDL_UpdateWindowSurfaceRects(window_, written.data(), count);
  return true;
}

void SdlHost::PresentWhole(const FrameView& frame) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  const SDL_Rect place = Letterbox(surface->w, surface->h, frame.width, frame.height);
  // Black bars around the frame, where it does not fill the window.
  if (place.w != surface->w || place.h != surface->h) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  }
  BlitArea(frame, pc::PixelRect{0, 0, frame.width, frame.height}, surface, place);
  SDL_UpdateWindowSurface(window_);
  shownSurface_ = surface;
  shownSurfaceWidth_ = surface->w;
  shownSurfaceHeight_ = surface->h;
  FinishWindowOnce();
}

void SdlHost::FitWindowTo(int width, int height) {
  frameWidth_ = width;
  frameHeight_ = height;
  SDL_SetWindowMinimumSize(window_, width, height);
  if (fullscreen_) return;
  const int multiple = WindowMultiple(SDL_GetWindowDisplayIndex(window_), width, height);
  SDL_SetWindowSize(window_, width * multiple, height * multiple);
}

int SdlHost::WindowMultiple(int displayIndex, int width, int height) {
  const int fit = FitMultiple(displayIndex, width, height);
  if (settings_.scale <= 0) return fit;
  if (settings_.scale <= fit) return settings_.scale;
  if (!scaleCutTold_) {
    std::cerr << "palace-rivers: PALACE_SCALE=" << settings_.scale
              << " does not fit the screen; using " << fit << "\n";
    scaleCutTold_ = true;
  }
  return fit;
}

void SdlHost::KeepMinimumSize() {
  if (fullscreen_) return;
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  if (width >= frameWidth_ && height >= frameHeight_) return;
  SDL_SetWindowSize(window_, std::max(width, frameWidth_), std::max(height, frameHeight_));
}

void SdlHost::SetWindowIcon() {
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint32_t*>(kIconArgb), kIconSizePx, kIconSizePx, 32,
      kIconSizePx * static_cast<int>(sizeof(uint32_t)), SDL_PIXELFORMAT_ARGB8888);
  if (icon == nullptr) return;  // the window goes without one
  SDL_SetWindowIcon(window_, icon);
  SDL_FreeSurface(icon);
}

void SdlHost::SaveScreenshot() {
  const pc::Video& video = machine_->video();
  const ShotResult shot =
      WriteScreenshot(shotFolder_, video.width(), video.height(), video.pixels(0), video.palette());
  const std::string title = lineTitle_.text() + " - " + shot.text;
  SDL_SetWindowTitle(window_, title.c_str());
  titleRestoreAtMs_ = NowMs() + kShotTitleMs;
}

void SdlHost::RestoreTitleWhenDue() {
  if (!titleRestoreAtMs_ || NowMs() < *titleRestoreAtMs_) return;
  SDL_SetWindowTitle(window_, lineTitle_.text().c_str());
  titleRestoreAtMs_.reset();
}

void SdlHost::ShowLineTitle() {
  if (machine_ == nullptr) return;
  // Set only when it changes: the window manager redraws a title that is set.
  if (lineTitle_.Update(ViewPorts(*machine_), NowMs()) && !titleRestoreAtMs_) {
    SDL_SetWindowTitle(window_, lineTitle_.text().c_str());
  }
}

SDL_Rect SdlHost::FrameRect() const {
  int outWidth = 0;
  int outHeight = 0;
  SDL_GetWindowSize(window_, &outWidth, &outHeight);
  return Letterbox(std::max(outWidth, 1), std::max(outHeight, 1), frameWidth_, frameHeight_);
}

void SdlHost::ToggleFullscreen() {
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  if (!fullscreen_) FitWindowTo(frameWidth_, frameHeight_);
  exposed_ = true;
}

void SdlHost::KeepLastFrame() {
  if (machine_ == nullptr) return;
  pc::Video& video = machine_->video();
  keptFrame_.width = video.width();
  keptFrame_.height = video.height();
  keptFrame_.pixels = video.pixels(0);
  keptFrame_.palette = video.palette();
}

void SdlHost::HoldLastFrame() {
  machine_ = nullptr;
  if (keptFrame_.pixels.empty()) return;
  if (keptFrame_.width != frameWidth_ || keptFrame_.height != frameHeight_) {
    FitWindowTo(keptFrame_.width, keptFrame_.height);
  }
  SDL_ShowCursor(SDL_ENABLE);
  // Keys typed before the stop do not end the wait.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
  const FrameView kept{keptFrame_.width, keptFrame_.height, keptFrame_.pixels.data(),
                       &keptFrame_.palette};
  PresentWhole(kept);
  SDL_Event event;
  while (SDL_WaitEvent(&event) != 0) {
    if (event.type == SDL_QUIT) return;
    if (event.type == SDL_KEYDOWN && !IsModifier(event.key.keysym.scancode)) return;
    if (event.type == SDL_WINDOWEVENT) PresentWhole(kept);
  }
}

// --- Input ---

void SdlHost::SyncPointer() {
  if (machine_ == nullptr) return;
  const pc::MouseDriver& mouse = machine_->mouse();
  const int shown = mouse.pointerVisible() ? 1 : 0;
  if (shown != pointerShown_) {
    SDL_ShowCursor(shown != 0 ? SDL_ENABLE : SDL_DISABLE);
    pointerShown_ = shown;
  }
  // The program placed the pointer itself (or the driver held it inside its
  // limits): the window's pointer follows, as a PC's would.
  if (shown == 0 || SDL_GetMouseFocus() != window_) return;
  if (mouse.x() == lastMouseX_ && mouse.y() == lastMouseY_) return;
  const SDL_Rect place = FrameRect();
  const int windowX = place.x + (mouse.x() * place.w + place.w / 2) / frameWidth_;
  const int windowY = place.y + (mouse.y() * place.h + place.h / 2) / frameHeight_;
  lastMouseX_ = mouse.x();
  lastMouseY_ = mouse.y();
  SDL_WarpMouseInWindow(window_, windowX, windowY);
}

void SdlHost::MovePointer(int windowX, int windowY) {
  const SDL_Rect place = FrameRect();
  const int x = std::clamp((windowX - place.x) * frameWidth_ / place.w, 0, frameWidth_ - 1);
  const int y = std::clamp((windowY - place.y) * frameHeight_ / place.h, 0, frameHeight_ - 1);
  lastMouseX_ = x;
  lastMouseY_ = y;
  machine_->MoveMouse(x, y);
}

bool SdlHost::Handle(const SDL_Event& event) {
  if (event.type == wakeEvent_) {
    wakePending_ = false;
    return true;
  }
  switch (event.type) {
    case SDL_QUIT:
      throw pc::PowerOff{};
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          event.window.event == SDL_WINDOWEVENT_RESTORED) {
        exposed_ = true;
      }
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) KeepMinimumSize();
      return false;
    case SDL_KEYDOWN:
      return HandleKeyDown(event.key);
    case SDL_TEXTINPUT:
      return HandleText(event.text.text);
    case SDL_MOUSEMOTION:
      if (machine_ == nullptr) return false;
      MovePointer(event.motion.x, event.motion.y);
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int button = MouseButtonIndex(event.button.button);
      if (machine_ == nullptr || button < 0) return false;
      MovePointer(event.button.x, event.button.y);
      machine_->MouseButton(button, event.type == SDL_MOUSEBUTTONDOWN);
      return true;
    }
    default:
      return false;
  }
}

bool SdlHost::HandleKeyDown(const SDL_KeyboardEvent& key) {
  swallowText_ = false;
  const SDL_Scancode code = key.keysym.scancode;
  const Uint16 modifiers = key.keysym.mod;
  if ((modifiers & KMOD_ALT) && (code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER)) {
    if (key.repeat == 0) ToggleFullscreen();
    return false;
  }
  if (machine_ == nullptr) return false;
  // Ctrl+Pause is Ctrl+Break; so is Ctrl+Scroll Lock, as on the PC's first keyboards.
  if ((modifiers & KMOD_CTRL) && (code == SDL_SCANCODE_PAUSE || code == SDL_SCANCODE_SCROLLLOCK)) {
    machine_->PressCtrlBreak();
    return true;
  }
  // The host's own key, as emulators have one: the PC never sees it.
  if ((modifiers & KMOD_CTRL) && code == SDL_SCANCODE_F5) {
    if (key.repeat == 0) SaveScreenshot();
    return false;
  }
  const std::optional<pc::KeyWord> word = NonTextKey(code, modifiers);
  if (!word) return false;
  // The same key may also arrive as text (Alt+letter on X11): it was typed once.
  swallowText_ = true;
  machine_->PressKey(word->character, word->scanCode);
  return true;
}

bool SdlHost::HandleText(const char* utf8) {
  if (swallowText_) {
    swallowText_ = false;
    return false;
  }
  if (machine_ == nullptr) return false;
  const std::string bytes = ToCodePage437(utf8);
  for (char byte : bytes) {
    const auto character = static_cast<uint8_t>(byte);
    machine_->PressKey(character, pc::UsScanCode(character));
  }
  return !bytes.empty();
}

// --- Sound ---

void SdlHost::Note(double startMs, int toneHz, double lengthMs) {
  if (toneHz <= 0 || lengthMs <= 0) return;
  if (audio_ == 0 && !OpenAudio()) return;
  const double endMs = startMs + lengthMs;
  {
    std::lock_guard<std::mutex> lock(soundLock_);
    auto at = std::find_if(notes_.begin(), notes_.end(),
                           [&](const ScheduledNote& note) { return note.startMs > startMs; });
    notes_.insert(at, ScheduledNote{startMs, endMs, toneHz});
  }
  noteCame_.notify_one();
  audioIdleFromMs_ = std::max(audioIdleFromMs_, endMs);
}

bool SdlHost::OpenAudio() {
  if (audioFailed_) return false;
  SilenceAlsaMessages();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    audioFailed_ = true;
    return false;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = kSampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = kBufferSamples;
  wanted.callback = &SdlHost::AudioCallback;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  audio_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained,
                               SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (audio_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioFailed_ = true;  // no sound device: the game runs silently
    return false;
  }
  sampleRate_ = obtained.freq;
  bufferSamples_ = obtained.samples;
  {
    std::lock_guard<std::mutex> lock(soundLock_);
    renderMs_ = NowMs() - 1000.0 * bufferSamples_ / sampleRate_;
    phase_ = 0;
  }
  audioIdleFromMs_ = NowMs();
  SDL_PauseAudioDevice(audio_, 0);
  return true;
}

void SdlHost::CloseAudioWhenIdle() {
  if (audio_ == 0 || NowMs() < audioIdleFromMs_ + kAudioIdleMs) return;
  CloseAudio();
}

void SdlHost::CloseAudio() {
  if (audio_ == 0) return;
  // A callback waiting for a note returns first: SDL takes the device's lock,
  // which that callback holds, before it stops the thread.
  {
    std::lock_guard<std::mutex> lock(soundLock_);
    soundClosing_ = true;
  }
  noteCame_.notify_one();
  SDL_CloseAudioDevice(audio_);
  {
    std::lock_guard<std::mutex> lock(soundLock_);
    notes_.clear();  // all of them ended long ago; the callback has stopped
    soundClosing_ = false;
  }
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  audio_ = 0;
}

void SdlHost::AudioCallback(void* self, Uint8* stream, int bytes) {
  static_cast<SdlHost*>(self)->Render(reinterpret_cast<int16_t*>(stream),
                                      bytes / static_cast<int>(sizeof(int16_t)));
}

// Renders the samples for the stretch of machine time one buffer behind now,
// so that a note starting now is heard whole. The time runs on from buffer to
// buffer and is set back to the clock only when the two have drifted apart.
void SdlHost::Render(int16_t* samples, int count) {
  std::unique_lock<std::mutex> lock(soundLock_);
  // With no note to come the sound thread sleeps here, rather than waking
  // for every buffer of silence; the buffer before held the last note's end.
  noteCame_.wait(lock, [this] { return !notes_.empty() || soundClosing_; });
  if (soundClosing_) {
    std::fill(samples, samples + count, int16_t{0});
    return;
  }
  const double sampleMs = 1000.0 / sampleRate_;
  const double targetMs = NowMs() - bufferSamples_ * sampleMs;
  if (std::abs(renderMs_ - targetMs) > 2 * bufferSamples_ * sampleMs) renderMs_ = targetMs;
  for (int i = 0; i < count; ++i) {
    while (!notes_.empty() && notes_.front().endMs <= renderMs_) notes_.pop_front();
    int16_t sample = 0;
    if (!notes_.empty() && notes_.front().startMs <= renderMs_) {
      phase_ += notes_.front().toneHz / static_cast<double>(sampleRate_);
      phase_ -= std::floor(phase_);
      sample = phase_ < 0.5 ? kAmplitude : static_cast<int16_t>(-kAmplitude);
    } else {
      phase_ = 0;
    }
    samples[i] = sample;
    renderMs_ += sampleMs;
  }
}

}  // namespace host
