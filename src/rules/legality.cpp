#include "rules/legality.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <utility>

#include "pc/pc.h"

std::string CapturedCode;
bool CheckScanActive = false;
int CheckMemo = 0;

namespace {

constexpr int kCheckRow = 5;
constexpr int kCheckColumn = 64;
constexpr const char* kCheckText = "Check!";
constexpr const char* kCheckBlank = "      ";

// A sixteenth note at 255 quarter notes a minute.
constexpr double kCheckNoteMs = 60000.0 / 255.0 / 4.0;
constexpr std::array<std::pair<int, double>, 5> kCheckTune = {{
    {1047, kCheckNoteMs},
    {1175, kCheckNoteMs},
    {1319, kCheckNoteMs},
    {1568, kCheckNoteMs},
    {4186, kCheckNoteMs},
}};

// One move under test: the piece and its two squares.
struct Move {
  PieceCode piece;
  int fromFile;
  int fromRank;
  int toFile;
  int toRank;
  int DeltaFile() const { return toFile - fromFile; }
  int DeltaRank() const { return toRank - fromRank; }
};

int Sign(int n) {
  return (n > 0) - (n < 0);
}

bool RedToMove() {
  return MovesPlayed % 2 == 0;
}

// The forward direction of rank numbers for the piece's side.
int Forward(PieceCode piece) {
  return IsGreen(piece) ? 1 : -1;
}

bool InOwnPalace(PieceCode piece, int file, int rank) {
  if (file < 4 || file > 6) {
    return false;
  }
  return IsGreen(piece) ? rank <= 3 : rank >= 8;
}

bool OnOwnSideOfRiver(PieceCode piece, int rank) {
  return IsGreen(piece) ? rank <= 5 : rank >= 6;
}

// Occupied squares strictly between the two squares of a straight move,
// visited from the start toward the target; stops counting past `limit`.
int PiecesBetween(const Move& move, int limit) {
  const int stepFile = Sign(move.DeltaFile());
  const int stepRank = Sign(move.DeltaRank());
  int count = 0;
  int file = move.fromFile + stepFile;
  int rank = move.fromRank + stepRank;
  while ((file != move.toFile || rank != move.toRank) && count <= limit) {
    if (Board[file][rank] != kEmpty) {
      ++count;
    }
    file += stepFile;
    rank += stepRank;
  }
  return count;
}

bool IsStraight(const Move& move) {
  return move.DeltaFile() == 0 || move.DeltaRank() == 0;
}

bool GeneralMove(const Move& move) {
  const int df = std::abs(move.DeltaFile());
  const int dr = std::abs(move.DeltaRank());
  return InOwnPalace(move.piece, move.toFile, move.toRank) && df + dr == 1;
}

bool GuardMove(const Move& move) {
  return std::abs(move.DeltaFile()) == 1 && std::abs(move.DeltaRank()) == 1 &&
         InOwnPalace(move.piece, move.toFile, move.toRank);
}

bool ElephantMove(const Move& move) {
  if (std::abs(move.DeltaFile()) != 2 || std::abs(move.DeltaRank()) != 2) {
    return false;
  }
  if (!OnOwnSideOfRiver(move.piece, move.toRank)) {
    return false;
  }
  const int eyeFile = move.fromFile + move.DeltaFile() / 2;
  const int eyeRank = move.fromRank + move.DeltaRank() / 2;
  return Board[eyeFile][eyeRank] == kEmpty;
}

bool HorseMove(const Move& move) {
  const int df = std::abs(move.DeltaFile());
  const int dr = std::abs(move.DeltaRank());
  if (df == 1 && dr == 2) {
    return Board[move.fromFile][move.fromRank + Sign(move.DeltaRank())] == kEmpty;
  }
  if (df == 2 && dr == 1) {
    return Board[move.fromFile + Sign(move.DeltaFile())][move.fromRank] == kEmpty;
  }
  return false;
}

bool ChariotMove(const Move& move) {
  return IsStraight(move) && PiecesBetween(move, 0) == 0;
}

bool CannonMove(const Move& move) {
  if (!IsStraight(move)) {
    return false;
  }
  if (Board[move.toFile][move.toRank] == kEmpty) {
    return PiecesBetween(move, 0) == 0;
  }
  return PiecesBetween(move, 1) == 1;
}

bool SoldierMove(const Move& move) {
  const int df = move.DeltaFile();
  const int dr = move.DeltaRank();
  const bool stepForward = df == 0 && dr == Forward(move.piece);
  if (OnOwnSideOfRiver(move.piece, move.fromRank)) {
    return stepForward;
  }
  return stepForward || (dr == 0 && std::abs(df) == 1);
}

bool FollowsMovementRule(const Move& move) {
  switch (move.piece) {
    case 'A':
    case 'a':
      return GeneralMove(move);
    case 'B':
    case 'b':
      return GuardMove(move);
    case 'C':
    case 'c':
      return ElephantMove(move);
    case 'D':
    case 'd':
      return HorseMove(move);
    case 'E':
    case 'e':
      return ChariotMove(move);
    case 'F':
    case 'f':
      return CannonMove(move);
    case 'G':
    case 'g':
      return SoldierMove(move);
    default:
      return false;
  }
}

bool BelongsToOtherSide(PieceCode piece) {
  return RedToMove() ? IsGreen(piece) : piece < 'a';
}

bool HoldsOwnPiece(int file, int rank) {
  const PieceCode code = Board[file][rank];
  return RedToMove() ? IsRed(code) : (code >= 'a' && code <= 'z');
}

// Where the two generals stand, in the order of a board scan (files outer,
// ranks inner); the first one found of each side counts.
struct Generals {
  Square red;
  Square green;
  bool hasRed = false;
  bool hasGreen = false;
};

Generals FindGenerals() {
  Generals found;
  for (int file = 1; file <= kFiles; ++file) {
    for (int rank = 1; rank <= kRanks; ++rank) {
      const PieceCode code = Board[file][rank];
      if (code == 'A' && !found.hasRed) {
        found.red = {file, rank};
        found.hasRed = true;
      } else if (code == 'a' && !found.hasGreen) {
        found.green = {file, rank};
        found.hasGreen = true;
      }
    }
  }
  return found;
}

bool GeneralsFace(const Generals& generals) {
  if (!generals.hasRed || !generals.hasGreen || generals.red.file != generals.green.file) {
    return false;
  }
  const int file = generals.red.file;
  const int low = std::min(generals.red.rank, generals.green.rank);
  const int high = std::max(generals.red.rank, generals.green.rank);
  for (int rank = low + 1; rank < high; ++rank) {
    if (Board[file][rank] != kEmpty) {
      return false;
    }
  }
  return true;
}

// Horses, chariots, cannons and soldiers: the pieces the check scan tests as
// attackers.
bool IsAttackerKind(PieceCode code) {
  switch (code) {
    case 'D':
    case 'd':
    case 'E':
    case 'e':
    case 'F':
    case 'f':
    case 'G':
    case 'g':
      return true;
    default:
      return false;
  }
}

bool SameSide(PieceCode a, PieceCode b) {
  return IsGreen(a) == IsGreen(b);
}

struct ScanResult {
  bool refused = false;
  bool givesCheck = false;
};

// One square of the check scan. MovesPlayed holds one more than for the
// mover: the opposing side is to move.
void ScanSquare(PieceCode mover, int file, int rank, const std::optional<Square>& ownGeneral,
                const std::optional<Square>& opposingGeneral, ScanResult& result) {
  const PieceCode code = Board[file][rank];
  if (code != kEmpty && !SameSide(code, mover)) {
    if (IsAttackerKind(code) && ownGeneral &&
        IsLegalMove(code, file, rank, ownGeneral->file, ownGeneral->rank)) {
      result.refused = true;
    }
  } else {
    --MovesPlayed;
    if (code != kEmpty && IsAttackerKind(code) && opposingGeneral &&
        IsLegalMove(code, file, rank, opposingGeneral->file, opposingGeneral->rank)) {
      result.givesCheck = true;
    }
    ++MovesPlayed;
  }
  Board[file][rank] = code;
}

// Whether the mover's general stands attacked after the trial move, and
// whether the move attacks the opposing general. A missing general is not
// attacked.
ScanResult CheckScan(PieceCode mover, const Generals& generals) {
  std::optional<Square> red;
  std::optional<Square> green;
  if (generals.hasRed) {
    red = generals.red;
  }
  if (generals.hasGreen) {
    green = generals.green;
  }
  const auto& ownGeneral = IsGreen(mover) ? green : red;
  const auto& opposingGeneral = IsGreen(mover) ? red : green;

  ScanResult result;
  for (int file = 1; file <= kFiles && !result.refused; ++file) {
    for (int rank = 1; rank <= kRanks && !result.refused; ++rank) {
      ScanSquare(mover, file, rank, ownGeneral, opposingGeneral, result);
    }
  }
  return result;
}

// The "Check!" notice at row 5, column 64. `movesMade` counts the move under
// test.
void ShowCheckDisplay(int movesMade, const ScanResult& scan) {
  if (movesMade != CheckMemo && !scan.givesCheck) {
    pc::PrintAt(kCheckRow, kCheckColumn, kCheckBlank);
  } else if (scan.refused) {
    return;
  } else if (movesMade == CheckMemo) {
    pc::PrintAt(kCheckRow, kCheckColumn, kCheckBlank);
  } else {
    pc::PlayInBackground(kCheckTune);
    pc::PrintAt(kCheckRow, kCheckColumn, kCheckText);
    CheckMemo = movesMade + 1;
  }
}

// The check scan and the check display of an outer test; true when the
// mover's general is left attacked.
bool ScanAndAnnounce(PieceCode mover, const Generals& generals) {
  CheckScanActive = true;
  const std::string savedCapture = CapturedCode;
  ++MovesPlayed;
  const ScanResult scan = CheckScan(mover, generals);
  ShowCheckDisplay(MovesPlayed, scan);
  CapturedCode = savedCapture;
  CheckScanActive = false;
  --MovesPlayed;
  return scan.refused;
}

void RestoreBoard(const Move& move) {
  Board[move.toFile][move.toRank] = CapturedCode.empty() ? kEmpty : CapturedCode[0];
  Board[move.fromFile][move.fromRank] = move.piece;
}

}  // namespace

bool IsLegalMove(PieceCode piece, int fromFile, int fromRank, int toFile, int toRank) {
  if (!OnBoard(fromFile, fromRank) || !OnBoard(toFile, toRank) ||
      (fromFile == toFile && fromRank == toRank)) {
    return false;
  }
  const Move move{piece, fromFile, fromRank, toFile, toRank};
  if (BelongsToOtherSide(piece) || HoldsOwnPiece(toFile, toRank)) {
    return false;
  }
  const PieceCode target = Board[toFile][toRank];
  CapturedCode = target == kEmpty ? std::string() : std::string(1, target);
  if (!FollowsMovementRule(move)) {
    return false;
  }

  Board[toFile][toRank] = piece;
  Board[fromFile][fromRank] = kEmpty;
  const Generals generals = FindGenerals();
  if (GeneralsFace(generals)) {
    RestoreBoard(move);
    return false;
  }
  bool refused = false;
  if (!CheckScanActive) {
    refused = ScanAndAnnounce(piece, generals);
  }
  RestoreBoard(move);
  return !refused;
}
