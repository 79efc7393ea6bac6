// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pc/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "pc/platform_error.h"

namespace pc {

namespace fs = std::filesystem;

// Owns its stream: removing the entry from `open_` destroys it and so closes the file. The path is
// kept so that Open and Remove can recognise a file already in use.
struct DosFiles::OpenFile {
  std::FILE* stream = nullptr;
  fs::path path;
  FileMode mode = FileMode::Binary;
  // C streams need a seek between a write and a read on the same stream.
  bool lastWasWrite = false;
  ~OpenFile() {
    if (stream) std::fclose(stream);
  }
};

namespace {

bool IsAllowedNameCharacter(unsigned char c) {
  if (c >= 0x80) return true;  // code page 437 letters are allowed in DOS names
  if (c >= 'A' && c <= 'Z') return true;
  if (c >= 'a' && c <= 'z') return true;
  if (c >= '0' && c <= '9') return true;
  // strchr also finds the terminating NUL of its list, so a zero byte has to be ruled out first.
  return c != 0 && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

// Changes ASCII letters only, whatever the locale; code page 437 letters keep their case, so two
// names differing in the case of such a letter do not match.
std::string ToUpper(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

bool HasPath(std::string_view name) {
  return name.find_first_of("\\/:") != std::string_view::npos;
}

std::string Describe(std::string_view what, std::string_view name) {
  return std::string(what) + " " + std::string(name);
}

// The DOS error number for a failed open or delete.
int OpenErrorNumber(int error, FileMode mode) {
  switch (error) {
    case ENOENT:
      // A mode that creates its file can only meet ENOENT when the folder itself is missing, hence
      // the path error there.
      return mode == FileMode::Input ? kFileNotFound : kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return kPermissionDenied;
    case ENOSPC:
      return kDiskFull;
    case ELOOP:  // a symbolic link where a file is created: the name is taken
      return kFileAlreadyExists;
    default:
      return kPathFileAccessError;
  }
}

void CheckNumber(int number) {
  if (number < 1 || number > 255) {
    throw PlatformError(kBadFileNameOrNumber, "bad file number " + std::to_string(number));
  }
}

// The path test comes first so that "A:GAME.SAV" is reported as error 76; its colon would
// otherwise make it a bad file name. A name such as ".." fails the second test, its base being
// empty.
void CheckName(std::string_view name) {
  if (HasPath(name)) throw PlatformError(kPathNotFound, Describe("path not found:", name));
  if (!DosFiles::IsValidDosName(name)) {
    throw PlatformError(kBadFileName, Describe("bad file name:", name));
  }
}

// The open(2) flags of a mode. Never blocks (a FIFO without a writer, a
// device) and, where a file may be created, never follows a symbolic link, so
// that a name in the folder cannot send a write elsewhere.
int OpenFlags(FileMode mode) {
  constexpr int kAlways = O_NONBLOCK | O_CLOEXEC;
  switch (mode) {
    case FileMode::Input:
      return O_RDONLY | kAlways;
    // Reading, unlike the creating modes, may follow a symbolic link.
    case FileMode::Output:
      return O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | kAlways;
    case FileMode::Binary:
      break;
  }
  return O_RDWR | O_CREAT | O_NOFOLLOW | kAlways;
}

// These modes must agree with the access given by OpenFlags. Creating and truncating were already
// done by open(2); fdopen does neither, so "r+b" serves even for a file just created.
const char* StreamMode(FileMode mode) {
  switch (mode) {
    case FileMode::Input:
      return "rb";
    case FileMode::Output:
      return "wb";
    case FileMode::Binary:
      break;
  }
  return "r+b";
}

[[noreturn]] void ThrowOpenError(int error, FileMode mode, std::string_view name) {
  throw PlatformError(OpenErrorNumber(error, mode),
                      Describe("cannot open", name) + ": " + std::strerror(error));
}

// Opens `path` as a stream when it is a regular file; a folder, a FIFO or a
// device is refused with error 75 as an entry that cannot be read as a file.
std::FILE* OpenRegularFile(const fs::path& path, FileMode mode, std::string_view name) {
  const int descriptor = ::open(path.c_str(), OpenFlags(mode), 0666);
  if (descriptor < 0) ThrowOpenError(errno, mode, name);
  struct stat status {};
  // The check is made on the descriptor rather than the path, so the entry cannot be exchanged
  // between check and use.
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    throw PlatformError(kPathFileAccessError, Describe("not a regular file:", name));
  }
  ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  // From here on the stream owns the descriptor, and fclose closes both. Only when fdopen fails
  // must it be closed by hand.
  std::FILE* stream = ::fdopen(descriptor, StreamMode(mode));
  if (!stream) {
    // Saved because close may overwrite errno.
    const int error = errno;
    ::close(descriptor);
    ThrowOpenError(error, mode, name);
  }
  return stream;
}

}  // namespace

DosFiles::DosFiles(fs::path current, fs::path program)
    : current_(std::move(current)), program_(std::move(program)) {}

// Defined here, where OpenFile is complete: the header only declares it, and destroying the map's
// unique_ptrs needs the full type.
DosFiles::~DosFiles() = default;

// Splits at the first dot. "README" and "GAME.SAV" pass; "README." fails for its empty extension,
// and "A.B.C" because the second dot falls into the extension, where it is not an allowed
// character.
bool DosFiles::IsValidDosName(std::string_view name) {
  std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
  if (dot != std::string_view::npos && extension.empty()) return false;
  for (unsigned char c : base) {
    if (!IsAllowedNameCharacter(c)) return false;
  }
  for (unsigned char c : extension) {
    if (!IsAllowedNameCharacter(c)) return false;
  }
  return true;
}

const fs::path& DosFiles::FolderPath(Folder folder) const {
  return folder == Folder::Program ? program_ : current_;
}

std::vector<std::string> DosFiles::Names(Folder folder) const {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(FolderPath(folder), error), end; !error && it != end;
       it.increment(error)) {
    // Entries are not filtered: subfolders and names that DOS would refuse are listed too.
    names.push_back(ToUpper(it->path().filename().string()));
  }
  return names;
}

// Tries the exact spelling, then a scan ignoring case, then falls back to the upper-case name. The
// path returned need not exist; the caller's open or delete finds that out.
fs::path DosFiles::Resolve(std::string_view name, Folder folder) const {
  const fs::path& directory = FolderPath(folder);
  std::error_code error;
  // A name spelt as on disk (the pictures, a game saved here) needs no scan
  // of the folder; a link is found as itself, as by the scan.
  const fs::path exact = directory / std::string(name);
  if (fs::exists(fs::symlink_status(exact, error))) return exact;
  std::string wanted = ToUpper(name);
  for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    std::string entry = it->path().filename().string();
    // If several entries differ only in case, the first in the folder's own order wins, and that
    // order is unspecified.
    if (ToUpper(entry) == wanted) return it->path();
  }
  return directory / wanted;
}

