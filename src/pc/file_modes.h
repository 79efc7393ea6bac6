// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// How the program opens a DOS file, and in which folder.

namespace pc {

enum class FileMode {
  Input,   // read; error 53 when missing
  Output,  // create or truncate, write
  Binary,  // read and write bytes; created when missing
};

enum class Folder {
  Current,  // the current directory: game files
  Program,  // the folder of the executable: the piece pictures
};

}  // namespace pc
