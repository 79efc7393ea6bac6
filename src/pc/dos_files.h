// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// DOS files by file number, as BASIC's OPEN, GET, PRINT # and CLOSE use them.
// Names are DOS names (8.3, no drive or folder) matched without regard to case
// in one folder of the host; a new file is created with the name in upper case.
// Failures throw PlatformError with the DOS error number.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pc/file_modes.h"

namespace pc {

class DosFiles {
 public:
  DosFiles(std::filesystem::path current, std::filesystem::path program);
  ~DosFiles();

  // Error 52/64 for a name DOS would refuse, 55 when the number (1-255) is in
  // use or the file is already open, 53 when an Input file is missing, 58 when
  // a file to create is a symbolic link, 70 for a permission refused, 75 for an
  // entry that is not a regular file (a folder, FIFO or device) or cannot be
  // read, 76 for a path. Never waits for a FIFO or device.
  void Open(int number, std::string_view name, FileMode mode, Folder folder = Folder::Current);
  // Closing a number that is not open does nothing.
  void Close(int number);
  void CloseAll();
  // One byte, or nothing at the end of the file. Error 52 when not open.
  std::optional<uint8_t> ReadByte(int number);
  // Up to bytes.size() bytes; returns how many were read.
  std::size_t Read(int number, std::span<uint8_t> bytes);
  // Error 54 for a file open for input (and reading one open for output),
  // 61 when the disk is full, 75 for another write failure.
  void Write(int number, std::string_view bytes);
  // LOF: the length in bytes of an open file. Error 52 when not open.
  std::uintmax_t Length(int number);
  // KILL: deletes a file of the current directory (nothing when missing).
  void Remove(std::string_view name);
  // The names in `folder`, in upper case, as one reading of the folder; a
  // folder that cannot be read has none.
  std::vector<std::string> Names(Folder folder = Folder::Current) const;
  // A disk of that many free bytes: a write beyond them writes what fits and
  // fails with error 61, as on a full disk. Nothing: the host's disk decides.
  void SetFreeSpace(std::optional<std::uintmax_t> bytes) { freeBytes_ = bytes; }

  // How many numbers have a file open.
  std::size_t OpenCount() const { return open_.size(); }

  // True when `name` is a name DOS accepts (8.3 of allowed characters).
  static bool IsValidDosName(std::string_view name);

 private:
  struct OpenFile;
  std::filesystem::path Resolve(std::string_view name, Folder folder) const;
  OpenFile& Find(int number);
  const std::filesystem::path& FolderPath(Folder folder) const;
  std::filesystem::path current_;
  std::filesystem::path program_;
  std::map<int, std::unique_ptr<OpenFile>> open_;
  std::optional<std::uintmax_t> freeBytes_;
};

}  // namespace pc
