#include "host/headless/script.h"

#include <gtest/gtest.h>

namespace headless {
namespace {

TEST(ScriptTest, KeyNamesHaveTheirPcScanCodesAndCharacters) {
  struct Case {
    const char* name;
    uint8_t character;
    uint8_t scanCode;
  };
  const Case cases[] = {
      {"Enter", 13, 0x1C}, {"Esc", 27, 0x01},    {"Backspace", 8, 0x0E}, {"Tab", 9, 0x0F},
      {"Space", 32, 0x39}, {"Up", 0, 0x48},      {"Down", 0, 0x50},      {"Left", 0, 0x4B},
      {"Right", 0, 0x4D},  {"Home", 0, 0x47},    {"End", 0, 0x4F},       {"PgUp", 0, 0x49},
      {"PgDn", 0, 0x51},   {"F1", 0, 0x3B},      {"F10", 0, 0x44},       {"enter", 13, 0x1C},
      {"Ctrl+A", 1, 0x1E}, {"Ctrl+z", 26, 0x2C}, {"a", 'a', 0x1E},       {"Q", 'Q', 0x10},
      {"1", '1', 0x02},    {"0", '0', 0x0B},     {"?", '?', 0x35},       {"*", '*', 0x09},
      {"m", 'm', 0x32},    {"N", 'N', 0x31},     {"y", 'y', 0x15},
  };
  for (const Case& c : cases) {
    auto key = KeyByName(c.name);
    ASSERT_TRUE(key) << c.name;
    EXPECT_EQ(key->character, c.character) << c.name;
    EXPECT_EQ(key->scanCode, c.scanCode) << c.name;
  }
  for (const char* unknown : {"F11", "Ctrl+1", "ab", "Ctrl+Break", "€"}) {
    EXPECT_FALSE(KeyByName(unknown)) << unknown;
  }
}

TEST(ScriptTest, GoodLinesBecomeSteps) {
  const char* script =
      "# a comment\n"
      "\n"
      "key Enter\n"
      "key Down 3   # three presses\n"
      "key Ctrl+Break\n"
      "type Hi #1\n"
      "mouse 10 20\n"
      "click left 5 6\r\n"
      "press right\n"
      "release middle\n"
      "wait 250\n"
      "idle\n"
      "screenshot shot.png\n"
      "text -\n"
      "sounds out.txt\n";
  std::vector<Step> steps = ParseScript(script);
  std::vector<StepKind> kinds;
  for (const Step& step : steps) kinds.push_back(step.kind);
  using K = StepKind;
  EXPECT_EQ(kinds,
            (std::vector<K>{
                K::Key,    K::Key,    K::Key,  K::Key,       K::CtrlBreak,  K::Key,    K::Key,
                K::Key,    K::Key,    K::Key,  K::MoveMouse, K::MoveMouse,  K::Button, K::Button,
                K::Button, K::Button, K::Wait, K::Idle,      K::Screenshot, K::Text,   K::Sounds}));
  EXPECT_EQ(steps[0].lineNumber, 3);
  EXPECT_EQ(steps[1].key.scanCode, 0x50);
  std::string typed;
  for (int i = 5; i < 10; ++i) typed.push_back(static_cast<char>(steps[i].key.character));
  EXPECT_EQ(typed, "Hi #1");  // a type line is taken as it stands
  EXPECT_EQ(steps[5].key.scanCode, 0x23);
  EXPECT_EQ(steps[7].key.scanCode, 0x39);
  EXPECT_EQ(steps[11].x, 5);
  EXPECT_EQ(steps[11].y, 6);
  EXPECT_TRUE(steps[12].down);
  EXPECT_FALSE(steps[13].down);
  EXPECT_EQ(steps[14].button, 1);
  EXPECT_EQ(steps[15].button, 2);
  EXPECT_EQ(steps[16].ms, 250);
  EXPECT_EQ(steps[18].file, "shot.png");
  EXPECT_EQ(steps[19].file, "-");
  EXPECT_EQ(steps[20].lineNumber, 15);
}

TEST(ScriptTest, TypedCharactersBeyondAsciiAreCodePage437) {
  std::vector<Step> steps = ParseScript("type é");
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].key.character, 0x82);
  EXPECT_EQ(steps[0].key.scanCode, 0);
}

TEST(ScriptTest, ABadLineIsReportedWithItsNumber) {
  const char* badLines[] = {
      "jump",
      "key",
      "key F13",
      "key a 0",
      "key a b",
      "key a 2 3",
      "type",
      "mouse 1",
      "mouse -1 5",
      "mouse a b",
      "press",
      "press up",
      "click left 5",
      "release left x",
      "wait",
      "wait -5",
      "wait soon",
      "idle now",
      "screenshot",
      "text a b",
      "key Up 200000000",
  };
  for (const char* bad : badLines) {
    std::string script = std::string("key Enter\n# fine\n") + bad + "\nkey Esc\n";
    try {
      ParseScript(script);
      ADD_FAILURE() << "accepted: " << bad;
    } catch (const ScriptError& error) {
      EXPECT_EQ(error.lineNumber(), 3) << bad;
      EXPECT_NE(std::string(error.what()).find("line 3"), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace headless
