#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Palace Rivers developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The install: into a DESTDIR, the installed headless binary run from another
# folder finds its piece pictures and, with PALACE_GAMES=data, saves its games
# in the data folder; both binaries answer --help and --version and refuse
# what they do not take; the desktop entry, the metainfo and the manual page
# pass their validators; the manifest's uninstall leaves nothing behind.
# The folders are GNUInstallDirs' (bin or games, share, share/man) and the
# pictures' folder, relative to the prefix; HEADLESS is 1 when the headless
# binary is installed (PALACE_INSTALL_HEADLESS), which the runs need.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR APP_ID BINDIR DATADIR MANDIR PICTURES_DIR HEADLESS
# Exits 77 (skipped) when a validator is missing or the headless binary is not installed.
set -u

build=$(realpath "${1:?usage: install_test.sh BUILD_DIR SOURCE_DIR APP_ID BINDIR DATADIR MANDIR PICTURES_DIR HEADLESS}")
source=$(realpath "${2:?}")
app_id=${3:?}
bindir=${4:?}
datadir=${5:?}
mandir=${6:?}
picturedir=${7:?}
with_headless=${8:?}

for tool in desktop-file-validate appstreamcli man; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
dest="$work/dest"
usr="$dest/usr"

# A component of its own: its manifest does not replace the one a real
# `make install` keeps in the build folder.
DESTDIR="$dest" cmake --install "$build" --prefix /usr --component game >"$work/install.log" 2>&1 ||
  fail "cmake --install: $(cat "$work/install.log")"
manifest="$build/install_manifest_game.txt"

for file in "$bindir/palace-rivers" \
  "$datadir/applications/$app_id.desktop" "$datadir/metainfo/$app_id.metainfo.xml" \
  "$mandir/man6/palace-rivers.6"; do
  [ -f "$usr/$file" ] || fail "not installed: $file"
done
for file in "$bindir/palace-rivers-headless" "$mandir/man6/palace-rivers-headless.6"; do
  if [ "$with_headless" = 1 ]; then
    [ -f "$usr/$file" ] || fail "not installed with PALACE_INSTALL_HEADLESS: $file"
  else
    [ ! -e "$usr/$file" ] || fail "installed without PALACE_INSTALL_HEADLESS: $file"
  fi
