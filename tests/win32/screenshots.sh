#!/usr/bin/env bash
# Pictures of the native windows under Wine on a virtual display, for a look at the layout: the
# main window, the help window and a message box at 96 and 144 DPI, with Wine's own visual style
# ("Light", name-DPI.png) and without one (name-DPI-classic.png).
#   bash tests/win32/screenshots.sh [OUTDIR]     (default build/windows-cross/screenshots)
# Needs the windows-cross build, Xvfb, ImageMagick's import, the IPA fonts and fonts-wine. The
# fonts are those of tests/win32/wine_fonts.sh.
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
# One prefix and one persistent server for both DPIs: a run that starts just as the server of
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
for run in 96 144 96-classic 144-classic; do
  dpi=${run%-classic}
  # Each process reads the DPI and the style when it starts.
  reg 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi"
  if [ "$run" = "$dpi" ]; then reg "$theme" /v ThemeActive /d 1; else reg "$theme" /v ThemeActive /d 0; fi
  printf 'NIFTERM = C:\\NIFT\\\r\nNEWSDATA03 =  2\r\n' >"$prog/TALVENKO.INI"

  cd "$work"
  rm -f ./*.ready ./*.go
  wine "$bin/tests/win32/drive.exe" 'C:\SHOT\velmora.exe' sync=main alt=H sync=help \
    key=RETURN alt=G sync=message message=スクリプトは正常に作成されました alt=X exit \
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
