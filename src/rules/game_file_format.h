// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The game file's text, apart from any file: reading properties from a byte
// source, turning a whole file into move records or refusing it, writing the
// moves as file text, the file-name check and the default names.
// Nothing here touches the PC.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rules/board.h"

// The next byte of a game file, or nothing at its end.
using ByteSource = std::function<std::optional<uint8_t>()>;
// A source that yields `bytes` in order. `bytes` must outlive it.
ByteSource BytesSource(std::span<const uint8_t> bytes);

// Reads one property. Outside brackets ";" and ")" are identifiers by
// themselves; bytes below 32 and "a"-"z" are dropped, and so are blanks before
// the identifier's first character; "[" opens the value, which runs to the
// first "]" without the bytes below 32. False when the source ended first.
// Both texts are emptied at the start and keep only their first
// kKeptPropertyLength characters: no record or check reads further, so a
// huge property costs no memory.
bool ReadProperty(const ByteSource& next, std::string& identifier, std::string& value);
inline constexpr std::size_t kKeptPropertyLength = 7;

// A longer file is no game file: 676 moves take some 8 KB.
inline constexpr std::uintmax_t kLargestGameFileBytes = 1 << 20;

enum class GameFileProblem {
  None,
  NoGameStart,    // no "(" before the end
  NoFirstNode,    // no ";" after the "("
  WrongGameType,  // GM with a value other than "6"
  HeaderClosed,   // ")" before the first node ended
  Unfinished,     // the end of the file before ")"
  TooManyMoves,   // more moves than the MoveList holds
  BadMove,        // a piece code or a coordinate that does not exist
  TooLarge,       // longer than kLargestGameFileBytes: not read at all
};

struct GameFileContents {
  GameFileProblem problem = GameFileProblem::None;
  std::vector<MoveRecord> moves;  // complete only when problem is None
};

// The most moves a game can hold: one slot of the MoveList keeps the end marker.
inline constexpr int kMostMoves = kMoveSlots - 1;

// Reads a whole game: skips to "(", then to ";", reads the first node's
// properties and then one record per move property up to ")".
GameFileContents ParseGameFile(const ByteSource& next);
// The record of a move property: an identifier above "G" names a Green piece
// ("H" -> "a" ... "N" -> "g"); identifier and value, cut or filled with
// blanks to six characters.
MoveRecord MovePropertyToRecord(const std::string& identifier, const std::string& value);
// True when the record names one of the fourteen pieces, four coordinates on
// the board and, in its sixth place, a blank or a piece code.
bool IsWellFormedRecord(const MoveRecord& record);

// The file text of a game with these moves, every line ended by CR LF.
std::string GameFileText(std::span<const MoveRecord> moves);
// The move property line of a record without its line end, e.g. "K[bacc]".
std::string MoveLine(const MoveRecord& record);

// The typed-name check: at most 12 characters, or a ninth character ".".
bool IsAcceptedFileName(std::string_view name);
// "XQGAME.G" and n (0-99) in two digits.
std::string DefaultFileName(int number);
inline constexpr int kDefaultNameCount = 100;
