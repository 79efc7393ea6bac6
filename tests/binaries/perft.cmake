# SPDX-FileCopyrightText: 2026 The Palace Rivers developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The perft tool against published and hand-counted move counts.
#
# Included by tests/CMakeLists.txt, it adds the tests. Run with -P, it is the
# check itself: runs perft with ARGS (a ;-list), feeding INPUT when given, and
# compares the exit status and, when EXPECT is given, the whole output.
# Lists in ARGS and lines in EXPECT are separated by "|".

if(CMAKE_SCRIPT_MODE_FILE)
  string(REPLACE "|" ";" ARGS "${ARGS}")
  if(INPUT)
    execute_process(COMMAND ${PERFT} ${ARGS} INPUT_FILE ${INPUT}
      RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  else()
    execute_process(COMMAND ${PERFT} ${ARGS}
      RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  endif()
  if(NOT status EQUAL STATUS)
    message(FATAL_ERROR "perft ${ARGS}: exit status ${status}, expected ${STATUS}\n${errors}")
  endif()
  if(DEFINED EXPECT)
    string(REPLACE "|" "\n" expected "${EXPECT}")
    if(NOT output STREQUAL expected)
      message(FATAL_ERROR "perft ${ARGS}: got\n${output}expected\n${expected}")
    endif()
  endif()
  if(DEFINED ERROR_NEEDS AND NOT errors MATCHES "${ERROR_NEEDS}")
    message(FATAL_ERROR "perft ${ARGS}: message \"${errors}\" does not match ${ERROR_NEEDS}")
  endif()
  return()
endif()

set(_perft_positions ${CMAKE_CURRENT_LIST_DIR}/../rules/positions)
function(add_perft_test name)
  cmake_parse_arguments(T "" "STATUS;EXPECT;INPUT;ERROR_NEEDS" "ARGS" ${ARGN})
  if(NOT DEFINED T_STATUS)
    set(T_STATUS 0)
  endif()
  string(REPLACE ";" "|" args "${T_ARGS}")
  set(defs -DPERFT=$<TARGET_FILE:perft> "-DARGS=${args}" -DSTATUS=${T_STATUS})
  if(DEFINED T_EXPECT)
    list(APPEND defs "-DEXPECT=${T_EXPECT}")
  endif()
  if(DEFINED T_INPUT)
    list(APPEND defs -DINPUT=${T_INPUT})
  endif()
  if(DEFINED T_ERROR_NEEDS)
    list(APPEND defs "-DERROR_NEEDS=${T_ERROR_NEEDS}")
  endif()
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} ${defs} -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE})
endfunction()

# Published counts for the initial position.
add_perft_test(perft.initial_depth_3 ARGS 3 EXPECT "1 44|2 1920|3 79666|")
add_perft_test(perft.initial_from_stdin ARGS 2 - INPUT ${_perft_positions}/initial.txt
  EXPECT "1 44|2 1920|")
# Two chariots in opposite corners and no generals: 17 moves each way.
add_perft_test(perft.lone_chariots ARGS 2 ${_perft_positions}/lone_chariots.txt
  EXPECT "1 17|2 289|")
add_perft_test(perft.bad_rank ARGS 2 ${_perft_positions}/bad_rank.txt STATUS 2
  ERROR_NEEDS "line 4")
add_perft_test(perft.bad_depth ARGS zero STATUS 2 ERROR_NEEDS "depth")
add_perft_test(perft.missing_file ARGS 1 ${_perft_positions}/no_such_file.txt STATUS 2
  ERROR_NEEDS "cannot read")

# --divide: one line per first move, each followed by 17 replies.
set(_divide "")
foreach(rank RANGE 1 9)
  string(APPEND _divide "1,10-1,${rank} 17|")
endforeach()
foreach(file RANGE 2 9)
  string(APPEND _divide "1,10-${file},10 17|")
endforeach()
add_perft_test(perft.divide ARGS 2 ${_perft_positions}/lone_chariots.txt --divide
  EXPECT "${_divide}1 17|2 289|")
