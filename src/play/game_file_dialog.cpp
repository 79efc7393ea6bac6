// The S and L commands: the game's moves to a file and back, with the
// dialog on a cleared screen. The file text itself is game_file_format's.

#include "play/game_file_dialog.h"

#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "display/board_drawing.h"
#include "link/messages.h"
#include "mouse/mouse.h"
#include "pc/pc.h"
#include "play/menu.h"
#include "play/move_history.h"
#include "rules/board.h"
#include "rules/game_file_format.h"
#include "rules/history.h"
#include "rules/legality.h"
#include "trap/error_trap.h"

namespace {

constexpr int kFileNumber = 1;
constexpr char kPrompt[] = "Filename (Put a space to abort) : ";
constexpr int kNameColumn = 35;  // the first column after the prompt
constexpr int kReturnNoticeRow = 24;
constexpr char kReturnNotice[] = "Press any key to return to game.";
constexpr char kAbortAnswer[] = " ";

// Runs one file step as a guarded step. A missing or already open file is
// the error trap's: it sets FileOpenFailed and the step ends there. Any other
// refusal of the system is handed back as its error number, so that the
// command can say what failed instead of the program stopping.
std::optional<int> RunFileStep(const std::function<void()>& step) {
  std::optional<int> refusal;
  GuardedStep([&] {
    try {
      step();
    } catch (const pc::PlatformError& error) {
      if (error.number() == pc::kFileNotFound || error.number() == pc::kFileAlreadyOpen) throw;
      refusal = error.number();
    }
  });
  return refusal;
}

std::string ErrorName(int number) {
  switch (number) {
    case pc::kBadFileNameOrNumber:
    case pc::kBadFileName:
      return "bad file name";
    case pc::kFileNotFound:
      return "file not found";
    case pc::kFileAlreadyOpen:
      return "file already open";
    case pc::kDiskFull:
      return "disk full";
    case pc::kPermissionDenied:
      return "permission denied";
    case pc::kPathFileAccessError:
      return "path/file access error";
    case pc::kPathNotFound:
      return "path not found";
    default:
      return "system error";
  }
}

// Beep, the notice on the row after the dialog, the way back, and the screen
// as it was.
void ShowNotice(const std::string& notice) {
  Beep();
  pc::Print(notice);
  pc::PrintAt(kReturnNoticeRow, 1, kReturnNotice);
  WaitKeyOrClick();
  RestoreScreen();
}

void ShowRefusal(const std::string& action, const std::string& name, int number) {
  ShowNotice(action + " " + name + ": " + ErrorName(number) + " (error " + std::to_string(number) +
             ").");
}

// True when a file of that name opens for reading (it is closed again);
// `refusal` gets the number when the system refused the name itself.
bool FileExists(const std::string& name, std::optional<int>& refusal) {
  FileOpenFailed = false;
  refusal = RunFileStep([&] { pc::Open(kFileNumber, name, pc::FileMode::Input); });
  if (refusal || FileOpenFailed) return false;
  RunFileStep([] { pc::Close(kFileNumber); });
  return true;
}

// The first of XQGAME.G00 to XQGAME.G99 that no entry of the folder has
// (file or not, readable or not), from one reading of the folder: a check
// of each name would read the folder a hundred times.
std::optional<std::string> FindDefaultName() {
  const std::vector<std::string> taken = pc::FileNames();
  const std::unordered_set<std::string> names(taken.begin(), taken.end());
  for (int number = 0; number < kDefaultNameCount; ++number) {
    std::string name = DefaultFileName(number);
    if (!names.contains(name)) return name;
  }
  return std::nullopt;
}

// Writes the prompt (and the proposed name, with the cursor back on its
// first character) at column 1 of the current row and reads a name, until
// one passes the name check.
std::string AskFileName(const std::optional<std::string>& proposed) {
  for (;;) {
    pc::Locate(pc::CursorRow(), 1);
    pc::Print(kPrompt, false);
    if (proposed) {
      pc::Print(*proposed, false);
      pc::Locate(pc::CursorRow(), kNameColumn);
    }
    std::string name = pc::LineInput();
    if (IsAcceptedFileName(name)) return name;
  }
}

std::vector<MoveRecord> CurrentMoves() {
  std::vector<MoveRecord> moves;
  for (int slot = 1; slot <= kMoveSlots && MoveList[slot] != kEndMarker; ++slot) {
    moves.push_back(MoveList[slot]);
  }
  return moves;
}

// Creates the file and writes the game; a file the system refuses to write
// is removed again, so that no half-written game stays behind.
void WriteGameFile(const std::string& name) {
  std::optional<int> refusal;
  if (FileExists(name, refusal)) {
    ShowNotice("File Already Exists!");
    return;
  }
  if (refusal) {
    ShowRefusal("Cannot save", name, *refusal);
    return;
  }
  FileOpenFailed = false;
  refusal = RunFileStep([&] { pc::Open(kFileNumber, name, pc::FileMode::Output); });
  // A symbolic link, dangling or not, is never written through.
  if (refusal == pc::kFileAlreadyExists) {
    ShowNotice("File Already Exists!");
    return;
  }
  if (refusal || FileOpenFailed) {
    ShowRefusal("Cannot create", name, refusal.value_or(pc::kFileAlreadyOpen));
    return;
  }
  pc::Print("Saving ...");
  const std::string text = GameFileText(CurrentMoves());
  refusal = RunFileStep([&] {
    pc::PrintToFile(kFileNumber, text);
    pc::Close(kFileNumber);
  });
  if (refusal) {
    RunFileStep([] { pc::Close(kFileNumber); });
    RunFileStep([&] { pc::Kill(name); });
    ShowRefusal("Cannot write", name, *refusal);
    return;
  }
  RestoreScreen();
}

// The loaded moves become the game; nothing before them can be taken back,
// and a check announced before the load is forgotten with its move count.
void AdoptGame(const std::vector<MoveRecord>& moves) {
  CheckMemo = 0;
  for (MoveRecord& slot : MoveList) slot.clear();
  const int count = static_cast<int>(moves.size());
  for (int i = 0; i < count; ++i) MoveList[i + 1] = moves[i];
  NextMoveIndex = count + 1;
  MoveList[NextMoveIndex] = kEndMarker;
  TakeBackFloor = count;
  MovesPlayed = count;
  RebuildPosition();
}

// Reads the open file into `contents`; a file longer than any game file is
// refused unread, as the reader's time grows with the file.
std::optional<int> ReadOpenGameFile(GameFileContents& contents) {
  std::uintmax_t length = 0;
  const std::optional<int> refusal = RunFileStep([&] { length = pc::Lof(kFileNumber); });
  if (refusal) return refusal;
  if (length > kLargestGameFileBytes) {
    contents.problem = GameFileProblem::TooLarge;
    return std::nullopt;
  }
  return RunFileStep([&] { contents = ParseGameFile([] { return pc::GetByte(kFileNumber); }); });
}

// Reads the whole game before anything of the current one changes.
void ReadGameFile(const std::string& name) {
  FileOpenFailed = false;
  std::optional<int> refusal =
      RunFileStep([&] { pc::Open(kFileNumber, name, pc::FileMode::Input); });
  if (refusal) {
    ShowRefusal("Cannot open", name, *refusal);
    return;
  }
  if (FileOpenFailed) {
    ShowNotice("File Does Not Exist!");
    return;
  }
  pc::Print("Loading ...");
  GameFileContents contents;
  refusal = ReadOpenGameFile(contents);
  if (refusal) {
    ShowRefusal("Cannot read", name, *refusal);
    return;
  }
  if (contents.problem != GameFileProblem::None) {
    ShowNotice("Invalid KORVAND Smart-Go Game Format!");
    return;
  }
  // The other side's moves made while the dialog was open come first: the
  // loaded game then replaces them on both sides.
  CarryOutWaitingMessages(0);
  AdoptGame(contents.moves);
  SendGameTransfer();
}

void BeginDialog() {
  SaveScreen();
  MouseHide();
  pc::Cls();
}

}  // namespace

void SaveGame() {
  BeginDialog();
  const std::optional<std::string> proposed = FindDefaultName();
  if (!proposed) {
    pc::Print("All names " + DefaultFileName(0) + " to " + DefaultFileName(kDefaultNameCount - 1) +
              " are taken.");
  }
  std::string name = AskFileName(proposed);
  if (name.empty() && proposed) name = *proposed;
  if (!name.empty() && name != kAbortAnswer) WriteGameFile(name);
  MouseShow();
  RestoreScreen();
}

void LoadGame() {
  BeginDialog();
  const std::string name = AskFileName(std::nullopt);
  if (name.empty() || name == kAbortAnswer) {
    MouseShow();
    RestoreScreen();
    return;
  }
  ReadGameFile(name);
  RunFileStep([] { pc::Close(kFileNumber); });
  MouseShow();
}
