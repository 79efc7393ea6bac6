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
  # Every file compiles on its own, never in a batch of the unity build: a
  # file that builds only for what another in its batch includes is found,
  # and the coverage's ignore list below, which names source files, is not
  # hidden behind a batch's one file (the fuzzers would then trace the whole
  # virtual PC, at a third of their speed).
  set(CMAKE_UNITY_BUILD OFF)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # A report names files and lines, which is all a sanitizer reads of the
    # debug information: the full one would cost a fifth of the build.
    add_compile_options($<$<CONFIG:RelWithDebInfo,Debug>:-gline-tables-only>)
    # The files left out of the coverage. The list's digest rides in the flags,
    # so that a change to the list compiles everything again.
    set(_ignore ${CMAKE_CURRENT_LIST_DIR}/fuzz_coverage_ignore.txt)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_ignore})
    file(MD5 ${_ignore} _ignore_digest)
    add_compile_options(-fsanitize=fuzzer-no-link -fsanitize-coverage-ignorelist=${_ignore}
      -DPALACE_COVERAGE_IGNORED=${_ignore_digest})
    set(PALACE_FUZZ ON)
  endif()
endif()
