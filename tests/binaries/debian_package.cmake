# SPDX-FileCopyrightText: 2026 The Palace Rivers developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The Debian package from packaging/debian, built and checked by lintian
# (tests/binaries/debian_package_test.sh). A whole package build: once, in
# the normal build and not again under the sanitizers.
if(NOT PALACE_SANITIZE)
  add_test(NAME debian_package_builds_lintian_clean
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/debian_package_test.sh ${CMAKE_SOURCE_DIR})
  set_tests_properties(debian_package_builds_lintian_clean PROPERTIES TIMEOUT 900 SKIP_RETURN_CODE 77
    # The longest test: started first, so that the others fill the time beside it.
    COST 1000)
endif()
