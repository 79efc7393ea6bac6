#include "rules/legality.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "pc/pc.h"

std::string CapturedCode;
bool CheckScanActive = false;
int CheckMemo = 0;
CheckFieldMemory CheckField;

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

Square Offset(Square square, int deltaFile, int deltaRank) {
  return {square.file + deltaFile, square.rank + deltaRank};
}

bool OnBoard(Square square) {
  return ::OnBoard(square.file, square.rank);
}

PieceCode& At(Square square) {
  return Board[square.file][square.rank];
}

// The grid is stored file by file and, within a file, rank by rank, so the
// board scan's order (files 1-9 outer, ranks 1-10 inner) is the storage
// order: a square met earlier in the scan has a smaller cell index, and one
// memchr walks the scan. The cells of index 0 lie off the board.
constexpr int kCellsPerFile = kRanks + 1;
constexpr int kCells = (kFiles + 1) * kCellsPerFile;
static_assert(sizeof(BoardGrid) == kCells, "the board grid is one block of cells");

const char* Cells() {
  return reinterpret_cast<const char*>(&Board);
}

int CellIndex(Square square) {
  return square.file * kCellsPerFile + square.rank;
}

Square SquareOfCell(int index) {
  return {index / kCellsPerFile, index % kCellsPerFile};
}

// The first square after `after` in the board scan that holds `code`.
std::optional<Square> NextHolding(PieceCode code, Square after) {
  const char* cells = Cells();
  int index = CellIndex(after) + 1;
  while (index < kCells) {
    const void* hit = std::memchr(cells + index, code, static_cast<std::size_t>(kCells - index));
    if (hit == nullptr) {
      return std::nullopt;
    }
    index = static_cast<int>(static_cast<const char*>(hit) - cells);
    const Square square = SquareOfCell(index);
    if (OnBoard(square)) {
      return square;
    }
    ++index;
  }
  return std::nullopt;
}

// Where the two generals stand: the first of each side in the board scan.
struct Generals {
  std::optional<Square> red;
  std::optional<Square> green;
};

constexpr Square kBeforeTheBoard{1, 0};

Generals FindGenerals() {
  return {NextHolding('A', kBeforeTheBoard), NextHolding('a', kBeforeTheBoard)};
}

bool GeneralsFace(const Generals& generals) {
  if (!generals.red || !generals.green || generals.red->file != generals.green->file) {
    return false;
  }
  const int file = generals.red->file;
  const int low = std::min(generals.red->rank, generals.green->rank);
  const int high = std::max(generals.red->rank, generals.green->rank);
  for (int rank = low + 1; rank < high; ++rank) {
    if (Board[file][rank] != kEmpty) {
      return false;
    }
  }
  return true;
}

// The pieces of one side that the check scan tests as attackers.
struct Attackers {
  PieceCode horse;
  PieceCode chariot;
  PieceCode cannon;
  PieceCode soldier;
};
constexpr Attackers kRedAttackers{'D', 'E', 'F', 'G'};
constexpr Attackers kGreenAttackers{'d', 'e', 'f', 'g'};

// A nested test of an attacker onto a general passes its side and
// own-capture tests (the attacker belongs to the side it is tested for, the
// target holds the other side's general), so it comes down to the movement
// rule and the nested facing test. That facing test sees the captured general
// gone; it can refuse only when another general of the same code stands
// later in the board scan and then faces the other side's general.
bool CaptureUncoversFacingGenerals(Square from, Square general) {
  const PieceCode attacker = At(from);
  const PieceCode captured = At(general);
  if (!NextHolding(captured, general)) {
    return false;
  }
  At(general) = attacker;
  At(from) = kEmpty;
  const bool facing = GeneralsFace(FindGenerals());
  At(from) = attacker;
  At(general) = captured;
  return facing;
}

// The cell of no attacker: past every square.
constexpr int kNoAttacker = kCells;

