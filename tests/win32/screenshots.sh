#!/usr/bin/env bash
# Pictures of the native windows under Wine on a virtual display, for a look at the layout: the
# main window, the help window and a message box at 96 and 144 DPI, as a Japanese desktop shows
# them (Wine's Japanese locale, code page 932), with Wine's own visual style ("Light",
# name-DPI.png) and without one (name-DPI-classic.png); and once more, styled, under a locale
# that is not Japanese (C.UTF-8, code page 1252: name-DPI-cp1252.png). The fonts are those of
# tests/win32/wine_fonts.sh under both locales.
#   bash tests/win32/screenshots.sh [OUTDIR]     (default build/windows-cross/screenshots)
# Needs the windows-cross build, Xvfb, ImageMagick's import, the IPA fonts, fonts-wine and the
# locale ja_JP.UTF-8.
set -euo pipefail
cd "$(dirname "$0")/../.."
src=$PWD
bin=$src/build/windows-cross
out=$(realpath -m "${1:-$bin/screenshots}")
mkdir -p "$out"
[ -x "$bin/src/win32/velmora.exe" ] || cmake --build --preset windows-cross -j "$(nproc)"
export LC_ALL=C.UTF-8 WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

work=$(mktemp -d "${TMPDIR:-/tmp}/vsm-shots.XXXXXX")
# A display of its own: another run of this script may hold :97.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
display=:$(head -n1 "$work/display")
cleanup() {
  [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY=$display
sleep 1

. tests/win32/wine_fonts.sh
reg() { wine reg add "$@" /f >/dev/null 2>&1; }
# One prefix and one persistent server for every run: a run that starts just as the server of
# the one before it exits fails with "wine client error:0: recvmsg: Connection reset by peer".
export WINEPREFIX=$work/prefix
wineboot -i >/dev/null 2>&1
wineserver -w  # wineboot's own server, not persistent, ends
# Wine draws the frames itself, so the pictures show them. Set, with the fonts, before the
# persistent server's desktop starts.
reg 'HKCU\Software\Wine\X11 Driver' /v Managed /d N
vsm_wine_fonts
wineserver -w
# No wine run below writes into a pipe: the services and the desktop that the first runs start
# keep those runs' output open while the server lives.
wineserver -p

prog=$WINEPREFIX/drive_c/SHOT
mkdir -p "$prog" "$WINEPREFIX/drive_c/NIFT"
: >"$WINEPREFIX/drive_c/NIFT/nifterm.exe"
cp "$bin/src/win32/velmora.exe" "$bin/src/win32/TRESKALO.TXT" "$prog/"
theme='HKCU\Software\Microsoft\Windows\CurrentVersion\ThemeManager'
for run in 96 144 96-classic 144-classic 96-cp1252 144-cp1252; do
  dpi=${run%%-*}
  case $run in
    *-cp1252) locale=C.UTF-8 code_page=1252 ;;
    *) locale=ja_JP.UTF-8 code_page=932 ;;
  esac
  LANG=$locale LC_ALL=$locale wine "$bin/tests/win32/locale_probe.exe" >"$work/locale.out" 2>&1
  if ! tr -d '\r' <"$work/locale.out" | grep -qx "acp=$code_page"; then
    echo "the $run pictures need code page $code_page under $locale; Wine said:" >&2
    cat "$work/locale.out" >&2
    exit 1
  fi
  # Each process reads the DPI, the style and its locale when it starts.
  reg 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi"
  styled=1
  [ "$run" != "$dpi-classic" ] || styled=0
  reg "$theme" /v ThemeActive /d "$styled"
  printf 'NIFTERM = C:\\NIFT\\\r\nNEWSDATA03 =  2\r\n' >"$prog/TALVENKO.INI"

  cd "$work"
  rm -f ./*.ready ./*.go
  LANG=$locale LC_ALL=$locale wine "$bin/tests/win32/drive.exe" 'C:\SHOT\velmora.exe' \
    sync=main alt=H sync=help key=RETURN alt=G sync=message \
    message=スクリプトは正常に作成されました alt=X exit \
    >"$work/drive-$run.out" 2>&1 &
  driver=$!
  for name in main help message; do
    for _ in $(seq 300); do [ -e "$name.ready" ] && break; sleep 0.1; done
    sleep 1
    import -display "$display" -window root "$out/$name-$run.png"
    touch "$name.go"
  done
  wait "$driver" || { cat "$work/drive-$run.out"; exit 1; }
  cd "$src"
done
ls -1 "$out"
