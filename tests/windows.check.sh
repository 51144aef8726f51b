#!/usr/bin/env bash
# The Windows build under Wine: the core's tests, the Windows-only tests, the native windows at
# 96 and 144 DPI, velmora.exe worked by keyboard alone, and scriptgen runs that only the Windows
# API can answer (a drive's root, CP932 names whose second byte is 0x5C, a file held open by
# another process), each script compared byte for byte with the Linux one.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
jobs=$(nproc)
export LC_ALL=C.UTF-8  # Wine takes the Unix side's names and arguments as UTF-8

have_tools() {
  command -v x86_64-w64-mingw32-g++-posix >/dev/null && command -v wine >/dev/null &&
    [ -f /usr/src/googletest/CMakeLists.txt ]
}
# What the runs below take for granted besides: the IPA fonts of the prefix's set-up, and the
# locale of a Japanese desktop.
have_rest() {
  local face
  for face in IPAGothic IPAPGothic IPAMincho; do fc-list "$face" | grep -q . || return 1; done
  [ -f /usr/share/wine/fonts/marlett.ttf ] && locale -a 2>/dev/null | grep -qix 'ja_JP.utf-\?8'
}
{ have_tools && have_rest; } || tools/install-deps.sh test || true
if ! have_tools; then
  echo "SKIP: MinGW-w64 (posix), Wine or the GoogleTest sources could not be installed"
  exit 0
fi

echo "--- building the windows-cross preset and a Linux scriptgen"
cmake --preset windows-cross >/dev/null
cmake --build --preset windows-cross -j "$jobs"
cmake -S . -B build/win-helper-linux -DCMAKE_BUILD_TYPE=Release -DVSM_WITH_QT=OFF \
  -DVSM_WITH_TESTS=OFF -DVSM_WITH_BENCH=OFF >/dev/null
cmake --build build/win-helper-linux -j "$jobs" --target scriptgen
bin=$src/build/windows-cross
scriptgen_exe=$bin/tools/scriptgen.exe
linux_scriptgen=$src/build/win-helper-linux/tools/scriptgen

