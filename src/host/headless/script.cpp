// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "host/headless/script.h"

#include <array>
#include <charconv>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "pc/bounded_file.h"
#include "pc/code_page_437.h"
#include "pc/platform_error.h"
#include "pc/scan_codes.h"
#include "pc/text_screen.h"

namespace headless {

namespace {

// More presses of one key than a script could mean (a person types no more).
constexpr int kMaxKeyCount = 1000;
// Longer lines and more steps than a script could mean: a bound on the memory
// a script takes (a step is some hundred bytes).
constexpr std::size_t kLongestLineBytes = 4096;
constexpr std::size_t kMostSteps = 100000;

struct NamedKey {
  const char* name;
  uint8_t character;
  uint8_t scanCode;
};

// PC scan codes (set 1) of the named keys; extended keys read as character 0.
constexpr NamedKey kNamedKeys[] = {
    {"Enter", 13, pc::kScanEnter},
    {"Esc", 27, pc::kScanEsc},
    {"Backspace", 8, pc::kScanBackspace},
    {"Tab", 9, pc::kScanTab},
    {"Space", 32, pc::kScanSpace},
    {"Up", 0, pc::kScanUp},
    {"Down", 0, pc::kScanDown},
    {"Left", 0, pc::kScanLeft},
    {"Right", 0, pc::kScanRight},
    {"Home", 0, pc::kScanHome},
    {"End", 0, pc::kScanEnd},
    {"PgUp", 0, pc::kScanPgUp},
    {"PgDn", 0, pc::kScanPgDn},
    // The key word 0000h, which the BIOS stores for Ctrl+Break.
    {"Null", 0, 0},
};

// Folds the letters A to Z only, by adding 32 ('E' 69 becomes 'e' 101); other bytes must match
// exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Splits at blanks and tabs. The words are views into `line`, which must outlive them.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) {
      std::string_view word = line.substr(start, i - start);
      // Only a '#' that begins a word starts a comment: "a#b" stays one word, while "key #" leaves
      // just "key" and is refused for want of a name. The character '#' is reached with a type
      // line.
      if (word[0] == '#') break;  // a comment to the end of the line
      words.push_back(word);
    }
  }
  return words;
}

// The whole text must be a number that fits an int: "12x", "+5" and an empty text give nothing. A
// minus sign is accepted, so the callers check the range themselves.
std::optional<int> ParseInteger(std::string_view text) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Turns one line into steps appended to the caller's list. A problem is thrown as a ScriptError
// with the line's number, and steps the line had added by then stay in the list.
class LineParser {
 public:
  LineParser(int lineNumber, std::vector<Step>& steps) : lineNumber_(lineNumber), steps_(steps) {}

  void Parse(std::string_view line) {
    std::vector<std::string_view> words = Words(line);
    if (words.empty()) return;
    std::string_view command = words[0];
    if (command == "serial") {
      // The right side is evaluated first, so a serial line that is refused adds no step.
      Add(StepKind::Serial).serial = ParseSerialLine(lineNumber_, line);
      return;
    }
    // Like serial, type gets the line itself and not the words, which have lost the comment and
    // the exact blanks.
    if (command == "type") return ParseType(line);
    // From here on the words are the arguments alone, and the counts checked below leave out the
    // command.
    words.erase(words.begin());
    if (command == "key") return ParseKey(words);
    if (command == "mouse") return ParseMouse(words);
    if (command == "press" || command == "release") return ParseButton(words, command == "press");
    if (command == "click") return ParseClick(words);
    if (command == "wait") return ParseWait(words);
    if (command == "idle") {
      ExpectCount(words, 0, "idle");
      Add(StepKind::Idle);
      return;
    }
    if (command == "screenshot") return ParseFile(words, StepKind::Screenshot, "screenshot FILE");
    if (command == "text") return ParseFile(words, StepKind::Text, "text FILE");
    if (command == "sounds") return ParseFile(words, StepKind::Sounds, "sounds FILE");
    Fail("unknown command \"" + std::string(command) + "\"");
  }

 private:
  [[noreturn]] void Fail(const std::string& problem) { throw ScriptError(lineNumber_, problem); }

  void ExpectCount(const std::vector<std::string_view>& words, std::size_t count,
                   const char* form) {
    if (words.size() != count) Fail(std::string("expected: ") + form);
  }

  // The reference is good only until the next Add, which may move the list's storage.
  Step& Add(StepKind kind) {
    Step step{};
    step.kind = kind;
    step.lineNumber = lineNumber_;
    steps_.push_back(step);
    return steps_.back();
  }

  void AddKey(pc::KeyWord key) { Add(StepKind::Key).key = key; }

  // The rest of the line after "type " is typed as it stands, '#' included.
  void ParseType(std::string_view line) {
    // Only blanks can stand before the command, so the first "type" found is the command itself.
    // One blank after it is skipped and further ones are typed: for "type  a" the start goes from
    // 4 to 5 and the text is " a".
    std::size_t start = line.find("type") + 4;
    if (start < line.size()) ++start;  // the blank after the command
    std::string text = pc::Utf8ToCp437(line.substr(std::min(start, line.size())));
    if (text.empty()) Fail("expected: type TEXT");
    // The text is in code page 437 by now, one byte a character, so each character makes one key
    // step.
    for (char c : text) AddKey(KeyForCharacter(static_cast<uint8_t>(c)));
  }

