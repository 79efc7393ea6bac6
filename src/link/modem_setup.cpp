// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Opening and closing the serial link. The set-up is a full-screen dialog of
// three questions; a blank port or speed answer is the way to abort it.

#include "link/modem_setup.h"

#include <cmath>
#include <cstdint>

#include "display/board_drawing.h"
#include "link/carrier_loss.h"
#include "link/key_queue.h"
#include "link/link_state.h"
#include "link/messages.h"
#include "link/questions.h"
#include "link/serial_kit.h"
#include "mouse/key_text.h"
#include "mouse/mouse.h"
#include "pc/pc.h"
#include "state/play_state.h"

namespace {

constexpr double kFirstPort = 1;
constexpr double kLastPort = 4;
constexpr double kSlowestBitsPerSecond = 300;
constexpr double kFastestBitsPerSecond = 115200;
constexpr char kDefaultPortAnswer[] = "0";
constexpr char kDefaultSpeedKeys[] = "1200\r";

bool IsBlank(const std::string& answer) {
  return answer.find_first_not_of(' ') == std::string::npos;
}

// Writes the question and reads a typed line, until the answer is acceptable.
std::string AskLine(void (*writeQuestion)(), bool (*acceptable)(const std::string&)) {
  for (;;) {
    CheckCarrier();
    writeQuestion();
    const std::string answer = pc::LineInput();
    if (acceptable(answer)) return answer;
  }
}

void WritePortQuestion() {
  pc::Locate(pc::CursorRow(), 1);
  pc::Print("To abort, press Enter successively.", true);
  pc::Print("Comm Port (1-4) : ", false);
}

void WriteSpeedQuestion() {
  pc::Print("Baud Rate (300-115200) : ", false);
}

// One key, not echoed, in upper case.
std::string WaitColourKey() {
  for (;;) {
    CheckCarrier();
    const std::string key = pc::InKey();
    if (!key.empty()) return UpperCase(key);
  }
}

std::string AskColour() {
  for (;;) {
    pc::Print("What colour do you play? (R/G) : ", false);
    const std::string key = WaitColourKey();
    if (key == "R" || key == "G") return key;
  }
}

int Rounded(const std::string& answer) {
  return static_cast<int>(std::lround(LeadingNumber(answer)));
}

// The port opened: watching the carrier when it is there already, the first
// byte (what the UART held) thrown away, the link up.
void OpenLink(int port, int32_t speed) {
  OpenPort(port, 0, 8, 0, speed, 0);
  SetCarrierWatch(NoCarrier() == 1 ? 1 : 2);
  TakeCarrierLossNotification();  // one left from an earlier link is not for this one
  ReadByte();
  LinkUp = true;
}

void SetUpModem() {
  SaveScreen();
  MouseHide();
  pc::Cls();
  std::string port = AskLine(WritePortQuestion, IsAcceptablePort);
  if (port == kDefaultPortAnswer) {
    port = "1";
    QueueKeys(kDefaultSpeedKeys);
  }
  const std::string speed = AskLine(WriteSpeedQuestion, IsAcceptableSpeed);
  PlayState.localColour = AskColour();
  if (!IsBlank(port) && !IsBlank(speed)) OpenLink(Rounded(port), Rounded(speed));
  MouseShow();
  RestoreScreen();
}

void QuitModem() {
  AskQuestion("QUIT MODEM :");
  if (AskYesNo() == "Y") {
    if (!PlayState.fromRemote) SendDisconnectMessage();
    ClosePort();
    LinkUp = false;
  }
  EraseQuestion(12);
}

}  // namespace

double LeadingNumber(const std::string& answer) {
  std::size_t at = answer.find_first_not_of(' ');
  if (at == std::string::npos) return 0;
  double sign = 1;
  if (answer[at] == '+' || answer[at] == '-') {
    if (answer[at] == '-') sign = -1;
    ++at;
  }
  double value = 0;
  for (; at < answer.size() && answer[at] >= '0' && answer[at] <= '9'; ++at) {
    value = value * 10 + (answer[at] - '0');
  }
  if (at < answer.size() && answer[at] == '.') {
    double place = 0.1;
    for (++at; at < answer.size() && answer[at] >= '0' && answer[at] <= '9'; ++at) {
      value += (answer[at] - '0') * place;
      place /= 10;
    }
  }
  return sign * value;
}

// Compared as text from "1" to "4", as the question has always taken it, and
// also a number from 1 to 4: "10" sorts between "1" and "4" but is no port.
bool IsAcceptablePort(const std::string& answer) {
  if (IsBlank(answer) || answer == kDefaultPortAnswer) return true;
  if (answer < "1" || answer > "4") return false;
  const double port = LeadingNumber(answer);
  return port >= kFirstPort && port <= kLastPort;
}

bool IsAcceptableSpeed(const std::string& answer) {
  if (IsBlank(answer)) return true;
  const double speed = LeadingNumber(answer);
  return speed >= kSlowestBitsPerSecond && speed <= kFastestBitsPerSecond;
}

void ModemUseToggle() {
  if (LinkUp) {
    QuitModem();
  } else {
    SetUpModem();
  }
}