. tests/win32/wine_fonts.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/vsm-wine.XXXXXX")
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
mounted_here=()  # the drives' mounts below, which end before their folders go
cleanup() {
  wineserver -k 2>/dev/null || true
  local m
  for m in "${mounted_here[@]}"; do umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
echo "--- fresh Wine prefix in $WINEPREFIX"
wineboot -i >/dev/null 2>&1
wineserver -w
# Windows without a display: Wine's null graphics driver, chosen before the desktop process
# that the persistent server keeps is started.
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
# A drive R: that Wine declares a CD: only for such a drive does Wine's volume say read-only
# (FILE_READ_ONLY_VOLUME); a plain drive on a read-only mount shows as writable NTFS. Wine takes
# the drives' types as its server starts, from the links that are there then.
rodrive=$work/rodrive
mkdir -p "$rodrive/nif"
: >"$rodrive/nif/nifterm.exe"
ln -s "$rodrive" "$WINEPREFIX/dosdevices/r:"
wine reg add 'HKLM\Software\Wine\Drives' /v 'r:' /d cdrom /f >/dev/null 2>&1
vsm_wine_fonts
wineserver -w
# One persistent server for every run from here on: a run that starts just as the server of the
# one before it times out and exits fails with "wine client error:0: recvmsg: Connection reset
# by peer". (Each wineserver -w above waits for a server that is not persistent.) The services
# and the desktop that the first runs start keep those runs' output open while the server
# lives, so no wine run below writes into a pipe.
wineserver -p
# The server of this prefix: the wineserver process working in the folder named after the
# prefix's device and inode (where that folder lies differs between builds of Wine).
server_pid() {
  local id p
  id=server-$(printf '%x-%x' "$(stat -c %d "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
  for p in /proc/[0-9]*; do
    [[ $(readlink "$p/cwd" 2>/dev/null) == */"$id" &&
      $(readlink "$p/exe" 2>/dev/null) == */wineserver* ]] && echo "${p#/proc/}"
  done
  return 0
}
# wineserver -p may return before the server it started has moved into the prefix's folder (seen
# on a loaded machine): wait for that process itself, bounded only against a server that never
# comes.
server=
for _ in $(seq 600); do
  server=$(server_pid)
  [ -n "$server" ] && break
  sleep 0.05
done
[ -n "$server" ] || { echo "FAIL the persistent wineserver did not start"; exit 1; }
dpi() {  # dpi N: the screen's DPI for the processes started from now on (each reads it at start)
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
}
dpi 96
drive_c=$WINEPREFIX/drive_c

failures=0
check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then
    echo "ok   $what"
  else
    echo "FAIL $what"
    failures=$((failures + 1))
  fi
}
sjis() { iconv -f UTF-8 -t CP932; }
crlf() { sed 's/$/\r/'; }
no_temporaries() { ! ls -A "$@" | grep -q '^\.vsm-'; }
contains() { grep -qF -- "$2" "$1"; }  # contains FILE TEXT
in_locale() { env LANG="$1" LC_ALL="$1" "${@:2}"; }  # in_locale LOCALE COMMAND...
# clean_utf8 FILE: all of it UTF-8, without a replacement character or a "?" standing for one
clean_utf8() { iconv -f UTF-8 -t UTF-16 "$1" >/dev/null && ! grep -qF -e $'\uFFFD' -e '?' "$1"; }
same_bytes() { cmp -- "$1" "$2"; }
without_nifterm_line() { LC_ALL=C grep -av '^NIFTERM = ' "$1"; }
probe() {  # probe WINDOWS_PATH: runs paths_probe.exe there, its lines in $work/probe.out
  wine "$1" >"$work/probe.raw" || true
  tr -d '\r' <"$work/probe.raw" >"$work/probe.out"
}

echo "--- the executable the zip ships"
# What pulls a large part of the C++ library back in (a stream, printf's or the library's
# floating-point conversions, its exceptions and their texts, winpthread, its terminate handler
# with the demangler) shows here first: the limit is the size built for size without exceptions,
# with unused sections dropped, and a few per cent more.
exe=$bin/src/win32/velmora.exe
exe_bytes=$(stat -c %s "$exe")
check "velmora.exe is at most 213 KB ($exe_bytes bytes)" test "$exe_bytes" -le 218112
check "  ... stripped: no symbols, no debugging sections" \
  test "$(x86_64-w64-mingw32-objdump -h -t "$exe" | grep -cE '\.debug|^\[ *[0-9]+\]')" = 0
imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\tDLL Name: //p' | tr 'A-Z' 'a-z' | sort | tr '\n' ' ')
system_dlls="advapi32.dll comctl32.dll comdlg32.dll gdi32.dll imm32.dll kernel32.dll msvcrt.dll ole32.dll oleacc.dll oleaut32.dll shell32.dll user32.dll uxtheme.dll "
only_system_dlls() { for d in $imports; do [[ " $system_dlls" == *" $d "* ]] || return 1; done; }
check "  ... importing system DLLs alone ($imports)" only_system_dlls
(cd "$bin" && cpack -G ZIP >/dev/null 2>&1)
check "  ... and it is the very file in the zip" \
  cmp "$exe" <(cd "$work" && unzip -p "$bin/velmora-1.0-Windows.zip" velmora-1.0-Windows/velmora.exe)

echo "--- the locale and the fonts of the runs"
# A Japanese desktop's runs: Wine takes its locale from each process's environment, so these
# share the prefix and the server (and its desktop) started under C.UTF-8.
locale_probe() {  # locale_probe LOCALE OUT: what locale_probe.exe says under LOCALE, in OUT
  in_locale "$1" wine "$bin/tests/win32/locale_probe.exe" >"$2.raw" 2>&1 || true
  tr -d '\r' <"$2.raw" >"$2"
}
says() {  # says FILE LINE...: FILE holds each LINE whole
  local file=$1 line
  shift
  for line; do
    grep -qxF -- "$line" "$file" ||
      { echo "     no \"$line\" in: $(tr '\n' ' ' <"$file")"; return 1; }
  done
}
# Every face the windows ask for from the IPA fonts; Terminal and System of fixed pitch, as on
# the Qt face.
ipa_faces() {  # ipa_faces PROBE_OUT...
  local out other
  for out; do
    other=$(grep '^face ' "$out" |
      grep -vE '=IPAP?(Gothic|Mincho) Version [0-9.]+ (fixed|proportional)$' || true)
    [ -z "$other" ] || { echo "$other" | sed 's/^/     not an IPA font: /'; return 1; }
    grep -qE '^face Terminal=IPAGothic .* fixed$' "$out" &&
      grep -qE '^face System=IPAGothic .* fixed$' "$out" || return 1
  done
}
locale_probe C.UTF-8 "$work/locale-c.out"
locale_probe ja_JP.UTF-8 "$work/locale-ja.out"
check "under C.UTF-8 a run has code page 1252 and the locale en-US" \
  says "$work/locale-c.out" acp=1252 user_locale=0409
check "under ja_JP.UTF-8, in the same prefix and server, code pages 932 and the locale ja-JP" \
  says "$work/locale-ja.out" acp=932 oemcp=932 user_locale=0411 ui_language=0411
check "  ... and under both, every face of the windows comes from the IPA fonts" \
  ipa_faces "$work/locale-c.out" "$work/locale-ja.out"

echo "--- core tests"
check "core_tests.exe" wine "$bin/tests/core_tests.exe" --gtest_brief=1
check "windows_tests.exe" env VSM_READ_ONLY_FOLDER='R:\nif\' \
  wine "$bin/tests/win32/windows_tests.exe" --gtest_brief=1

echo "--- the native windows"
check "window_tests.exe at 96 DPI" env VSM_EXPECT_DPI=96 \
  wine "$bin/tests/win32/window_tests.exe" --gtest_brief=1
dpi 144
check "window_tests.exe at 144 DPI" env VSM_EXPECT_DPI=144 \
  wine "$bin/tests/win32/window_tests.exe" --gtest_brief=1
dpi 96

echo "--- what velmora.exe loads before its first paint"
# The file dialog's comdlg32 (with shell32 and the print spooler) and the screen readers' oleacc
# (with oleaut32) cost a start milliseconds each under Wine: they load when first used.
mkdir -p "$work/startup"
cp "$bin/bench/win32_startup_probe.exe" "$work/startup/"
startup_dlls() {  # the DLLs the start-up probe's own process loaded, lower case, one a line
  WINEDEBUG=+pid,+loaddll wine "$work/startup/win32_startup_probe.exe" >"$work/startup.trace" 2>&1 ||
    return 1
  tr -d '\r' <"$work/startup.trace" | tr 'A-Z' 'a-z' | sed -n 's/^\([0-9a-f]*\):.*loaded l"\([^"]*\)".*/\1 \2/p' >"$work/startup.loaded"
  local pid
  pid=$(awk '$2 ~ /win32_startup_probe\.exe$/ {print $1; exit}' "$work/startup.loaded")
  [ -n "$pid" ] && awk -v pid="$pid" '$1 == pid {n = split($2, p, /\\/); print p[n]}' "$work/startup.loaded"
}
startup_dlls >"$work/startup.dlls" || echo "     the start-up probe failed"
loads_none_on_first_paint() {
  grep -qx 'user32.dll' "$work/startup.dlls" || return 1  # the trace was read
  ! grep -xE 'comdlg32.dll|shell32.dll|winspool.drv|oleacc.dll|oleaut32.dll' "$work/startup.dlls"
}
check "velmora.exe's start-up to its painted window loads no comdlg32, shell32, oleacc, oleaut32" \
  loads_none_on_first_paint

# A Linux run for the same settings: its script is what every Windows run must write.
linux_script() {  # linux_script SETTINGS_UTF8 NAME -> path of the script written
  local dir=$work/linux-$RANDOM
  mkdir -p "$dir/nifterm"
  : >"$dir/nifterm/nifterm.exe"
  { printf '%s\n' "$1" | crlf; echo "NIFTERM = $dir/nifterm/" | crlf; } | sjis >"$dir/TALVENKO.INI"
  "$linux_scriptgen" "$dir" >&2
  echo "$dir/nifterm/$2"
}

echo "--- the input method, under Wine's X11 driver on a display of its own"
# The null driver gives no window an input context, so these tests skip there.
if command -v Xvfb >/dev/null; then
  x11_display=:$((200 + $$ % 100))
  Xvfb "$x11_display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  x11_server=$!
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${x11_display#:}" ] && break; sleep 0.05; done
  main_prefix=$WINEPREFIX
  export WINEPREFIX=$work/x11-prefix DISPLAY=$x11_display
  wineboot -i >/dev/null 2>&1
  vsm_wine_fonts  # while wineboot's server lives, rather than starting one more
  wineserver -w
  input_method_tests() {
    wine "$bin/tests/win32/window_tests.exe" --gtest_brief=1 \
      --gtest_filter='InputTest.*:*AsciiBoxTest*' >"$work/x11.out" 2>&1
    local rc=$?
    tr -d '\r' <"$work/x11.out" | grep -E 'FAILED|SKIPPED|PASSED' | sed 's/^/     /'
    [ "$rc" -eq 0 ] && ! grep -q SKIPPED "$work/x11.out"
  }
  check "window_tests.exe's input-method tests run and pass, none skipped" input_method_tests
  wineserver -k 2>/dev/null || true
  kill "$x11_server" 2>/dev/null || true
  export WINEPREFIX=$main_prefix
  unset DISPLAY
else
  echo "FAIL Xvfb is missing: tools/install-deps.sh test installs it"
  failures=$((failures + 1))
fi

echo "--- velmora.exe where no window can be made"
# Wine's default graphics drivers and no display: the desktop cannot start, so no window can be
# made. The input-method prefix serves, its own server ended above (made here when it was not).
nowin_dir=$work/nowin
mkdir -p "$nowin_dir"
cp "$bin/src/win32/velmora.exe" "$bin/src/win32/TRESKALO.TXT" "$nowin_dir/"
rc=0
# Bounded: a window made after all would wait for the user (exit code 124).
(export WINEPREFIX=$work/x11-prefix && unset DISPLAY &&
  timeout 120 wine "$nowin_dir/velmora.exe" >"$work/nowin.out" 2>"$work/nowin.err") || rc=$?
WINEPREFIX=$work/x11-prefix wineserver -k 2>/dev/null || true
tr -d '\r' <"$work/nowin.err" | sed 's/^/     /'
check "the run ends with exit code 1 ($rc)" test "$rc" = 1
check "  ... telling on standard error why nothing was written" contains "$work/nowin.err" \
  "ウィンドウを開けないため、何も書き込みませんでした。 理由: システムエラーが発生しました ("
check "  ... and nothing is written there, no TALVENKO.INI" \
  test "$(ls -A "$nowin_dir" | tr '\n' ' ')" = "TRESKALO.TXT velmora.exe "

# Windows paths as the Unix side sees them: C:\A\B\ is $drive_c/A/B/.
unix_of() {
  local p=${1#C:\\}
  echo "$drive_c/${p//\\//}"
}
keyboard_runs() {  # keyboard_runs LOCALE PROGRAM_FOLDER NIFTERM_FOLDER (Windows paths, with \)
  local locale=$1 prog_win=$2 nift_win=$3 prog nift linux_dir i
  prog=$(unix_of "$prog_win")
  nift=$(unix_of "$nift_win")
  echo "--- velmora.exe by keyboard alone, under $locale, in $prog_win"
  mkdir -p "$prog" "$nift"
  : >"$nift/nifterm.exe"
  cp "$bin/src/win32/velmora.exe" "$bin/src/win32/TRESKALO.TXT" "$prog/"
  printf 'NIFTERM = %s\r\n' "$nift_win" | sjis >"$prog/TALVENKO.INI"
  drive() {
    in_locale "$locale" wine "$bin/tests/win32/drive.exe" "${prog_win}velmora.exe" "$@" \
      >"$work/drive.out" 2>&1 || { cat "$work/drive.out"; return 1; }
  }
  check "tick conferences 1 and 3, type the ID and password, Alt+G, the message, Alt+X" drive \
    focus=txt_script key=TAB*4 'focus=chk_news(1)' key=SPACE key=TAB*2 'focus=chk_news(3)' \
    key=SPACE key=TAB*17 focus=txt_id type=AB123456 key=TAB focus=txt_pass type=secret \
    alt=G message=スクリプトは正常に作成されました alt=X exit
  # The Linux program, given the settings file this run left, must write the same script.
  linux_dir=$work/linux-gui-$locale
  mkdir -p "$linux_dir/nifterm"
  : >"$linux_dir/nifterm/nifterm.exe"
  { without_nifterm_line "$prog/TALVENKO.INI"; echo "NIFTERM = $linux_dir/nifterm/" | crlf; } \
    >"$linux_dir/TALVENKO.INI"
  "$linux_scriptgen" "$linux_dir" >&2
  check "  ... the script is byte-identical to the Linux program's for its settings file" \
    same_bytes "$nift/osterlin.lsc" "$linux_dir/nifterm/osterlin.lsc"
  check "  ... and to the golden typical_1_and_3.lsc" \
    same_bytes "$nift/osterlin.lsc" tests/golden/typical_1_and_3.lsc
  local restored=(focus=txt_script)
  for i in $(seq 18); do
    restored+=("value=chk_news($i)=$([ "$i" = 1 ] || [ "$i" = 3 ] && echo 1 || echo 0)")
  done
  restored+=('value=opt_type(0)=1' 'value=opt_type(1)=0' 'value=opt_midoku(0)=0'
    'value=opt_midoku(1)=1' value=chk_midoku=1 'text=txt_midoku= 1' text=txt_script=osterlin
    text=txt_id=AB123456 text=txt_pass=secret "text=lbl_nifterm=$nift_win" alt=X exit)
  check "a second start shows every choice again" drive "${restored[@]}"
}
keyboard_runs C.UTF-8 'C:\VSMGUI\' 'C:\NIFTGUI\'
# A Japanese desktop, the folders named with 表 (second byte 0x5C).
keyboard_runs ja_JP.UTF-8 'C:\ソフト表\VSMGUI\' 'C:\ソフト表\NIFTGUI\'

echo "--- a program in a drive's root"
mkdir "$work/xroot"
ln -s "$work/xroot" "$WINEPREFIX/dosdevices/x:"
cp "$bin/tests/win32/paths_probe.exe" "$work/xroot/"
probe 'X:\paths_probe.exe'
check "the platform reports X:\\ itself" grep -qx 'executable_dir=X:\\' "$work/probe.out"
check "app_dir is exactly X:\\" grep -qx 'app_dir=X:\\' "$work/probe.out"
check "ini_path is X:\\TALVENKO.INI" grep -qx 'ini_path=X:\\TALVENKO.INI' "$work/probe.out"
check "the settings file was written in X:\\ with 27 lines" \
  test "$(grep -c $'\r$' "$work/xroot/TALVENKO.INI" 2>/dev/null)" = 27
: >"$work/xroot/nifterm.exe"
LC_ALL=C sed -i 's/^NIFTERM = .*/NIFTERM = X:\\\r/' "$work/xroot/TALVENKO.INI"
check "scriptgen X:\\ writes X:\\osterlin.lsc" wine "$scriptgen_exe" 'X:\'
expected=$(linux_script "" osterlin.lsc)
check "  ... byte-identical to the Linux script" same_bytes "$work/xroot/osterlin.lsc" "$expected"
check "  ... and leaves no temporary" no_temporaries "$work/xroot"

settings='MN150 = 1
NEWSDATA01 =  1
NEWSDATA03 =  1
NEWSDATA18 =  1
MIDOKUNUM = 3
SCRIPTTYPE = 1
MAINICHI = ABCDEF
ZAURUS = pqrs
SCRIPTNAME = ソ表'
prog_unix="$drive_c/VSM/ソ表"
nift_unix="$drive_c/ソフト/表計算"
mkdir -p "$drive_c/VSM/表" "$prog_unix" "$nift_unix"
cp "$bin/tests/win32/paths_probe.exe" "$drive_c/VSM/表/"
: >"$nift_unix/nifterm.exe"
names_0x5c() {  # names_0x5c LOCALE: the runs below, from nothing written, under LOCALE
  echo "--- names with ソ and 表 (second byte 0x5C), under $1"
  rm -f "$drive_c/VSM/表/TALVENKO.INI" "$nift_unix/ソ表.lsc"
  in_locale "$1" wine 'C:\VSM\表\paths_probe.exe' >"$work/probe.raw" || true
  tr -d '\r' <"$work/probe.raw" >"$work/probe.out"
  check "a program in C:\\VSM\\表 has that directory" grep -qx 'executable_dir=C:\\VSM\\表' "$work/probe.out"
  check "  ... and app_dir C:\\VSM\\表\\" grep -qx 'app_dir=C:\\VSM\\表\\' "$work/probe.out"
  check "  ... and its settings file there" test -f "$drive_c/VSM/表/TALVENKO.INI"
  { printf '%s\n' "$settings" | crlf; printf 'NIFTERM = C:\\ソフト\\表計算\\\r\n'; } | sjis \
    >"$prog_unix/TALVENKO.INI"
  check "scriptgen C:\\VSM\\ソ表" in_locale "$1" wine "$scriptgen_exe" 'C:\VSM\ソ表'
  expected=$(linux_script "$settings" "ソ表.lsc")
  check "  ... the script ソ表.lsc lands beside nifterm.exe" test -f "$nift_unix/ソ表.lsc"
  check "  ... byte-identical to the Linux script" same_bytes "$nift_unix/ソ表.lsc" "$expected"
  check "  ... the settings file there is rewritten as on Linux" same_bytes \
    <(without_nifterm_line "$prog_unix/TALVENKO.INI") \
    <(without_nifterm_line "$(dirname "$(dirname "$expected")")/TALVENKO.INI")
  check "  ... with the Nifterm directory kept byte for byte" contains "$prog_unix/TALVENKO.INI" \
    "$(printf 'NIFTERM = C:\\ソフト\\表計算\\\r' | sjis)"
  check "  ... and no temporaries" no_temporaries "$prog_unix" "$nift_unix"
}
names_0x5c C.UTF-8
names_0x5c ja_JP.UTF-8

echo "--- NIFTERM.EXE in capitals, and a script that cannot be replaced"
prog2="$drive_c/PROG2"
upper="$drive_c/UPPER"
mkdir -p "$prog2" "$upper"
: >"$upper/NIFTERM.EXE"
printf 'NIFTERM = C:\\UPPER\\\r\n' >"$prog2/TALVENKO.INI"
check "NIFTERM.EXE is found" wine "$scriptgen_exe" 'C:\PROG2'
expected=$(linux_script "" osterlin.lsc)
check "  ... and the script written" same_bytes "$upper/osterlin.lsc" "$expected"

cp "$upper/osterlin.lsc" "$work/old.lsc"
printf 'NEWSDATA02 =  1\r\n' >>"$prog2/TALVENKO.INI"
wine "$bin/tests/win32/holder.exe" 'C:\UPPER\osterlin.lsc' 'C:\UPPER\held' 3 &
holder=$!
for _ in $(seq 100); do [ -e "$upper/held" ] && break; sleep 0.05; done
rc=0
WINEDEBUG=-all,trace+file wine "$scriptgen_exe" 'C:\PROG2' 2>"$work/held.err" || rc=$?
wait "$holder" || true
check "a held script fails the run" test "$rc" = 1
check "  ... with a message" contains "$work/held.err" "スクリプト「C:\\UPPER\\osterlin.lsc」を書き込めませんでした。"
check "  ... naming the reason" contains "$work/held.err" "ほかのプログラムがファイルを使用中です"
check "  ... and the system's words, in English under C.UTF-8" contains "$work/held.err" "(Access denied)"
# Each try renames the held temporary by its handle (FileRenameInfo, class 3); the next line of
# the log is Wine reading the new name, given in the NT form.
replaces=$(grep -A1 -E 'trace:file:SetFileInformationByHandle [0-9a-f]+ 3 ' "$work/held.err" |
  grep -cF 'RtlDosPathNameToNtPathName_U_WithStatus (L"\\??\\C:\\UPPER\\osterlin.lsc"' || true)
check "  ... after 5 tries of the rename by handle to \\??\\C:\\UPPER\\osterlin.lsc (saw $replaces)" \
  test "$replaces" = 5
check "  ... the old script intact" same_bytes "$upper/osterlin.lsc" "$work/old.lsc"
check "  ... no temporary left" no_temporaries "$upper"
rm -f "$upper/held"
# The same under a Japanese desktop's locale: the system's words in Japanese, whole.
wine "$bin/tests/win32/holder.exe" 'C:\UPPER\osterlin.lsc' 'C:\UPPER\held' 3 &
holder=$!
for _ in $(seq 100); do [ -e "$upper/held" ] && break; sleep 0.05; done
rc=0
in_locale ja_JP.UTF-8 wine "$scriptgen_exe" 'C:\PROG2' 2>"$work/held-ja.err" || rc=$?
wait "$holder" || true
rm -f "$upper/held"
check "under ja_JP.UTF-8 a held script fails the run" test "$rc" = 1
check "  ... with the message and its reason" contains "$work/held-ja.err" \
  "スクリプト「C:\\UPPER\\osterlin.lsc」を書き込めませんでした。 理由: 書き込む権限がないか、ほかのプログラムがファイルを使用中です"
check "  ... and the system's words in Japanese" contains "$work/held-ja.err" "(アクセスが拒否されました)"
check "  ... every byte of it UTF-8, nothing replaced" clean_utf8 "$work/held-ja.err"
check "  ... the old script intact" same_bytes "$upper/osterlin.lsc" "$work/old.lsc"
check "once let go, the script is replaced" wine "$scriptgen_exe" 'C:\PROG2'
check "  ... with the new text" contains "$upper/osterlin.lsc" "MES 2"

chmod a-w "$upper/osterlin.lsc"  # Wine shows a file without write bits as read-only
cp "$upper/osterlin.lsc" "$work/old.lsc"
printf 'NEWSDATA04 =  1\r\n' >>"$prog2/TALVENKO.INI"
rc=0
wine "$scriptgen_exe" 'C:\PROG2' 2>"$work/ro.err" || rc=$?
check "a read-only script fails the run" test "$rc" = 1
check "  ... saying it is read-only" contains "$work/ro.err" "読み取り専用のファイルです"
check "  ... the old script intact" same_bytes "$upper/osterlin.lsc" "$work/old.lsc"
check "  ... no temporary left" no_temporaries "$upper"
rc=0
in_locale ja_JP.UTF-8 wine "$scriptgen_exe" 'C:\PROG2' 2>"$work/ro-ja.err" || rc=$?
check "under ja_JP.UTF-8 a read-only script fails the run" test "$rc" = 1
check "  ... with its message, the reason and the result, whole" same_bytes "$work/ro-ja.err" \
  <(printf '%s\r\n' "スクリプト「C:\\UPPER\\osterlin.lsc」を書き込めませんでした。 理由: 読み取り専用のファイルです" \
    "スクリプトは作成されませんでした")
check "  ... the old script intact" same_bytes "$upper/osterlin.lsc" "$work/old.lsc"

echo "--- a script name that is another file's short name"
prog3="$drive_c/PROG3"
short_dir="$drive_c/SHORT"
mkdir -p "$prog3" "$short_dir"
: >"$short_dir/nifterm.exe"
printf 'another script\r\n' >"$short_dir/osterlinlongname.lsc"
cp "$short_dir/osterlinlongname.lsc" "$work/long.lsc"
wine "$bin/tests/win32/short_name.exe" 'C:\SHORT\osterlinlongname.lsc' >"$work/alias.raw" || true
alias=$(tr -d '\r' <"$work/alias.raw")
check "Wine gives osterlinlongname.lsc the short name $alias" \
  test -n "$alias" -a "$alias" != osterlinlongname.lsc
printf 'NIFTERM = C:\\SHORT\\\r\nSCRIPTNAME = %s\r\n' "${alias%.*}" >"$prog3/TALVENKO.INI"
rc=0
wine "$scriptgen_exe" 'C:\PROG3' 2>"$work/short.err" || rc=$?
check "SCRIPTNAME = ${alias%.*} fails the run" test "$rc" = 1
check "  ... with a message" contains "$work/short.err" "スクリプト「C:\\SHORT\\${alias%.*}.lsc」を書き込めませんでした。"
check "  ... saying the name is another file's short name" contains "$work/short.err" \
  "別のファイルの短い名前（8.3 形式）と同じ名前です"
check "  ... the long-named file unchanged" same_bytes "$short_dir/osterlinlongname.lsc" "$work/long.lsc"
check "  ... no other file and no temporary" \
  test "$(ls -A "$short_dir" | tr '\n' ' ')" = "nifterm.exe osterlinlongname.lsc "

echo "--- hidden files stay hidden"
prog4="$drive_c/PROG4"
nift4="$drive_c/NIFT4"
mkdir -p "$prog4" "$nift4"
: >"$nift4/nifterm.exe"
printf 'NIFTERM = C:\\NIFT4\\\r\n' >"$prog4/TALVENKO.INI"
check "scriptgen C:\\PROG4 writes C:\\NIFT4\\osterlin.lsc" wine "$scriptgen_exe" 'C:\PROG4'
hidden() {  # hidden WINDOWS_PATH: attrib shows H before the path
  wine attrib "$1" >"$work/attrib.raw" 2>&1 || return 1
  tr -d '\r' <"$work/attrib.raw" | sed 's/[A-Z]:\\.*//' | grep -q H
}
for f in 'C:\PROG4\TALVENKO.INI' 'C:\NIFT4\osterlin.lsc'; do
  wine attrib +h "$f" >/dev/null 2>&1 || true
  check "attrib +h $f hides it" hidden "$f"
done
printf 'NEWSDATA05 =  1\r\n' >>"$prog4/TALVENKO.INI"
check "scriptgen C:\\PROG4 again" wine "$scriptgen_exe" 'C:\PROG4'
check "  ... the script rewritten" contains "$nift4/osterlin.lsc" "MES 5"
check "  ... and still hidden" hidden 'C:\NIFT4\osterlin.lsc'
check "  ... the settings file rewritten" contains "$prog4/TALVENKO.INI" "NEWSDATA05 =  1"
check "  ... and still hidden" hidden 'C:\PROG4\TALVENKO.INI'
check "  ... no temporaries" no_temporaries "$prog4" "$nift4"

echo "--- new files are their owner's alone"
# The script holds the password in clear. Wine makes up the Unix mode from the descriptor a
# file is created with: the mode is what shows whether anyone else may read it.
prog5="$drive_c/PROG5"
mkdir -p "$prog5"
: >"$prog5/nifterm.exe"
wine "$scriptgen_exe" 'C:\PROG5' 2>/dev/null || true  # Nifterm's place not set yet: no script
mode_of() { stat -c %a "$1" 2>/dev/null || echo none; }
check "a new settings file has mode 600 ($(mode_of "$prog5/TALVENKO.INI"))" \
  test "$(mode_of "$prog5/TALVENKO.INI")" = 600
LC_ALL=C sed -i 's/^NIFTERM = .*/NIFTERM = C:\\PROG5\\\r/' "$prog5/TALVENKO.INI"
check "scriptgen C:\\PROG5 writes a new script" wine "$scriptgen_exe" 'C:\PROG5'
check "  ... of mode 600 ($(mode_of "$prog5/osterlin.lsc"))" \
  test "$(mode_of "$prog5/osterlin.lsc")" = 600
check "  ... and the settings file, written anew, too ($(mode_of "$prog5/TALVENKO.INI"))" \
  test "$(mode_of "$prog5/TALVENKO.INI")" = 600

echo "--- links at the names, and a script with a second name"
# Wine shows a Unix link to a file as a plain file, and to a folder as a folder with the reparse
# bit; the open file's final path tells where a link leads. A link to nothing it shows as
# nothing at all, so that case is Linux's alone.
prog8="$drive_c/PROG8"
nift8="$drive_c/NIFT8"
synced8="$drive_c/SYNCED8"
mkdir -p "$prog8" "$nift8" "$synced8/folder"
: >"$nift8/nifterm.exe"
printf 'NIFTERM = C:\\NIFT8\\\r\n' >"$synced8/TALVENKO.INI"
printf 'an earlier script\r\n' >"$synced8/osterlin.lsc"
ln -s "$synced8/TALVENKO.INI" "$prog8/TALVENKO.INI"
ln -s ../SYNCED8/osterlin.lsc "$nift8/osterlin.lsc"
check "scriptgen C:\\PROG8 through linked files" wine "$scriptgen_exe" 'C:\PROG8'
check "  ... the settings file's link stays a link" test -L "$prog8/TALVENKO.INI"
check "  ... its target rewritten" contains "$synced8/TALVENKO.INI" "SCRIPTNAME = osterlin"
check "  ... the script's link stays a link" test -L "$nift8/osterlin.lsc"
check "  ... its target is the script" same_bytes "$synced8/osterlin.lsc" "$(linux_script "" osterlin.lsc)"
check "  ... no temporaries" no_temporaries "$prog8" "$nift8" "$synced8"
rm "$nift8/osterlin.lsc"
ln -s ../SYNCED8/folder "$nift8/osterlin.lsc"
rc=0
wine "$scriptgen_exe" 'C:\PROG8' 2>"$work/link-folder.err" || rc=$?
check "a script linked to a folder fails the run" test "$rc" = 1
check "  ... saying the link leads to a folder" contains "$work/link-folder.err" "リンク先がフォルダです"
check "  ... the link and the folder as they were" \
  test -L "$nift8/osterlin.lsc" -a -z "$(ls -A "$synced8/folder")"
rm "$nift8/osterlin.lsc"
printf 'an earlier script\r\n' >"$nift8/osterlin.lsc"
ln "$nift8/osterlin.lsc" "$synced8/second.lsc"
check "scriptgen C:\\PROG8 over a script with a second name" wine "$scriptgen_exe" 'C:\PROG8'
check "  ... the second name sees the new script" same_bytes "$synced8/second.lsc" "$nift8/osterlin.lsc"
check "  ... which is the script" same_bytes "$nift8/osterlin.lsc" "$(linux_script "" osterlin.lsc)"
check "  ... no temporaries" no_temporaries "$prog8" "$nift8" "$synced8"

echo "--- a replaced file gives nobody else the right to write it"
# Wine keeps no access lists: it makes one up from the Unix mode, and a list set back would
# come out wider (0644 as 0775). The replaced file must not become writable by others.
chmod 644 "$prog4/TALVENKO.INI" "$nift4/osterlin.lsc"
printf 'NEWSDATA06 =  1\r\n' >>"$prog4/TALVENKO.INI"
check "scriptgen C:\\PROG4 over files of mode 644" wine "$scriptgen_exe" 'C:\PROG4'
no_write_for_others() { [ $((8#$(stat -c %a "$1") & 8#022)) -eq 0 ]; }
check "  ... the settings file is writable by its owner alone ($(stat -c %a "$prog4/TALVENKO.INI"))" \
  no_write_for_others "$prog4/TALVENKO.INI"
check "  ... the script is writable by its owner alone ($(stat -c %a "$nift4/osterlin.lsc"))" \
  no_write_for_others "$nift4/osterlin.lsc"

echo "--- a program folder with a name CP932 cannot hold, whose short path is over 260 characters"
deep_rel=DEEP
for i in $(seq -w 1 32); do deep_rel+="/vsm-folder-$i-long-name"; done
deep_rel+="/café"
deep_unix="$drive_c/$deep_rel"
deep_win="C:\\${deep_rel//\//\\}"
mkdir -p "$deep_unix"
cp "$bin/tests/win32/paths_probe.exe" "$deep_unix/"
probe "$deep_win\\paths_probe.exe"
short_dir_line=$(grep '^executable_dir=' "$work/probe.out" || true)
check "a program in C:\\DEEP\\...\\café (${#deep_win} characters) is told its short path" \
  grep -qE '^executable_dir=C:\\DEEP(\\[^\\]*~[^\\]*){33}$' "$work/probe.out"
check "  ... of over 260 characters ($((${#short_dir_line} - 15)))" test "${#short_dir_line}" -gt 275
check "  ... and its settings file is written there" test -f "$deep_unix/TALVENKO.INI"

echo "--- a read-only drive and a FAT drive"
# R: is a CD drive on a folder that root makes a read-only mount (see the prefix's set-up).
if [ "$(id -u)" -eq 0 ] && mount --bind "$rodrive" "$rodrive" &&
  mount -o remount,bind,ro "$rodrive"; then
  mounted_here+=("$rodrive")
  echo "   R: is a read-only mount"
else
  echo "   R: is no read-only mount (that needs root): the volume alone says read-only"
fi
mkdir -p "$drive_c/PROG5"
printf 'NIFTERM = R:\\nif\\\r\n' >"$drive_c/PROG5/TALVENKO.INI"
rc=0
wine "$scriptgen_exe" 'C:\PROG5' 2>"$work/rodrive.err" || rc=$?
check "a script on a read-only drive fails the run" test "$rc" = 1
check "  ... told as a read-only place" contains "$work/rodrive.err" \
  "スクリプト「R:\\nif\\osterlin.lsc」を書き込めませんでした。 理由: 読み取り専用の場所です"
check "  ... and nothing written there" test "$(ls -A "$rodrive/nif")" = nifterm.exe
if [ "$(id -u)" -ne 0 ]; then
  echo "skip the FAT drive: mounting it needs root"
else
  # A FAT disk through FUSE, which keeps a name's case but tells none apart.
  if [ ! -c /dev/fuse ] || ! command -v fusefat >/dev/null; then
    echo "skip the FAT drive: no /dev/fuse or no fusefat"
  else
    truncate -s 16M "$work/fat.img"
    mkfs.fat "$work/fat.img" >/dev/null
    mkdir -p "$work/fat" "$drive_c/PROG6"
    if fusefat -o rw+ "$work/fat.img" "$work/fat" >/dev/null 2>&1; then
      mounted_here+=("$work/fat")
      ln -s "$work/fat" "$WINEPREFIX/dosdevices/f:"
      mkdir "$work/fat/nif"
      : >"$work/fat/nif/nifterm.exe"
      printf 'old\r\n' >"$work/fat/nif/OsterLin.lsc"
      printf 'NIFTERM = F:\\nif\\\r\n' >"$drive_c/PROG6/TALVENKO.INI"
      check "scriptgen writes the script on a FAT drive" wine "$scriptgen_exe" 'C:\PROG6'
      check "  ... replacing OsterLin.lsc under its own name" \
        test "$(ls -A "$work/fat/nif" | tr '\n' ' ')" = "OsterLin.lsc nifterm.exe "
      check "  ... with the new text" grep -qx $'end\r' "$work/fat/nif/OsterLin.lsc"
    else
      echo "skip the FAT drive: fusefat could not mount its image"
    fi
  fi
fi

echo "--- the Wine server"
check "one persistent wineserver (pid ${server:-none}) served every run and is still up" \
  test -n "$server" -a "$(server_pid)" = "$server"

if [ "$failures" -ne 0 ]; then
  echo "windows checks: $failures failed"
  exit 1
fi
echo "windows checks: all passed"