// Keeps in `first` the earliest cell, in the board scan, of an attacker whose
// nested test onto `general` would pass.
void ConsiderAttacker(int cell, Square general, int& first) {
  if (cell < first && !CaptureUncoversFacingGenerals(SquareOfCell(cell), general)) {
    first = cell;
  }
}

// An attacker of that code on `from`, when `from` is a point of the board.
void ConsiderPiece(Square from, PieceCode attacker, Square general, int& first) {
  if (OnBoard(from) && At(from) == attacker) {
    ConsiderAttacker(CellIndex(from), general, first);
  }
}

constexpr std::array<std::pair<int, int>, 4> kDiagonalSteps = {
    {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}}};

// One of the four lines out of a square: the cell step to the next square
// and the number of squares up to the edge of the board.
struct Line {
  int cellStep;
  int length;
};

std::array<Line, 4> LinesFrom(Square square) {
  return {{{-1, square.rank - 1},
           {1, kRanks - square.rank},
           {-kCellsPerFile, square.file - 1},
           {kCellsPerFile, kFiles - square.file}}};
}

// Chariots and cannons. Along each line out of the general, a chariot
// reaches it when nothing stands between, so only the first piece met can;
// a cannon capturing needs exactly one piece between, so only the second.
void FindLineAttackers(Square general, const Attackers& side, int& first) {
  const char* cells = Cells();
  for (const Line& line : LinesFrom(general)) {
    int cell = CellIndex(general);
    const int edge = cell + line.cellStep * line.length;
    int piecesMet = 0;
    while (cell != edge) {
      cell += line.cellStep;
      const PieceCode code = cells[cell];
      if (code == kEmpty) {
        continue;
      }
      if (code == (piecesMet == 0 ? side.chariot : side.cannon)) {
        ConsiderAttacker(cell, general, first);
      }
      if (++piecesMet == 2) {
        break;
      }
    }
  }
}

// Horses. A horse's leg is the square next to it toward the target along
// its long step, which is the general's diagonal neighbour on the horse's
// side: each empty diagonal neighbour lets the two horse squares beyond it
// reach the general.
void FindHorseAttackers(Square general, const Attackers& side, int& first) {
  for (const auto& [deltaFile, deltaRank] : kDiagonalSteps) {
    const Square leg = Offset(general, deltaFile, deltaRank);
    if (!OnBoard(leg) || At(leg) != kEmpty) {
      continue;
    }
    ConsiderPiece(Offset(leg, deltaFile, 0), side.horse, general, first);
    ConsiderPiece(Offset(leg, 0, deltaRank), side.horse, general, first);
  }
}

// Soldiers: one step behind the general as seen from the soldier's side,
// stepping forward; or beside it on the same rank once that rank lies across
// the river for the soldier.
void FindSoldierAttackers(Square general, const Attackers& side, int& first) {
  ConsiderPiece(Offset(general, 0, -Forward(side.soldier)), side.soldier, general, first);
  if (!OnOwnSideOfRiver(side.soldier, general.rank)) {
    ConsiderPiece(Offset(general, -1, 0), side.soldier, general, first);
    ConsiderPiece(Offset(general, 1, 0), side.soldier, general, first);
  }
}

// The first cell, in the board scan, holding a piece of `side` whose nested
// test onto `general` would pass; kNoAttacker when there is none. Looking outward from the general
// meets every such piece: the movement rules of horses, chariots, cannons and soldiers reach a
// square only from these few places.
int FirstAttacker(const std::optional<Square>& general, const Attackers& side) {
  int first = kNoAttacker;
  if (general) {
    FindLineAttackers(*general, side, first);
    FindHorseAttackers(*general, side, first);
    FindSoldierAttackers(*general, side, first);
  }
  return first;
}

struct ScanResult {
  bool refused = false;
  bool givesCheck = false;
};

