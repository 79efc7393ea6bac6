// SPDX-FileCopyrightText: 2026 The Palace Rivers developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// settings_doc markdown|roff: the settings table as the README shows it
// (checked by a test) or as the manual page lists it (made at build time).

#include <iostream>
#include <string_view>

#include "host/launch.h"

int main(int argc, char** argv) {
  const std::string_view form = argc == 2 ? argv[1] : "";
  if (form == "markdown") {
    std::cout << host::SettingsMarkdown();
  } else if (form == "roff") {
    std::cout << host::SettingsRoff();
  } else {
    std::cerr << "usage: settings_doc markdown|roff\n";
    return 2;
  }
  return 0;
}
