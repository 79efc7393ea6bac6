# SPDX-FileCopyrightText: 2026 The Palace Rivers developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The headless binary refuses, with status 2 and a message, a script that is
# no regular file (a folder, an endless device) and one of more than 1 MiB.
# Each test prints the status after the message, and both must match.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/folder.script)
string(REPEAT "key Up\n" 150000 _large_script)
file(WRITE ${CMAKE_BINARY_DIR}/large.script "${_large_script}")
foreach(entry IN ITEMS
    "folder|${CMAKE_BINARY_DIR}/folder.script|not a regular file"
    "device|/dev/zero|not a regular file"
    "large|${CMAKE_BINARY_DIR}/large.script|larger than 1048576 bytes")
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 name)
  list(GET fields 1 script)
  list(GET fields 2 message)
  add_test(NAME headless_binary_refuses_${name}_script
    COMMAND sh -c "$<TARGET_FILE:palace-rivers-headless> ${script} 2>&1; echo \"status $?\""
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(headless_binary_refuses_${name}_script PROPERTIES
    PASS_REGULAR_EXPRESSION "cannot read the script ${script}: ${message}.*status 2\n" TIMEOUT 30)
endforeach()
