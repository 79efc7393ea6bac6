# SPDX-FileCopyrightText: 2026 The Palace Rivers developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The sanitizer build: -DPALACE_SANITIZE=ON compiles everything with the
# address and undefined-behaviour sanitizers, stopping at the first report.
# Under clang the code also carries libFuzzer's coverage, so that the fuzz
# targets of tests/fuzz/ can be linked in the same build.
option(PALACE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

set(PALACE_FUZZ OFF)
if(PALACE_SANITIZE)
  set(_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${_sanitizers})
  add_link_options(${_sanitizers})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options(-fsanitize=fuzzer-no-link)
    set(PALACE_FUZZ ON)
  endif()
endif()
