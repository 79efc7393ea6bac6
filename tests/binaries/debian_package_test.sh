#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Palace Rivers developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The Debian package: the source tree with packaging/debian as its debian/
# folder builds with `dpkg-buildpackage -b` (nocheck: the suite that runs this
# test is the check), lintian finds nothing to say about it, and the .deb
# holds the game in the games layout without the headless host.
# Usage: debian_package_test.sh SOURCE_DIR
# Exits 77 (skipped) when the packaging tools are missing.
set -u

source=$(realpath "${1:?usage: debian_package_test.sh SOURCE_DIR}")
for tool in dpkg-buildpackage dh lintian fakeroot; do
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

# The tree as it stands (no build folders), with the recipe in its place.
tree="$work/palace-rivers-1.0"
mkdir "$tree"
tar -C "$source" --exclude='./build*' --exclude=./.git --exclude=./debian -cf - . | tar -C "$tree" -xf -
cp -r "$tree/packaging/debian" "$tree/debian"

# noopt: the compiler's optimisation changes nothing this test looks at but
# its time (lintian tells the fortified functions it then misses as
# information, not as a warning); nor does the unity build (the sanitized
# build compiles every file on its own), which halves it again.
(cd "$tree" && DEB_BUILD_OPTIONS="nocheck noopt parallel=$(nproc)" PALACE_UNITY_BUILD=ON \
  dpkg-buildpackage -b -us -uc -Pnocheck) >"$work/build.log" 2>&1 ||
  fail "dpkg-buildpackage: $(tail -n 40 "$work/build.log")"
changes=$(ls "$work"/palace-rivers_*_*.changes)
deb=$(ls "$work"/palace-rivers_*_*.deb)
echo "built: $(basename "$deb")"

lintian --fail-on error,warning --display-info --info "$changes" >"$work/lintian" 2>&1
status=$?
echo "--- lintian $(basename "$changes") (status $status):"
cat "$work/lintian"
[ "$status" -eq 0 ] || fail "lintian failed"
grep -E '^[EW]: ' "$work/lintian" && fail "lintian has errors or warnings"

dpkg-deb -c "$deb" | awk '{print $6}' >"$work/files"
echo "--- installed from $(basename "$deb"):"
cat "$work/files"
for file in ./usr/games/palace-rivers ./usr/share/games/palace-rivers/king1.PCE \
  ./usr/share/applications/org.palacerivers.PalaceRivers.desktop \
  ./usr/share/metainfo/org.palacerivers.PalaceRivers.metainfo.xml \
  ./usr/share/man/man6/palace-rivers.6.gz ./usr/share/doc/palace-rivers/copyright; do
  grep -qxF "$file" "$work/files" || fail "not in the package: $file"
done
! grep -q headless "$work/files" || fail "the headless host is in the package"
# The manual page names the games layout's folder.
dpkg-deb -x "$deb" "$work/root"
zcat "$work/root/usr/share/man/man6/palace-rivers.6.gz" | grep -q '/usr/share/games/palace-rivers/' ||
  fail "the manual page does not name /usr/share/games/palace-rivers"
"$work/root/usr/games/palace-rivers" --version | grep -q '^palace-rivers [0-9]' ||
  fail "the packaged binary does not run"
echo "PASS: built, lintian clean, games layout"
