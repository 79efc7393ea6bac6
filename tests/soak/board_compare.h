// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The two boards side by side: the squares of two screenshots that show
// different pieces (or a piece and nothing). Where each copy's cursor stands,
// and how an empty point was last redrawn, do not count.

#include <filesystem>
#include <string>
#include <vector>

namespace soak {

// The names of the differing squares ("e7": file 5, rank 7), or
// {"unreadable"} when either picture cannot be read.
std::vector<std::string> DifferingSquares(const std::filesystem::path& one,
                                          const std::filesystem::path& other);

}  // namespace soak
