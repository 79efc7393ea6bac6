# SPDX-FileCopyrightText: 2026 The Palace Rivers developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The install into a DESTDIR, the installed binaries and the desktop files
# (tests/binaries/install_test.sh), found where GNUInstallDirs puts them.
add_test(NAME install_into_destdir
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/install_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR}
          ${PALACE_APP_ID} ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_DATADIR} ${CMAKE_INSTALL_MANDIR}
          ${PALACE_DATA_DIR} $<BOOL:${PALACE_INSTALL_HEADLESS}>)
set_tests_properties(install_into_destdir PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77)