void DosFiles::Open(int number, std::string_view name, FileMode mode, Folder folder) {
  CheckNumber(number);
  CheckName(name);
  if (open_.count(number)) {
    throw PlatformError(kFileAlreadyOpen, "file number " + std::to_string(number) + " is in use");
  }
  fs::path path = Resolve(name, folder);
  // This must come before the file is opened, since opening for output empties it at once. The
  // comparison is by file identity, so a link to an open file is caught as well. A path that does
  // not exist yet only sets `error` and counts as different.
  for (const auto& [otherNumber, other] : open_) {
    std::error_code error;
    if (fs::equivalent(other->path, path, error)) {
      throw PlatformError(kFileAlreadyOpen, Describe("file already open:", name));
    }
  }
  std::FILE* stream = OpenRegularFile(path, mode, name);
  auto file = std::make_unique<OpenFile>();
  file->stream = stream;
  file->path = path;
  file->mode = mode;
  open_[number] = std::move(file);
}

void DosFiles::Close(int number) {
  // Erasing the entry runs its destructor, which closes the stream.
  open_.erase(number);
}

void DosFiles::CloseAll() {
  open_.clear();
}

std::optional<uint8_t> DosFiles::ReadByte(int number) {
  uint8_t byte = 0;
  if (Read(number, std::span<uint8_t>(&byte, 1)) == 0) return std::nullopt;
  return byte;
}

