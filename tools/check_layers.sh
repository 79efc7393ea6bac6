#!/bin/bash

# SPDX-FileCopyrightText: 2026 The Palace Rivers developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Checks the include graph of the source tree against its layers: a file may
# include headers of its own folder and of the folders below it, never above.
#
#   host     sdl/ headless/: the program entry (frame/), the pc API and itself
#   frame    start-up and shutdown around the main loop
#   play     the commands: main loop, menu, help, take-back, the S/L dialog
#   link     the serial link: kit, protocol, chat, carrier loss
#   display  the screen: board, pieces, banner, message area
#   mouse    the mouse module
#   state    the main loop's shared state (PlayState)
#   rules    board model, legality, move history, file format
#   trap     the error trap, the beep and the line end
#   pc       the virtual PC, which includes nothing of the game
#
# Usage: check_layers.sh SOURCE_FOLDER. Prints each include that points up a
# layer and exits 1 when there is one.
set -euo pipefail

source_folder=${1:?usage: check_layers.sh SOURCE_FOLDER}
layers=(pc trap rules state mouse display link play frame host)  # bottom to top

declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done

allowed() {  # includer's folder, included header's folder
  local own=$1 layer=$2
  if [[ $own == host ]]; then
    [[ $layer == host || $layer == frame || $layer == pc ]]
  else
    ((${rank[$layer]} <= ${rank[$own]}))
  fi
}

status=0
while IFS= read -r file; do
  relative=${file#"$source_folder"/}
  own=${relative%%/*}
  [[ -n ${rank[$own]+set} ]] || continue
  while IFS= read -r included; do
    layer=${included%%/*}
    [[ -n ${rank[$layer]+set} ]] || continue
    if ! allowed "$own" "$layer"; then
      echo "$relative includes $included: $layer is not below $own"
      status=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find "$source_folder" -name '*.cpp' -o -name '*.h')
exit $status
