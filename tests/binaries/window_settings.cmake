# SPDX-FileCopyrightText: 2026 The Palace Rivers developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The window's settings file and serial lines in its title under Xvfb
# (tests/binaries/window_settings_test.sh).
add_test(NAME window_settings_and_line_title
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/window_settings_test.sh $<TARGET_FILE:palace-rivers>)
set_tests_properties(window_settings_and_line_title PROPERTIES
  TIMEOUT 180 RUN_SERIAL TRUE SKIP_RETURN_CODE 77)
if(PALACE_SANITIZE)
  set_tests_properties(window_settings_and_line_title PROPERTIES ENVIRONMENT
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/sanitize/lsan_system_libraries.supp:print_suppressions=0")
endif()