  void ParseKey(const std::vector<std::string_view>& words) {
    if (words.empty() || words.size() > 2) Fail("expected: key NAME [COUNT]");
    int count = 1;
    if (words.size() == 2) {
      auto parsed = ParseInteger(words[1]);
      // The limit keeps a short line from filling the list, as each press becomes a step of its
      // own.
      if (!parsed || *parsed < 1 || *parsed > kMaxKeyCount) {
        Fail("the count \"" + std::string(words[1]) + "\" is not a number from 1 to " +
             std::to_string(kMaxKeyCount));
      }
      count = *parsed;
    }
    // Ctrl+Break has its own kind of step and no key word, so KeyByName does not know it and it is
    // told apart first.
    bool ctrlBreak = EqualsIgnoringCase(words[0], "Ctrl+Break");
    std::optional<pc::KeyWord> key = KeyByName(words[0]);
    if (!ctrlBreak && !key) Fail("unknown key \"" + std::string(words[0]) + "\"");
    for (int i = 0; i < count; ++i) {
      if (ctrlBreak) {
        Add(StepKind::CtrlBreak);
      } else {
        AddKey(*key);
      }
    }
  }

  std::pair<int, int> ParsePoint(std::string_view xText, std::string_view yText) {
    auto x = ParseInteger(xText);
    auto y = ParseInteger(yText);
    // Only negative numbers are refused; the size of the screen is not known here.
    if (!x || !y || *x < 0 || *y < 0) {
      Fail("the position \"" + std::string(xText) + " " + std::string(yText) +
           "\" is not two pixel numbers of 0 or more");
    }
    return {*x, *y};
  }

  void ParseMouse(const std::vector<std::string_view>& words) {
    ExpectCount(words, 2, "mouse X Y");
    auto [x, y] = ParsePoint(words[0], words[1]);
    Step& step = Add(StepKind::MoveMouse);
    step.x = x;
    step.y = y;
  }

  int ParseButtonName(std::string_view name) {
    if (name == "left") return 0;
    if (name == "right") return 1;
    if (name == "middle") return 2;
    Fail("unknown button \"" + std::string(name) + "\" (left, right or middle)");
  }

  void AddButton(int button, bool down) {
    Step& step = Add(StepKind::Button);
    step.button = button;
    step.down = down;
  }

  // One button, or two that change together (both released in one instant).
  void ParseButton(const std::vector<std::string_view>& words, bool down) {
    if (words.empty() || words.size() > 2)
      Fail(down ? "expected: press B [B]" : "expected: release B [B]");
    AddButton(ParseButtonName(words[0]), down);
    if (words.size() == 1) return;
    const int other = ParseButtonName(words[1]);
    // The last step in the list is the one AddButton has just added, since reading a name adds
    // none.
    if (other == steps_.back().button)
      Fail("the button \"" + std::string(words[1]) + "\" is named twice");
    // The second button goes into the same step; a step of its own would make the two change one
    // after the other.
    steps_.back().alsoButton = other;
  }

  // Expands to ordinary steps: "click left 10 20" becomes a move to 10, 20, then button 0 down,
  // then button 0 up. Without a position the move is left out and the click lands where the
  // pointer is.
  void ParseClick(const std::vector<std::string_view>& words) {
    if (words.size() != 1 && words.size() != 3) Fail("expected: click B [X Y]");
    int button = ParseButtonName(words[0]);
    if (words.size() == 3) {
      auto [x, y] = ParsePoint(words[1], words[2]);
      Step& step = Add(StepKind::MoveMouse);
      step.x = x;
      step.y = y;
    }
    AddButton(button, true);
    AddButton(button, false);
  }

  void ParseWait(const std::vector<std::string_view>& words) {
    ExpectCount(words, 1, "wait MS");
    auto ms = ParseInteger(words[0]);
    // A wait of 0 is allowed.
    if (!ms || *ms < 0)
      Fail("the time \"" + std::string(words[0]) + "\" is not a number of milliseconds");
    Add(StepKind::Wait).ms = *ms;
  }

  void ParseFile(const std::vector<std::string_view>& words, StepKind kind, const char* form) {
    ExpectCount(words, 1, form);
    // The name is a single word, so it cannot contain blanks. "-" passes as a name here and gets
    // its meaning in WriteScriptOutput.
    Add(kind).file = std::string(words[0]);
  }

  int lineNumber_;
  std::vector<Step>& steps_;
};

}  // namespace

ScriptError::ScriptError(int lineNumber, const std::string& problem)
    : std::runtime_error("script line " + std::to_string(lineNumber) + ": " + problem),
      lineNumber_(lineNumber) {}

