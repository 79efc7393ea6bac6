# SPDX-FileCopyrightText: 2026 The Palace Rivers developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Every file of the tree says who holds its copyright and under which licence
# (`reuse lint`; tools/annotate_licences.sh writes what is missing). The tree
# is the same for every build: checked in the normal build only.
if(NOT PALACE_SANITIZE)
  add_test(NAME licences_reuse_lint
    COMMAND sh -c "command -v reuse >/dev/null || { echo 'SKIP: reuse is not installed'; exit 77; }; reuse lint"
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(licences_reuse_lint PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77)
endif()
