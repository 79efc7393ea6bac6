// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "link/questions.h"

#include "display/message_area.h"
#include "link/carrier_loss.h"
#include "mouse/key_text.h"
#include "mouse/mouse.h"
#include "pc/pc.h"

namespace {

constexpr char kQuestion[] = "Are you sure? _";
// The length of kQuestion, underscore included; the two must change together, or EraseQuestion
// leaves the end of the question on the screen.
constexpr int kQuestionBlanks = 15;

}  // namespace

void AskQuestion(const std::string& title) {
  MouseHide();
  ClearMessageArea();
  pc::PrintAt(kMessageTop, kMessageLeft, title);
  pc::PrintAt(kMessageTop + 1, kMessageLeft, kQuestion);
  MouseShow();
}

std::string AskYesNo() {
  for (;;) {
    CheckCarrier();
    std::string answer = UpperCase(pc::InKey());
    // A click overrides a key read in the same pass; without one, the key stays in `answer`.
    if (MousePresent) ReadYesNoClick(answer);
    if (answer == "Y" || answer == "N") return answer;
  }
}

// The caller counts the title itself: QuitModem passes 12 for "QUIT MODEM :".
void EraseQuestion(int titleBlanks) {
  MouseHide();
  pc::PrintAt(kMessageTop, kMessageLeft, std::string(titleBlanks, ' '));
  pc::PrintAt(kMessageTop + 1, kMessageLeft, std::string(kQuestionBlanks, ' '));
  MouseShow();
}
