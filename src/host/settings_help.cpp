// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// --help and the README's table, both made from the settings table.

#include <sstream>

#include "host/launch.h"

namespace host {
namespace {

// Renders the settings table in three forms: plain text for a terminal, a Markdown table and roff
// entries. Each form walks pc::SettingsTable() in its own order and names a setting through
// OptionNames. HelpText speaks for one binary and shows that binary's defaults, while the other
// two cover both and add the headless default in parentheses where one is set. Only the help is
// wrapped; Markdown and roff each escape their own special characters.
constexpr std::size_t kHelpWidth = 79;
constexpr char kIndent[] = "      ";

// `text` in lines of at most kHelpWidth columns, each after `indent`.
std::string Wrapped(std::string_view text, std::string_view indent) {
  std::string out;
  std::string line(indent);
  // Extraction splits at whitespace, so line breaks and repeated blanks in the text do not
  // survive.
  std::istringstream words{std::string(text)};
  for (std::string word; words >> word;) {
    // A line longer than its indent already holds a word. Only such a line is broken, so a word
    // too wide for the limit overruns it on a line of its own. The 1 is the blank before the word:
    // after 70 columns a word of 8 makes 79 and stays, a word of 9 moves down.
    if (line.size() > indent.size() && line.size() + 1 + word.size() > kHelpWidth) {
      out += line + "\n";
      line = indent;
    }
    if (line.size() > indent.size()) line += ' ';
    line += word;
  }
  // The loop leaves the last line unwritten; empty text still gives one line, the bare indent.
  return out + line + "\n";
}

// "-f, --fullscreen, --no-fullscreen" or "--scale N".
std::string OptionNames(const pc::SettingInfo& info) {
  std::string names;
  if (info.shortOption != 0) names += std::string("-") + info.shortOption + ", ";
  names += std::string("--") + info.key;
  // A setting without a value name is a switch, and only a switch has a --no- form.
  if (info.valueName != nullptr) return names + " " + info.valueName;
  return names + ", --no-" + info.key;
}

std::string DefaultText(const pc::SettingInfo& info, pc::Binary binary) {
  const char* value = pc::DefaultValue(info, binary);
  // An empty default becomes a word, so that the sentence around it does not end in a blank.
  return *value == 0 ? "nothing" : value;
}

// A Markdown table cell: a | would end it.
std::string Cell(std::string_view text) {
  std::string cell;
  for (const char c : text) {
    if (c == '|') cell += '\\';
    cell += c;
  }
  return cell;
}

}  // namespace

std::string HelpText(const BinaryInfo& info) {
  std::ostringstream out;
  out << "usage: " << info.name << " [OPTION]...";
  // Tested by its first character, so operands must be an empty string, not null, when there are
  // none.
  if (*info.operands != 0) out << " " << info.operands;
  out << "\n\n" << info.summary << "\n\n" << info.extraHelp << "\n";
  out << "Options:\n"
         "  -h, --help          print this help, then end\n"
         "  -V, --version       print the version, then end\n"
         "      --config FILE   read the settings from FILE instead of\n"
         "                      $XDG_CONFIG_HOME/palace-rivers/palace-rivers.conf\n"
         "                      (~/.config/palace-rivers/palace-rivers.conf)\n"
         "      --write-config  write the settings as they stand, with a comment for\n"
         "                      each, to that file, then end\n\n";
  out << Wrapped(
      "Settings: each is an option, an environment variable and a KEY = VALUE line of the "
      "settings file's [SECTION]. An option wins over the variable, the variable over the "
      "file, the file over the default. A malformed value stops the start with status 2.",
      "");
  for (const pc::SettingInfo& setting : pc::SettingsTable()) {
    out << "\n  " << OptionNames(setting) << "   " << pc::VariableName(setting) << "   ["
        << setting.section << "] " << setting.key << "\n";
    std::string text = std::string(setting.values) + ": " + setting.help +
                       ". Default: " + DefaultText(setting, info.binary) + ".";
    if (setting.windowOnly && info.binary == pc::Binary::kHeadless) text += " (The window only.)";
    out << Wrapped(text, kIndent);
  }
  out << "\n"
      << Wrapped(info.binary == pc::Binary::kWindow
                     ? "Where games go: into the data folder, $XDG_DATA_HOME/palace-rivers "
                       "(~/.local/share/palace-rivers), made when missing, with Ctrl+F5's "
                       "pictures in its screenshots/ folder; --games here keeps them in the "
                       "current directory. To load a game from elsewhere, copy it there or "
                       "start with --games FOLDER."
                     : "Where games go: the current directory, unless --games says otherwise; "
                       "the script's output files are written there too.",
                 "");
  return out.str();
}

std::string SettingsMarkdown() {
  std::string table =
      "| option | variable | file | values | default | meaning |\n"
      "|---|---|---|---|---|---|\n";
  for (const pc::SettingInfo& info : pc::SettingsTable()) {
    // Backquotes mark a literal value; the word for an empty default stays outside them.
    std::string fallback =
        *info.defaultValue == 0 ? "nothing" : "`" + std::string(info.defaultValue) + "`";
    if (info.headlessDefault != nullptr) {
      fallback += " (`" + DefaultText(info, pc::Binary::kHeadless) + "` for the headless binary)";
    }
    std::string help = info.help;
    if (info.windowOnly) help += " (the window only)";
    // The variable, section and key bypass Cell, so they must not contain a bar.
    table += "| `" + Cell(OptionNames(info)) + "` | `" + pc::VariableName(info) + "` | `[" +
             info.section + "] " + info.key + "` | " + Cell(info.values) + " | " + Cell(fallback) +
             " | " + Cell(help) + " |\n";
  }
  return table;
}

std::string SettingsRoff() {
  const auto escaped = [](std::string_view text) {
    std::string out;
    for (const char c : text) {
      if (c == '\\') {
        out += "\\e";
      } else if (c == '-') {
        // A plain - may be typeset as a hyphen that a shell does not accept when copied; --scale
        // goes out as \-\-scale.
        out += "\\-";
      } else {
        out += c;
      }
    }
    return out;
  };
  std::string page;
  for (const pc::SettingInfo& info : pc::SettingsTable()) {
    // Only the names are escaped, since the font changes around them need their backslashes. The
    // line after .TP is the tag, and the next one starts the indented text.
    page += ".TP\n\\fB" + escaped(OptionNames(info)) + "\\fR, \\fB" + pc::VariableName(info) +
            "\\fR, \\fB[" + info.section + "] " + info.key + "\\fR\n";
    std::string text = std::string(info.values) + ": " + info.help +
                       ". Default: " + DefaultText(info, pc::Binary::kWindow);
    if (info.headlessDefault != nullptr) {
      text += std::string(" (") + info.headlessDefault + " for palace-rivers-headless)";
    }
    if (info.windowOnly) text += "; the window only";
    // Escaped once, after the suffixes are joined: a second pass would escape the added
    // backslashes too.
    page += escaped(text) + ".\n";
  }
  return page;
}

}  // namespace host