// Whether the mover's general stands attacked after the trial move, and
// whether the move attacks the opposing general. A missing general is not
// attacked. The scan visits every square in board-scan order and stops at the
// first opposing piece that reaches the mover's general, having noted a check
// from any of the mover's pieces met before it; so the move is refused when
// such an attacker exists, and gives check when one of the mover's attackers
// comes earlier in the scan than the first opposing one.
ScanResult CheckScan(PieceCode mover, const Generals& generals) {
  const bool green = IsGreen(mover);
  const int threat =
      FirstAttacker(green ? generals.green : generals.red, green ? kRedAttackers : kGreenAttackers);
  const int check =
      FirstAttacker(green ? generals.red : generals.green, green ? kGreenAttackers : kRedAttackers);
  ScanResult result;
  result.refused = threat != kNoAttacker;
  result.givesCheck = check < threat;
  return result;
}

// The "Check!" notice at row 5, column 64. `movesMade` counts the move under
// test.
void WriteCheckField(const char* text) {
  if (CheckField.held) {
    CheckField.pending = text;
  } else {
    pc::PrintAt(kCheckRow, kCheckColumn, text);
  }
}

void ShowCheckDisplay(int movesMade, const ScanResult& scan) {
  if (movesMade != CheckMemo && !scan.givesCheck) {
    WriteCheckField(kCheckBlank);
  } else if (scan.refused) {
    return;
  } else if (movesMade == CheckMemo) {
    WriteCheckField(kCheckBlank);
  } else {
    pc::PlayInBackground(kCheckTune);
    WriteCheckField(kCheckText);
    CheckMemo = movesMade + 1;
  }
}

// The check scan and the check display of an outer test; true when the
// mover's general is left attacked. The scan makes no nested tests, so
// CapturedCode keeps the code of the move under test throughout, as the
// nested tests' restore would leave it.
bool ScanAndAnnounce(PieceCode mover, const Generals& generals) {
  CheckScanActive = true;
  ++MovesPlayed;
  const ScanResult scan = CheckScan(mover, generals);
  ShowCheckDisplay(MovesPlayed, scan);
  CheckScanActive = false;
  --MovesPlayed;
  return scan.refused;
}

void RestoreBoard(const Move& move) {
  Board[move.toFile][move.toRank] = CapturedCode.empty() ? kEmpty : CapturedCode[0];
  Board[move.fromFile][move.fromRank] = move.piece;
}

// Steps 5 to 9: the trial move, the facing test, the check scan and display
// (outer tests only), the restore. Kept out of line: most tests end at the
// movement rule, and this part's registers would make every one of them dearer.
[[gnu::noinline]] bool SurvivesTrialMove(PieceCode piece, int fromFile, int fromRank, int toFile,
                                         int toRank) {
  const Move move{piece, fromFile, fromRank, toFile, toRank};
  Board[move.toFile][move.toRank] = move.piece;
  Board[move.fromFile][move.fromRank] = kEmpty;
  const Generals generals = FindGenerals();
  if (GeneralsFace(generals)) {
    RestoreBoard(move);
    return false;
  }
  bool refused = false;
  if (!CheckScanActive) {
    refused = ScanAndAnnounce(move.piece, generals);
  }
  RestoreBoard(move);
  return !refused;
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
  // The movement rule is read before CapturedCode is stored, which no reader
  // can tell apart from the other order: the rule never looks at
  // CapturedCode, and with the character store first the compiler would have
  // to read the board again (a char store may alias it).
  const PieceCode target = Board[toFile][toRank];
  const bool followsRule = FollowsMovementRule(move);
  if (target == kEmpty) {
    CapturedCode.clear();
  } else {
    CapturedCode.assign(1, target);
  }
  if (!followsRule) {
    return false;
  }

  return SurvivesTrialMove(piece, fromFile, fromRank, toFile, toRank);
}

void HoldCheckField() {
  CheckField.held = true;
  CheckField.pending.reset();
}

void ReleaseCheckField() {
  CheckField.held = false;
  if (CheckField.pending) pc::PrintAt(kCheckRow, kCheckColumn, *CheckField.pending);
  CheckField.pending.reset();
}
