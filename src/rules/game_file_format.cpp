// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The game file's text: a small subset of the Smart Game Format, first
// edition. Pure functions over bytes and strings.

#include "rules/game_file_format.h"

#include <cstdio>

namespace {

constexpr uint8_t kFirstPrintable = 32;
constexpr std::size_t kRecordLength = 6;
constexpr char kCrLf[] = "\r\n";
constexpr std::string_view kPieceCodes = "ABCDEFGabcdefg";
constexpr char kLastRedIdentifier[] = "G";
// Green's codes "a"-"g" are written as "H"-"N": upper case, then 7 on.
constexpr int kGreenIdentifierShift = 7;

bool IsLowerLetter(uint8_t byte) {
  return byte >= 'a' && byte <= 'z';
}

// Appends while the text is shorter than what is kept of it.
void Keep(std::string& text, uint8_t byte) {
  if (text.size() < kKeptPropertyLength) text += static_cast<char>(byte);
}

// Reads until `wanted` has been read; false at the end of the source.
bool SkipPast(const ByteSource& next, uint8_t wanted) {
  for (;;) {
    const std::optional<uint8_t> byte = next();
    if (!byte) return false;
    if (*byte == wanted) return true;
  }
}

bool IsPieceCode(char code) {
  return kPieceCodes.find(code) != std::string_view::npos;
}
bool IsFileLetter(char letter) {
  return letter >= 'a' && letter < 'a' + kFiles;
}
bool IsRankLetter(char letter) {
  return letter >= 'a' && letter < 'a' + kRanks;
}

// The properties of the first node, after its ";", up to the ";" that opens
// the next node.
GameFileProblem ReadHeader(const ByteSource& next) {
  std::string identifier, value;
  for (;;) {
    if (!ReadProperty(next, identifier, value)) return GameFileProblem::Unfinished;
    if (identifier == ";") return GameFileProblem::None;
    if (identifier == ")") return GameFileProblem::HeaderClosed;
    // Lower-case letters are dropped from identifiers, so the written "GaMe[6]" arrives here as
    // "GM" with the value "6". Other properties are ignored, and a header without GM passes.
    if (identifier == "GM" && value != "6") return GameFileProblem::WrongGameType;
  }
}

GameFileProblem ReadMoves(const ByteSource& next, std::vector<MoveRecord>& moves) {
  std::string identifier, value;
  for (;;) {
    if (!ReadProperty(next, identifier, value)) return GameFileProblem::Unfinished;
    // Nodes may be empty: GameFileText writes a ";" after each move, the last one too, so a ";"
    // directly before the ")" must end cleanly.
    if (identifier == ";") continue;
    if (identifier == ")") return GameFileProblem::None;
    // Tested only when another property turns up, so exactly 676 moves are accepted and a 677th is
    // refused before it is stored.
    if (static_cast<int>(moves.size()) == kMostMoves) return GameFileProblem::TooManyMoves;
    MoveRecord record = MovePropertyToRecord(identifier, value);
    if (!IsWellFormedRecord(record)) return GameFileProblem::BadMove;
    moves.push_back(std::move(record));
  }
}

}  // namespace

ByteSource BytesSource(std::span<const uint8_t> bytes) {
  // The position lives in the closure and a copied source would advance separately, so the readers
  // pass one source by reference and each continues where the last one stopped.
  return [bytes, position = std::size_t{0}]() mutable -> std::optional<uint8_t> {
    if (position == bytes.size()) return std::nullopt;
    return bytes[position++];
  };
}