// The reference holds until that number is closed.
DosFiles::OpenFile& DosFiles::Find(int number) {
  auto it = open_.find(number);
  if (it == open_.end()) {
    throw PlatformError(kBadFileNameOrNumber,
                        "file number " + std::to_string(number) + " is not open");
  }
  return *it->second;
}

std::uintmax_t DosFiles::Length(int number) {
  struct stat status {};
  // The size comes from the system, not the stream. It includes everything written so far because
  // Write flushes each time.
  if (::fstat(::fileno(Find(number).stream), &status) != 0) {
    throw PlatformError(kPathFileAccessError,
                        std::string("cannot read file: ") + std::strerror(errno));
  }
  return static_cast<std::uintmax_t>(status.st_size);
}

std::size_t DosFiles::Read(int number, std::span<uint8_t> bytes) {
  OpenFile& file = Find(number);
  if (file.mode == FileMode::Output) {
    throw PlatformError(kBadFileMode, "file number " + std::to_string(number) +
                                          " is open for output, not for reading");
  }
  if (file.lastWasWrite) {
    // Moves nowhere, but meets the C rule that a seek must stand between a write and a following
    // read. Write does the same for the other direction.
    std::fseek(file.stream, 0, SEEK_CUR);
    file.lastWasWrite = false;
  }
  std::size_t count = std::fread(bytes.data(), 1, bytes.size(), file.stream);
  // A short count alone may just mean the end of the file; only the error flag makes it a failure.
  // The flag is cleared so that it does not make a later short read look like an error.
  if (count < bytes.size() && std::ferror(file.stream)) {
    int error = errno;
    std::clearerr(file.stream);
    throw PlatformError(kPathFileAccessError,
                        std::string("cannot read file: ") + std::strerror(error));
  }
  return count;
}

// Reads and writes in binary mode share one position, so a write lands where the last read or
// write ended.
void DosFiles::Write(int number, std::string_view bytes) {
  OpenFile& file = Find(number);
  if (file.mode == FileMode::Input) {
    throw PlatformError(kBadFileMode, "file number " + std::to_string(number) +
                                          " is open for input, not for writing");
  }
  if (!file.lastWasWrite) {
    std::fseek(file.stream, 0, SEEK_CUR);
    file.lastWasWrite = true;
  }
  // With 10 bytes free and 16 to write, 10 go to the file, the free space falls to 0 and the call
  // still throws the disk-full error.
  const std::string_view fits =
      freeBytes_ ? bytes.substr(0, std::min<std::uintmax_t>(bytes.size(), *freeBytes_)) : bytes;
  if (freeBytes_) *freeBytes_ -= fits.size();
  errno = 0;
  // Flushed at once so that a full disk is reported by the write that fills it.
  const bool written = std::fwrite(fits.data(), 1, fits.size(), file.stream) == fits.size() &&
                       std::fflush(file.stream) == 0;
  if (!written || fits.size() < bytes.size()) {
    // When the stream took all it was given, the shortfall came from the free-space limit, so
    // ENOSPC stands in for an errno that was not set.
    const int error = written ? ENOSPC : errno;
    std::clearerr(file.stream);
    int dosError = error == ENOSPC ? kDiskFull : kPathFileAccessError;
    throw PlatformError(dosError, std::string("cannot write file: ") + std::strerror(error));
  }
}

// Deletes in the current folder only, finding the name as Open does. A file open under some number
// is refused with error 55.
void DosFiles::Remove(std::string_view name) {
  CheckName(name);
  fs::path path = Resolve(name, Folder::Current);
  for (const auto& [number, file] : open_) {
    std::error_code error;
    if (fs::equivalent(file->path, path, error)) {
      throw PlatformError(kFileAlreadyOpen, Describe("file already open:", name));
    }
  }
  std::error_code error;
  // std::remove would also delete an empty folder, so folders are turned away first.
  if (fs::is_directory(path, error)) {
    throw PlatformError(kPathFileAccessError, Describe("not a file:", name));
  }
  // A file that is already gone counts as deleted; other failures become DOS errors.
  if (std::remove(path.c_str()) != 0 && errno != ENOENT) {
    int dosError = OpenErrorNumber(errno, FileMode::Output);
    throw PlatformError(dosError, Describe("cannot delete", name) + ": " + std::strerror(errno));
  }
}

}  // namespace pc
