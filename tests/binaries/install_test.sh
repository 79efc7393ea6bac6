#!/usr/bin/env bash
# The install: into a DESTDIR, the installed headless binary run from another
# folder finds its piece pictures and, with PALACE_GAMES=data, saves its games
# in the data folder; both binaries answer --help and --version and refuse
# what they do not take; the desktop entry, the metainfo and the manual page
# pass their validators; the manifest's uninstall leaves nothing behind.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR APP_ID
# Exits 77 (skipped) when a validator is missing.
set -u

build=$(realpath "${1:?usage: install_test.sh BUILD_DIR SOURCE_DIR APP_ID}")
source=$(realpath "${2:?}")
app_id=${3:?}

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

for file in bin/palace-rivers bin/palace-rivers-headless \
  "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml" \
  share/man/man6/palace-rivers.6 share/man/man6/palace-rivers-headless.6; do
  [ -f "$usr/$file" ] || fail "not installed: $file"
done
for size in 32 48 64 128 256; do
  icon="$usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
  [ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "icon $size is no PNG"
done
pictures=$(ls "$usr/share/palace-rivers/"*.PCE 2>/dev/null | wc -l)
[ "$pictures" -eq 14 ] || fail "$pictures piece pictures in share/palace-rivers, 14 expected"
! ls "$usr/bin/"*.PCE >/dev/null 2>&1 || fail "piece pictures installed into bin/"
echo "installed: binaries, 14 pictures, entry, metainfo, manual page, 5 icons"

# Run from a folder of its own, away from the build tree: a game is saved
# (S, a name, Enter) and the program quits. Status 1 would be a missing picture.
headless="$usr/bin/palace-rivers-headless"
printf 'key s\ntype TRIAL\nkey Enter\nkey q\nkey y\n' >"$work/save.script"
run_saving() {
  (cd "$work/elsewhere" && "$@" "$headless" "$work/save.script") 2>"$work/stderr"
}
mkdir "$work/elsewhere"
run_saving env -u PALACE_GAMES || fail "from another folder: status $? ($(cat "$work/stderr"))"
[ -f "$work/elsewhere/TRIAL" ] || fail "without PALACE_GAMES the game was not saved in the current folder"
rm "$work/elsewhere/TRIAL"
echo "run from another folder: pictures found, game saved in the current folder"

# Table: the environment given | where the saved game must land.
while IFS='|' read -r environment expected; do
  run_saving env $environment || fail "with $environment: status $? ($(cat "$work/stderr"))"
  [ -f "$work/$expected/TRIAL" ] || fail "with $environment the game is not in $expected"
  [ ! -e "$work/elsewhere/TRIAL" ] || fail "with $environment the game landed in the current folder"
done <<TABLE
PALACE_GAMES=data XDG_DATA_HOME=$work/xdg|xdg/palace-rivers
-u XDG_DATA_HOME PALACE_GAMES=data HOME=$work/home|home/.local/share/palace-rivers
PALACE_GAMES=data XDG_DATA_HOME=relative HOME=$work/home2|home2/.local/share/palace-rivers
TABLE
echo "PALACE_GAMES=data: games in the data folder, made when missing"

run_saving env PALACE_GAMES=elsewhere
status=$?
[ "$status" -eq 2 ] || fail "PALACE_GAMES=elsewhere: status $status"
grep -q "PALACE_GAMES=elsewhere" "$work/stderr" || fail "PALACE_GAMES=elsewhere: $(cat "$work/stderr")"

# Arguments, for both binaries: what is asked, the status, a text the output must hold.
for binary in palace-rivers palace-rivers-headless; do
  while read -r arguments status stream text; do
    # shellcheck disable=SC2086
    "$usr/bin/$binary" $arguments >"$work/out" 2>"$work/err"
    got=$?
    [ "$got" -eq "$status" ] || fail "$binary $arguments: status $got, expected $status"
    grep -q -- "$text" "$work/$stream" || fail "$binary $arguments: no \"$text\" in: $(cat "$work/$stream")"
  done <<TABLE
--help 0 out PALACE_GAMES
--help 0 out XDG_DATA_HOME
--help 0 out usage: $binary
--version 0 out $binary [0-9]
--bogus 2 err usage: $binary
-h 2 err usage: $binary
TABLE
done
"$usr/bin/palace-rivers" extra >/dev/null 2>"$work/err"
[ $? -eq 2 ] || fail "palace-rivers took an operand"
echo "arguments: --help, --version, usage line and status 2"

desktop-file-validate "$usr/share/applications/$app_id.desktop" >"$work/out" 2>&1 ||
  fail "desktop entry: $(cat "$work/out")"
[ ! -s "$work/out" ] || fail "desktop entry: $(cat "$work/out")"
appstreamcli validate --no-net "$usr/share/metainfo/$app_id.metainfo.xml" >"$work/out" 2>&1 ||
  fail "metainfo: $(cat "$work/out")"
for page in palace-rivers palace-rivers-headless; do
  (cd "$usr/share/man" && man --warnings -l "man6/$page.6") >"$work/page" 2>"$work/err" ||
    fail "man $page: $(cat "$work/err")"
  [ ! -s "$work/err" ] || fail "man $page: $(cat "$work/err")"
  grep -q "PALACE_GAMES" "$work/page" || fail "man $page does not describe PALACE_GAMES"
done
echo "validated: desktop entry, metainfo, manual pages"

make -s -C "$source" uninstall MANIFEST="$manifest" DESTDIR="$dest" >"$work/out" 2>&1 || fail "uninstall: $(cat "$work/out")"
left=$(find "$dest" -type f | head -n 3)
[ -z "$left" ] || fail "left after uninstall: $left"
[ ! -d "$usr/share/palace-rivers" ] || fail "share/palace-rivers left after uninstall"
echo "PASS: installed, run from elsewhere, validated and uninstalled"