done
for size in 32 48 64 128 256; do
  icon="$usr/$datadir/icons/hicolor/${size}x${size}/apps/$app_id.png"
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
  [ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "icon $size is no PNG"
done
pictures=$(ls "$usr/$picturedir/"*.PCE 2>/dev/null | wc -l)
[ "$pictures" -eq 14 ] || fail "$pictures piece pictures in $picturedir, 14 expected"
! ls "$usr/$bindir/"*.PCE >/dev/null 2>&1 || fail "piece pictures installed into $bindir/"
echo "installed: the game, 14 pictures, entry, metainfo, manual page, 5 icons"

# The manual page names the folders of the prefix given at install time.
grep -q "/usr/$picturedir/" "$usr/$mandir/man6/palace-rivers.6" ||
  fail "the manual page does not name /usr/$picturedir: $(grep PCE "$usr/$mandir/man6/palace-rivers.6")"
! grep -q "/usr/local" "$usr/$mandir/man6/palace-rivers.6" || fail "the manual page names /usr/local"
if [ "$with_headless" != 1 ]; then
  echo "SKIP: the runs need the headless binary (PALACE_INSTALL_HEADLESS=ON)"
  exit 77
fi

# Run from a folder of its own, away from the build tree: a game is saved
# (S, a name, Enter) and the program quits. Status 1 would be a missing picture.
# No settings file of the machine's user is read: XDG_CONFIG_HOME is the test's.
headless="$usr/$bindir/palace-rivers-headless"
printf 'key s\ntype TRIAL\nkey Enter\nkey q\nkey y\n' >"$work/save.script"
export XDG_CONFIG_HOME="$work/config"
run_saving() {
  (cd "$work/elsewhere" && "$@" "$headless" "$work/save.script") 2>"$work/stderr"
}
mkdir "$work/elsewhere"
run_saving env -u PALACE_GAMES || fail "from another folder: status $? ($(cat "$work/stderr"))"
[ -f "$work/elsewhere/TRIAL" ] || fail "without PALACE_GAMES the game was not saved in the current folder"
rm "$work/elsewhere/TRIAL"
echo "run from another folder: pictures found, game saved in the current folder"

# Table: the settings given (environment, settings file, options) | where the saved game must land.
mkdir -p "$work/config/palace-rivers"
while IFS='|' read -r environment file options expected; do
  printf '%b' "$file" >"$work/config/palace-rivers/palace-rivers.conf"
  # shellcheck disable=SC2086
  (cd "$work/elsewhere" && env $environment "$headless" $options "$work/save.script") 2>"$work/stderr" ||
    fail "with $environment / $file / $options: status $? ($(cat "$work/stderr"))"
  [ -f "$work/$expected/TRIAL" ] || fail "with $environment / $file / $options the game is not in $expected"
  [ "$expected" = elsewhere ] || [ ! -e "$work/elsewhere/TRIAL" ] ||
    fail "with $environment / $file / $options the game landed in the current folder"
  rm -f "$work/$expected/TRIAL"
done <<TABLE
PALACE_GAMES=data XDG_DATA_HOME=$work/xdg|||xdg/palace-rivers
-u XDG_DATA_HOME PALACE_GAMES=data HOME=$work/home|||home/.local/share/palace-rivers
PALACE_GAMES=data XDG_DATA_HOME=relative HOME=$work/home2|||home2/.local/share/palace-rivers
PALACE_GAMES=$work/named||--games=$work/elsewhere|elsewhere
-u PALACE_GAMES|[files]\\ngames = $work/from-file\\n||from-file
PALACE_GAMES=$work/from-variable|[files]\\ngames = $work/from-file\\n||from-variable
PALACE_GAMES=here|[files]\\ngames = $work/from-file\\n|--games $work/from-option|from-option
TABLE
rm -f "$work/config/palace-rivers/palace-rivers.conf"
echo "games: the data folder, a folder named by option, variable or settings file, in that order"

printf '[files]\ngames = data\n[serial]\ncom9 = none\n' >"$work/config/palace-rivers/palace-rivers.conf"
run_saving env
status=$?
[ "$status" -eq 2 ] || fail "a settings file naming com9: status $status"
grep -q "$work/config/palace-rivers/palace-rivers.conf:4: \"com9\" is no setting" "$work/stderr" ||
  fail "a settings file naming com9: $(cat "$work/stderr")"
rm "$work/config/palace-rivers/palace-rivers.conf"

# Arguments, for both binaries: what is asked, the status, a text the output must hold.
for binary in palace-rivers palace-rivers-headless; do
  while read -r arguments status stream text; do
    # shellcheck disable=SC2086
    "$usr/$bindir/$binary" $arguments >"$work/out" 2>"$work/err"
    got=$?
    [ "$got" -eq "$status" ] || fail "$binary $arguments: status $got, expected $status"
    grep -q -- "$text" "$work/$stream" || fail "$binary $arguments: no \"$text\" in: $(cat "$work/$stream")"
  done <<TABLE
--help 0 out PALACE_GAMES
--help 0 out XDG_DATA_HOME
--help 0 out usage: $binary
-h 0 out --write-config
--version 0 out $binary [0-9]
-V 0 out $binary [0-9]
--bogus 2 err usage: $binary
--scale=0 2 err --scale="0" is not valid
TABLE
done
"$usr/$bindir/palace-rivers" extra >/dev/null 2>"$work/err"
[ $? -eq 2 ] || fail "palace-rivers took an operand"
echo "arguments: --help, --version, usage line and status 2"

desktop-file-validate "$usr/$datadir/applications/$app_id.desktop" >"$work/out" 2>&1 ||
  fail "desktop entry: $(cat "$work/out")"
[ ! -s "$work/out" ] || fail "desktop entry: $(cat "$work/out")"
appstreamcli validate --no-net "$usr/$datadir/metainfo/$app_id.metainfo.xml" >"$work/out" 2>&1 ||
  fail "metainfo: $(cat "$work/out")"
for page in palace-rivers palace-rivers-headless; do
  (cd "$usr/$mandir" && man --warnings -l "man6/$page.6") >"$work/page" 2>"$work/err" ||
    fail "man $page: $(cat "$work/err")"
  [ ! -s "$work/err" ] || fail "man $page: $(cat "$work/err")"
  grep -q "PALACE_GAMES" "$work/page" || fail "man $page does not describe PALACE_GAMES"
done
echo "validated: desktop entry, metainfo, manual pages"

make -s -C "$source" uninstall MANIFEST="$manifest" DESTDIR="$dest" >"$work/out" 2>&1 || fail "uninstall: $(cat "$work/out")"
left=$(find "$dest" -type f | head -n 3)
[ -z "$left" ] || fail "left after uninstall: $left"
[ ! -d "$usr/$picturedir" ] || fail "$picturedir left after uninstall"
echo "PASS: installed, run from elsewhere, validated and uninstalled"
