# SPDX-FileCopyrightText: 2026 The Palace Rivers developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The soak: two copies of the headless binary play each other through a
# fault relay. ctest runs a short seeded round on each of the three lines (side
# by side): every action once and a few games, with stalls longer than any
# timer of the byte wait would allow; bench/soak.sh runs it for as long as asked.

# The fault relay, compiled once for the soak and for its own tests.
add_library(soak_relay STATIC ${CMAKE_CURRENT_LIST_DIR}/../soak/fault_relay.cpp)
target_compile_options(soak_relay PRIVATE ${PALACE_TEST_OPTIONS})
target_link_libraries(soak_relay PUBLIC pc)
file(GLOB SOAK_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/../soak/*.cpp)
list(FILTER SOAK_SOURCES EXCLUDE REGEX "(_test|fault_relay)\\.cpp$")
add_executable(palace-soak ${SOAK_SOURCES})
target_include_directories(palace-soak PRIVATE ${PROJECT_SOURCE_DIR}/tools/game_tools)
# Test code, built as the tests are; its picture reader is Debian's stb.
target_compile_options(palace-soak PRIVATE ${PALACE_TEST_OPTIONS})
target_link_libraries(palace-soak PRIVATE soak_relay headless_host PkgConfig::STB)
add_dependencies(palace-soak palace-rivers-headless)
foreach(line modem cable dosbox)
  add_test(NAME soak_short_round_${line}
    COMMAND palace-soak --program $<TARGET_FILE:palace-rivers-headless> --lines ${line}
            --seed 3 --games 3 --stall 6-7 --stall-chance 0.3
            --work ${CMAKE_BINARY_DIR}/soak-test-${line})
  # They wait on the copies most of the time (the stalls): started first, they
  # run beside the rest (PALACE_WAITING_TESTS).
  set_tests_properties(soak_short_round_${line} PROPERTIES TIMEOUT 180 COST 1000)
  list(APPEND PALACE_WAITING_TESTS soak_short_round_${line})
endforeach()

# The relay's own tests.
add_executable(soak_tests ${CMAKE_CURRENT_LIST_DIR}/../soak/fault_relay_test.cpp)
target_link_libraries(soak_tests PRIVATE soak_relay headless_host GTest::gtest GTest::gtest_main)
target_compile_options(soak_tests PRIVATE ${PALACE_TEST_OPTIONS})
gtest_discover_tests(soak_tests DISCOVERY_TIMEOUT 60 PROPERTIES ${PALACE_TEST_CPU})
