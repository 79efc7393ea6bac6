# SPDX-FileCopyrightText: 2026 The Palace Rivers developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The layers of the source tree: no include points up a layer; and the check
# itself refuses a small tree that breaks them.
add_test(NAME source_layers_hold
  COMMAND ${PROJECT_SOURCE_DIR}/tools/check_layers.sh ${PROJECT_SOURCE_DIR}/src)
add_test(NAME layer_check_refuses_an_upward_include
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/binaries/layer_check_test.sh
          ${PROJECT_SOURCE_DIR}/tools/check_layers.sh ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/layers)