bool ReadProperty(const ByteSource& next, std::string& identifier, std::string& value) {
  identifier.clear();
  value.clear();
  for (;;) {
    const std::optional<uint8_t> byte = next();
    if (!byte) return false;
    if (*byte == '[') break;
    if (*byte == ';' || *byte == ')') {
      // Replaces whatever was gathered so far, so text without a bracket before a ";" or ")" is
      // lost.
      identifier.assign(1, static_cast<char>(*byte));
      return true;
    }
    const bool leadingBlank = *byte == ' ' && identifier.empty();
    if (*byte >= kFirstPrintable && !IsLowerLetter(*byte) && !leadingBlank) Keep(identifier, *byte);
  }
  for (;;) {
    const std::optional<uint8_t> byte = next();
    if (!byte) return false;
    if (*byte == ']') return true;
    // Lower-case letters stay in the value, unlike in the identifier, since the coordinates are
    // written in them.
    if (*byte >= kFirstPrintable) Keep(value, *byte);
  }
}

GameFileContents ParseGameFile(const ByteSource& next) {
  GameFileContents contents;
  if (!SkipPast(next, '(')) {
    contents.problem = GameFileProblem::NoGameStart;
  } else if (!SkipPast(next, ';')) {
    contents.problem = GameFileProblem::NoFirstNode;
  } else {
    contents.problem = ReadHeader(next);
    if (contents.problem == GameFileProblem::None) {
      contents.problem = ReadMoves(next, contents.moves);
    }
  }
  // Moves read before the problem are dropped, so a caller never gets part of a game.
  if (contents.problem != GameFileProblem::None) contents.moves.clear();
  return contents;
}

MoveRecord MovePropertyToRecord(const std::string& identifier, const std::string& value) {
  MoveRecord record;
  // This compares whole strings: "GM" also sorts above "G", gets a backquote as its piece code and
  // fails IsWellFormedRecord. An empty identifier sorts below, so identifier[0] exists here.
  if (identifier > kLastRedIdentifier) {
    char first = identifier[0];
    if (first >= 'A' && first <= 'Z') first = static_cast<char>(first - 'A' + 'a');
    record = std::string(1, static_cast<char>(first - kGreenIdentifierShift)) + value;
  } else {
    record = identifier + value;
  }
  // "K[bacc]" gives 'k' - 7 = 'd' and so "dbacc", padded to "dbacc ": a four-letter value leaves
  // the capture blank, whatever stood on the target.
  record.resize(kRecordLength, ' ');
  return record;
}

bool IsWellFormedRecord(const MoveRecord& record) {
  return record.size() == kRecordLength && IsPieceCode(record[0]) && IsFileLetter(record[1]) &&
         IsRankLetter(record[2]) && IsFileLetter(record[3]) && IsRankLetter(record[4]) &&
         (record[5] == kEmpty || IsPieceCode(record[5]));
}

std::string MoveLine(const MoveRecord& record) {
  char identifier = record[0];
  if (IsGreen(identifier)) {
    identifier = static_cast<char>(identifier - 'a' + 'A' + kGreenIdentifierShift);
  }
  // The captured code is left out, so it does not survive a write and a read. The record must not
  // be empty, or substr throws.
  return std::string(1, identifier) + "[" + record.substr(1, 4) + "]";
}

std::string GameFileText(std::span<const MoveRecord> moves) {
  std::string text;
  for (const char* line :
       {"(", ";", "GaMe[6]", "VieW[]", "Comment[This is a KORVAND game file]", ";"}) {
    text += line;
    text += kCrLf;
  }
  for (const MoveRecord& record : moves) {
    text += MoveLine(record) + kCrLf + ";" + kCrLf;
  }
  text += std::string(")") + kCrLf;
  return text;
}

bool IsAcceptedFileName(std::string_view name) {
  // An empty name passes, and so does one of any length with the dot in ninth place, such as the
  // 15 characters of "ABCDEFGH.LONGER".
  return name.size() <= 12 || (name.size() > 8 && name[8] == '.');
}

std::string DefaultFileName(int number) {
  char digits[3];
  // Two digits and the closing zero fill the buffer: 7 gives "07", while 100 would be cut to "10"
  // and repeat that name.
  std::snprintf(digits, sizeof digits, "%02d", number);
  return std::string("XQGAME.G") + digits;
}