pc::KeyWord KeyForCharacter(uint8_t character) {
  // Characters beyond ASCII are typed as Alt + keypad digits: no scan code.
  uint8_t scanCode = pc::UsScanCode(character);
  // These four get the scan codes they have in kNamedKeys, so that the character and the named key
  // give the same key word.
  if (character == 13) scanCode = pc::kScanEnter;
  if (character == 8) scanCode = pc::kScanBackspace;
  if (character == 9) scanCode = pc::kScanTab;
  if (character == 27) scanCode = pc::kScanEsc;
  return pc::KeyWord{character, scanCode};
}

// Tries the named keys first, then F1 to F10, Ctrl with a letter, and last a single character.
// Names ignore case, but a single character keeps it: "a" and "A" are different keys.
std::optional<pc::KeyWord> KeyByName(std::string_view name) {
  for (const NamedKey& key : kNamedKeys) {
    if (EqualsIgnoringCase(name, key.name)) return pc::KeyWord{key.character, key.scanCode};
  }
  for (int n = 1; n <= 10; ++n) {
    if (EqualsIgnoringCase(name, "F" + std::to_string(n))) {
      // Counts on the scan codes of F1 to F10 being consecutive: F3 is kScanF1 + 2. F11 is not
      // found here and fails the later tests as well.
      return pc::KeyWord{0, static_cast<uint8_t>(pc::kScanF1 + n - 1)};
    }
  }
  // Six bytes are "Ctrl+" and one more character; Ctrl+Break is longer and does not come in here.
  if (name.size() == 6 && EqualsIgnoringCase(name.substr(0, 5), "Ctrl+")) {
    char letter = name[5];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
    if (letter >= 'A' && letter <= 'Z') {
      // Ctrl with a letter gives the control codes 1 to 26: for C it is 67 - 65 + 1 = 3, with the
      // scan code of the letter's own key. The letter was made a capital above for this sum.
      return pc::KeyWord{static_cast<uint8_t>(letter - 'A' + 1),
                         pc::UsScanCode(static_cast<uint8_t>(letter))};
    }
    return std::nullopt;
  }
  std::string character = pc::Utf8ToCp437(name);
  // Utf8ToCp437 answers '?' for a character code page 437 lacks.
  bool known = character != "?" || name == "?";
  // Must be exactly one character after the conversion. The blank and the control codes up to 32
  // are left out, as is 127; the blank is named Space.
  if (character.size() == 1 && known && static_cast<uint8_t>(character[0]) > 32 &&
      static_cast<uint8_t>(character[0]) != 127) {
    return KeyForCharacter(static_cast<uint8_t>(character[0]));
  }
  return std::nullopt;
}

void ParseScriptLine(int lineNumber, std::string_view line, std::vector<Step>& steps) {
  // Lines may end in CR LF. The CR goes before the length is checked, so it does not count towards
  // the limit, and before type could take it as text.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() > kLongestLineBytes) {
    throw ScriptError(lineNumber,
                      "the line is longer than " + std::to_string(kLongestLineBytes) + " bytes");
  }
  LineParser(lineNumber, steps).Parse(line);
}

std::vector<Step> ParseScript(std::string_view text) {
  std::vector<Step> steps;
  int lineNumber = 0;
  std::size_t start = 0;
  // With <= a text that ends in a line feed gives one more, empty line: "idle\n" has size 5 and
  // start reaches 5. That line adds no step, and an empty script passes the same way with no steps
  // at all.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    ParseScriptLine(++lineNumber, text.substr(start, end - start), steps);
    // Checked after each line, so the list can pass the limit by the steps of one line before the
    // script is refused.
    if (steps.size() > kMostSteps) {
      throw ScriptError(lineNumber,
                        "the script takes more than " + std::to_string(kMostSteps) + " steps");
    }
    if (end == text.size()) break;
    start = end + 1;
  }
  return steps;
}

std::string ReadScriptFile(const std::filesystem::path& path) {
  try {
    return pc::ReadBoundedFile(path, kLargestScriptBytes);
  } catch (const pc::BoundedFileError& error) {
    // Adds the path and turns the error into the runtime_error that main catches and prints.
    throw std::runtime_error("cannot read the script " + path.string() + ": " + error.what());
  }
}

void WriteScriptOutput(int lineNumber, const std::string& name, std::string_view bytes,
                       const std::filesystem::path& outputFolder, std::ostream& out) {
  if (name == "-") {
    // Flushed at once, so that a process reading the output has it before the script goes on.
    out << bytes << std::flush;
    return;
  }
  // Binary keeps the bytes unchanged, and a file of that name is replaced, so a later line with
  // the same name overwrites the earlier output.
  std::ofstream file(outputFolder / name, std::ios::binary);
  file << bytes;
  // The flush brings a late write error, such as a full disk, to light here; the destructor would
  // swallow it. A file that could not be opened fails this test too, as the stream keeps its error
  // state.
  if (!file.flush()) {
    throw pc::PlatformError(pc::kPathFileAccessError,
                            "script line " + std::to_string(lineNumber) + ": cannot write " + name);
  }
}

}  // namespace headless
