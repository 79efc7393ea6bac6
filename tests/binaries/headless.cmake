# SPDX-FileCopyrightText: 2026 The Palace Rivers developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The headless binary itself: a run that starts the game and quits ends with
# status 0; a script that leaves the game running ends with status 3.
file(WRITE ${CMAKE_BINARY_DIR}/quit.script "key q\nkey y\n")
file(WRITE ${CMAKE_BINARY_DIR}/still-running.script "key Up\n")
add_test(NAME headless_binary_quits
  COMMAND palace-rivers-headless ${CMAKE_BINARY_DIR}/quit.script
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
add_test(NAME headless_binary_powered_off
  COMMAND sh -c "$<TARGET_FILE:palace-rivers-headless> ${CMAKE_BINARY_DIR}/still-running.script; test $? -eq 3"
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})

# Two copies joined by a null-modem cable, each awaiting the other's carrier.
add_test(NAME headless_binary_cable_pair
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/link_pair_test.sh $<TARGET_FILE:palace-rivers-headless>)
set_tests_properties(headless_binary_cable_pair PROPERTIES TIMEOUT 60)
