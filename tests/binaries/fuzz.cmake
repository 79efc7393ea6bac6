# SPDX-FileCopyrightText: 2026 The Palace Rivers developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The fuzz targets of tests/fuzz/, in the sanitizer build under clang only
# (cmake/sanitize.cmake): each runs for a few seconds as a test, from a fresh
# corpus seeded by the fixtures. bench/fuzz.sh runs them for longer.
if(PALACE_FUZZ)
  set(_fuzz_seconds 10)
  # Target, seed folder, longest input, further libFuzzer options. The modem's
  # state machine runs from hand-written call timelines with its dictionary,
  # the receive dispatch from what a faithful peer sends.
  set(_fuzz_dir ${CMAKE_CURRENT_LIST_DIR}/../fuzz)
  set(_fuzz_targets
    "game_file_fuzz|${CMAKE_CURRENT_LIST_DIR}/../fixtures/games|65536"
    "game_file_program_fuzz|${CMAKE_CURRENT_LIST_DIR}/../fixtures/games|65536"
    "script_fuzz|${_fuzz_dir}/script_seeds|65536"
    "hayes_fuzz|${_fuzz_dir}/hayes_seeds|2048|-dict=${_fuzz_dir}/hayes.dict"
    "receive_dispatch_fuzz|${_fuzz_dir}/dispatch_seeds|8192")
  foreach(entry IN LISTS _fuzz_targets)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 target)
    list(GET fields 1 seeds)
    list(GET fields 2 max_len)
    set(options "")
    list(LENGTH fields field_count)
    if(field_count GREATER 3)
      list(SUBLIST fields 3 -1 options)
    endif()
    add_executable(${target} ${CMAKE_CURRENT_LIST_DIR}/../fuzz/${target}.cpp)
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
    target_compile_definitions(${target} PRIVATE PALACE_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
    target_link_libraries(${target} PRIVATE headless_host)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    add_dependencies(${target} piece_pictures)
    add_test(NAME fuzz.${target}
      COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../fuzz/run.sh $<TARGET_FILE:${target}> ${seeds}
              ${CMAKE_BINARY_DIR}/fuzz-runs/${target} ${_fuzz_seconds} ${max_len} ${options})
    # Ten seconds each whatever the machine: started early, not left for last.
    set_tests_properties(fuzz.${target} PROPERTIES TIMEOUT 120 COST 100)
  endforeach()
endif()
