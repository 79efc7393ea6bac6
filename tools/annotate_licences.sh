#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Palace Rivers developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Gives every file of the repository that says nothing of its licence its
# copyright and licence lines (in a header comment, or in a FILE.license
# beside a file whose bytes are read as they are), then checks the whole tree
# with `reuse lint`. Rerun it after adding files, and after a merge: a file
# that already has its lines is left alone (this script has its own, so that
# it is not rewritten while it runs).
# Usage: tools/annotate_licences.sh
set -euo pipefail
cd "$(dirname "$0")/.."

command -v reuse >/dev/null || { echo "reuse is not installed (Debian package reuse)"; exit 1; }

authors="The Palace Rivers developers"
year=2026
# annotate OPTION... -- FILE...: nothing to do when no file is given.
annotate() {
  local options=()
  while [ "$#" -gt 0 ] && [ "$1" != -- ]; do options+=("$1"); shift; done
  shift
  [ "$#" -gt 0 ] || return 0
  reuse annotate --copyright "$authors" --year "$year" --skip-existing "${options[@]}" "$@" >/dev/null
}

# The files git knows or would add, less the licence texts themselves.
mapfile -t files < <(git ls-files --cached --others --exclude-standard |
  grep -v -e '^LICENSES/' -e '^LICENSE$' -e '\.license$' | while read -r f; do [ -f "$f" ] && echo "$f"; done)

beside=() maps=() hash=() auto=()
for file in "${files[@]}"; do
  case "$file" in
    # Drawn from the glyphs of Noto Serif CJK (assets/pieces/README.md).
    assets/pieces/*.txt) maps+=("$file") ;;
    # Read byte for byte: fixtures, seeds, positions, pictures, and the
    # Debian files that take no comment.
    tests/fixtures/* | tests/fuzz/*_seeds/* | tests/fuzz/*.dict | tests/rules/positions/* | \
      *.png | *.sgf | packaging/debian/changelog | packaging/debian/source/format)
      beside+=("$file") ;;
    # Files with # comments that reuse does not know by their name.
    *.desktop | *.clang-format | .gitignore | *.lintian-overrides | *.supp | .ci/run | \
      packaging/debian/control | packaging/debian/rules)
      hash+=("$file") ;;
    *) auto+=("$file") ;;
  esac
done

annotate --license GPL-3.0-or-later --force-dot-license -- "${beside[@]}"
annotate --license GPL-3.0-or-later --style python -- "${hash[@]}"
annotate --license GPL-3.0-or-later --skip-unrecognised -- "${auto[@]}"
# The maps carry the font's copyright beside the project's, each with its own
# years. (The tags are spelt through $spdx, so that reuse does not read them
# as this script's own.)
spdx=SPDX
for map in "${maps[@]}"; do
  [ -e "$map.license" ] || printf '%s\n' \
    "$spdx-FileCopyrightText: 2017-2022 Adobe (the glyphs of Noto Serif CJK)" \
    "$spdx-FileCopyrightText: $year $authors" "" "$spdx-License-Identifier: OFL-1.1" >"$map.license"
done

# What reuse did not recognise gets a .license file beside it.
mapfile -t left < <(reuse lint 2>/dev/null | awk '
  /^The following files have no/ { listing = 1; next }
  /^$/ { listing = 0 }
  listing && /^\* / { print substr($0, 3) }' | sort -u)
annotate --license GPL-3.0-or-later --force-dot-license -- "${left[@]}"

reuse lint
