#!/usr/bin/env bash
# What a user's own account gets, each step run as the README gives it, with HOME a fresh
# temporary folder: the start command's install step puts the program where no rebuild or clean
# reaches, says where once, and never replaces the user's TALVENKO.INI; the menu command makes
# the folders a fresh account lacks and puts in a desktop entry and an AppStream metainfo that
# their validators take, and icons at every size they name; the Wine font command gives a
# prefix the title bar's Marlett and the windows' substitutes.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

tools/install-deps.sh test >/dev/null
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(($(nproc) < 8 ? $(nproc) : 8))" --target velmora vsm_linux_icons \
  >/dev/null

work=$(mktemp -d /tmp/vsm-user.XXXXXX)
old_settings=$src/build/dev/src/qt/TALVENKO.INI
kept=
if [ -e "$old_settings" ]; then
  kept=$work/kept.ini
  cp -p "$old_settings" "$kept"
fi
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -f "$old_settings"
  [ -n "$kept" ] && cp -p "$kept" "$old_settings"
  rm -rf "$work"
}
trap cleanup EXIT
rm -f "$old_settings"

home=$work/home
mkdir -p "$home"
export HOME=$home
unset XDG_DATA_HOME
place=$home/.local/share/velmora

echo "--- the start command's install step"
out=$(tools/install-user.sh build/dev 2>"$work/said") || fail "the install step failed: $(cat "$work/said")"
[ "$out" = "$place" ] || fail "the folder is '$out', not $place"
[ -x "$place/velmora" ] && [ -f "$place/TRESKALO.TXT" ] || fail "no program and help file in $place"
[ "$(grep -c "$place" "$work/said")" -eq 1 ] && [ "$(wc -l <"$work/said")" -eq 1 ] ||
  fail "the place is not said once: $(cat "$work/said")"
grep -qF '~/.local/share/velmora' README.md || fail "the README does not say where the program lives"

# The installed program starts in its place and writes its settings file there at once.
# Started in this shell, not in a backgrounded list, so that $! is the program and is ended.
if [ -x "$place/velmora" ]; then
  QT_QPA_PLATFORM=offscreen "$place/velmora" >/dev/null 2>&1 &
  pid=$!
fi
for _ in $(seq 600); do
  [ -s "$place/TALVENKO.INI" ] && break
  sleep 0.1
done
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=
[ -s "$place/TALVENKO.INI" ] || fail "the installed program wrote no TALVENKO.INI in $place"
[ -e "$src/build/dev/src/qt/TALVENKO.INI" ] && fail "the installed program wrote into the build folder"

# The user's settings outlive a reinstall, even with settings left in the build folder.
printf 'SCRIPTNAME = mine\r\n' >"$place/TALVENKO.INI"
printf 'SCRIPTNAME = build\r\n' >"$old_settings"
cp -p "$place/TALVENKO.INI" "$work/before.ini"
tools/install-user.sh build/dev >/dev/null 2>&1 || fail "a reinstall failed"
cmp -s "$work/before.ini" "$place/TALVENKO.INI" || fail "a reinstall changed TALVENKO.INI"
# A settings file in another letter case is the user's too.
rm "$place/TALVENKO.INI"
printf 'SCRIPTNAME = lower\r\n' >"$place/talvenko.ini"
tools/install-user.sh build/dev >/dev/null 2>&1 || fail "a reinstall failed"
[ ! -e "$place/TALVENKO.INI" ] || fail "settings copied beside the user's talvenko.ini"
rm "$place/talvenko.ini"
# Settings that the build folder's program wrote are taken along once, owner-only as they were.
chmod 600 "$old_settings"
tools/install-user.sh build/dev >/dev/null 2>&1 || fail "a reinstall failed"
cmp -s "$old_settings" "$place/TALVENKO.INI" || fail "the build folder's settings were not taken along"
[ "$(stat -c %a "$place/TALVENKO.INI")" = 600 ] || fail "the settings taken along lost their mode"
rm -f "$old_settings"

echo "--- the menu command on a fresh account"
[ ! -e "$home/.local/share/applications" ] || fail "the test's account is not fresh"
sh "$place/install-menu.sh" >/dev/null || fail "install-menu.sh failed"
entry=$home/.local/share/applications/jp.velmora.ScriptMaker.desktop
if [ -f "$entry" ]; then
  desktop-file-validate "$entry" || fail "desktop-file-validate refuses $entry"
  grep -qxF "Exec=\"$place/velmora\"" "$entry" || fail "the entry does not start $place/velmora"
  grep -q '^Name\[ja\]=' "$entry" && grep -q '^Comment\[ja\]=' "$entry" ||
    fail "the entry has no Japanese name or comment"
else
  fail "no desktop entry at $entry"
fi
desktop-file-validate resources/jp.velmora.ScriptMaker.desktop ||
  fail "desktop-file-validate refuses the entry as shipped"
meta=$home/.local/share/metainfo/jp.velmora.ScriptMaker.metainfo.xml
if [ -f "$meta" ]; then
  appstreamcli validate --no-net "$meta" || fail "appstreamcli refuses $meta"
  grep -q '<name xml:lang="ja">' "$meta" && grep -q '<summary xml:lang="ja">' "$meta" ||
    fail "the metainfo has no Japanese name or summary"
else
  fail "no metainfo at $meta"
fi
icons=$home/.local/share/icons/hicolor
for size in 16 24 32 48 64 128 256; do
  icon=$icons/${size}x$size/apps/jp.velmora.ScriptMaker.png
  [ "$(identify -format '%wx%h' "$icon" 2>/dev/null)" = "${size}x$size" ] ||
    fail "no ${size}x$size icon at $icon"
done
# The 32 pixel one is the program's own icon, the others drawn from the same map.
cmp -s "$icons/32x32/apps/jp.velmora.ScriptMaker.png" resources/velmora.png ||
  fail "the 32x32 icon is not the program's icon"
svg=$icons/scalable/apps/jp.velmora.ScriptMaker.svg
python3 - "$svg" <<'PY' || fail "no scalable icon of the 32 pixel map at $svg"
import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
rects = root.findall("{http://www.w3.org/2000/svg}rect")
assert root.get("viewBox") == "0 0 32 32", root.get("viewBox")
assert sum(int(r.get("width")) for r in rects) == 32 * 32, len(rects)
PY
sh "$place/install-menu.sh" --remove || fail "install-menu.sh --remove failed"
[ -z "$(find "$home/.local/share/applications" "$icons" "$home/.local/share/metainfo" \
  -name 'jp.velmora.ScriptMaker*' 2>/dev/null)" ] || fail "--remove left files behind"

echo "--- the Wine font command"
if command -v wine >/dev/null; then
  export WINEPREFIX=$work/wine WINEDEBUG=-all
  bash tools/wine-fonts.sh >/dev/null || fail "tools/wine-fonts.sh failed"
  [ -e "$WINEPREFIX/drive_c/windows/Fonts/marlett.ttf" ] || fail "the prefix has no Marlett"
  wine reg query 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
    /v Terminal 2>/dev/null | grep -q IPAGothic || fail "Terminal is not substituted"
  wineserver -k || true
else
  echo "SKIP: wine is not installed"
fi

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "all passed"
