// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The menu and the confirmed commands through the main loop, as a player
// uses them: whole runs on the headless host.

#include <gtest/gtest.h>

#include <string>

#include "e2e/game_run.h"
#include "link/link_state.h"
#include "rules/board.h"

namespace {

class CommandScriptTest : public e2e::GameRunTest {
 protected:
  // Columns 64 to 79 of a text row of a dump (UTF-8 rows; these are ASCII).
  static std::string Panel(const headless::TextDump& dump, int row) {
    return dump.rows.at(row - 1).substr(63, 16);
  }
};

TEST_F(CommandScriptTest, GiveUpWithTheLinkDownAsksForANewGame) {
  const headless::RunResult result = Run("key g\nkey y\ntext -\nkey n\ntext -\n");
  ASSERT_EQ(result.texts.size(), 2u);
  EXPECT_EQ(Panel(result.texts[0], 15), "New Game :      ");
  EXPECT_EQ(Panel(result.texts[0], 16), "Are you sure? _ ");
  EXPECT_EQ(Panel(result.texts[1], 15), std::string(16, ' '));
  EXPECT_EQ(Panel(result.texts[1], 16), std::string(16, ' '));
  EXPECT_EQ(result.status, headless::kPoweredOffStatus);
}

TEST_F(CommandScriptTest, GiveUpAnsweredNoAsksNothingMore) {
  const headless::RunResult result = Run("key G\nclick right 300 200\ntext -\n");
  ASSERT_EQ(result.texts.size(), 1u);
  EXPECT_EQ(Panel(result.texts[0], 15), std::string(16, ' '));
}

TEST_F(CommandScriptTest, MenuChoicesRunTheirCommands) {
  // F10, then the (H)elp box by click: the help's first page.
  const headless::RunResult help = Run("key F10\nclick left 100 20\ntext -\nkey Esc\n");
  ASSERT_EQ(help.texts.size(), 1u);
  EXPECT_EQ(help.texts[0].rows[3].substr(0, 20), "USING THE KEYBOARD :");
  // A right click opens the menu; (Q)uit by click, then yes by click: the end.
  const headless::RunResult quit =
      Run("click right 300 200\nclick left 30 20\nclick left 300 200\n");
  EXPECT_EQ(quit.status, 0);
  // The menu box beside the board opens the menu; n chooses (N)ew Game.
  const headless::RunResult newGame = Run("click left 520 184\nkey n\ntext -\nkey n\n");
  ASSERT_EQ(newGame.texts.size(), 1u);
  EXPECT_EQ(Panel(newGame.texts[0], 15), "New Game :      ");
}

TEST_F(CommandScriptTest, ChatFromTheMenuWithTheLinkDownDoesNothing) {
  const headless::RunResult result =
      Run("screenshot before.png\nkey F10\nkey c\nscreenshot after.png\n");
  ASSERT_EQ(result.pictures.size(), 2u);
  EXPECT_TRUE(result.pictures[0].rgb == result.pictures[1].rgb)
      << "the menu has closed and the screen is as it was";
  EXPECT_FALSE(LinkUp);
}

TEST_F(CommandScriptTest, QuitAnsweredNoKeepsTheGameYesEndsIt) {
  const headless::RunResult result = Run("key q\nkey n\ntext -\nkey Esc\nkey y\n");
  ASSERT_EQ(result.texts.size(), 1u);
  EXPECT_EQ(Panel(result.texts[0], 15), std::string(16, ' '));
  EXPECT_EQ(result.status, 0);
}

TEST_F(CommandScriptTest, ChatAndMessageEntryWithTheLinkDownDoNothing) {
  for (const char* key : {"c", "C", "e", "E"}) {
    const headless::RunResult result =
        Run(std::string("screenshot before.png\nkey ") + key + "\nscreenshot after.png\n");
    ASSERT_EQ(result.pictures.size(), 2u) << key;
    EXPECT_TRUE(result.pictures[0].rgb == result.pictures[1].rgb) << key;
    EXPECT_TRUE(result.notes.empty()) << key << ": not even a beep";
  }
}

}  // namespace
