# SPDX-FileCopyrightText: 2026 The Palace Rivers developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The desktop binary in a window under Xvfb (tests/binaries/window_test.sh).
add_test(NAME window_opens_shows_and_closes
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/window_test.sh $<TARGET_FILE:palace-rivers>)
set_tests_properties(window_opens_shows_and_closes PROPERTIES
  TIMEOUT 120
  # Alone, so that a loaded machine does not stretch its waits for the window.
  RUN_SERIAL TRUE
  SKIP_RETURN_CODE 77)
# Under the sanitizers, the leaks of the system libraries SDL loads (and only
# those) are not the program's.
if(PALACE_SANITIZE)
  set_tests_properties(window_opens_shows_and_closes PROPERTIES ENVIRONMENT
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/sanitize/lsan_system_libraries.supp:print_suppressions=0")
endif()
