# Shared by the fault and kill checks: the program under test, fixtures, and the checks that
# every run must pass whatever went wrong. Sourced, not run.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
FAILURES=0

say() { printf '%s\n' "$*"; }
fail() {
  printf 'FAIL: %s\n' "$*" >&2
  FAILURES=$((FAILURES + 1))
}
die() {
  printf 'ERROR: %s\n' "$*" >&2
  exit 1
}

# The scriptgen driver in a build of our own, so these checks do not depend on which presets
# ran before. VSM_SCRIPTGEN points at another build when set.
scriptgen_bin() {
  if [ -n "${VSM_SCRIPTGEN:-}" ]; then
    [ -x "$VSM_SCRIPTGEN" ] || die "VSM_SCRIPTGEN=$VSM_SCRIPTGEN is not an executable"
    printf '%s\n' "$VSM_SCRIPTGEN"
    return
  fi
  local dir="$ROOT/build/rel-helper"
  mkdir -p "$dir"
  if ! cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DVSM_WITH_QT=OFF \
    -DVSM_WITH_TESTS=OFF -DVSM_WERROR=ON >"$dir/build.log" 2>&1 ||
    ! cmake --build "$dir" -j "$(nproc)" --target scriptgen >>"$dir/build.log" 2>&1; then
    cat "$dir/build.log" >&2
    die "could not build scriptgen in $dir"
  fi
  printf '%s\n' "$dir/tools/scriptgen"
}

# A work directory that the unprivileged user can reach too; removed on exit.
make_workdir() {
  WORK=$(mktemp -d /tmp/vsm-fault.XXXXXX)
  chmod 755 "$WORK"
  trap 'cleanup_workdir' EXIT
}
# readable_copy FILE: FILE copied into WORK/bin (made by make_workdir first), which every user
# may enter and run from; prints the copy's path. The tree FILE lives in may be closed to them,
# as a clone in root's home is.
readable_copy() {
  local dir=$WORK/bin
  mkdir -p "$dir"
  chmod 755 "$dir"
  cp "$1" "$dir/" || die "could not copy $1 to $dir"
  chmod 755 "$dir/$(basename "$1")"
  printf '%s\n' "$dir/$(basename "$1")"
}
cleanup_workdir() {
  if [ -n "${WORK:-}" ] && [ -d "$WORK" ]; then
    chmod -R u+rwx "$WORK" 2>/dev/null || true
    rm -rf "$WORK"
  fi
}

# Settings file lines "KEY = VALUE" with CR LF, keys as given (plain, not the saved layout).
write_settings() {
  local file=$1
  shift
  : >"$file"
  local kv
  for kv in "$@"; do printf '%s = %s\r\n' "${kv%%=*}" "${kv#*=}" >>"$file"; done
}

# Settings for a script of a few MiB: every conference, 1500 items each, so the writer flushes
# several times. The ID ABC12345 and the password secret appear in the codec's form.
heavy_settings() {
  local file=$1 nifterm=$2 count=${3:-1500}
  local args=("NIFTERM=$nifterm" "MAINICHI=DEF45678" "ZAURUS=vhfuhw")
  local i
  for i in $(seq -w 1 18); do args+=("NEWSDATA$i= 1"); done
  args+=("MIDOKU= 1" "MIDOKUNUM= $count" "MIDOKURC= 1" "SCRIPTTYPE= 1")
  write_settings "$file" "${args[@]}"
}

# An earlier script that differs from anything the program writes.
old_script() { printf '// an earlier script\r\nend\r\n' >"$1"; }

# old, new or other: which of two references a file is byte-identical to.
state_of() {
  local file=$1 old=$2 new=$3
  if [ -L "$file" ]; then
    echo symlink
  elif [ ! -e "$file" ]; then
    echo missing
  elif cmp -s "$file" "$new"; then
    echo new
  elif cmp -s "$file" "$old"; then
    echo old
  else
    echo other
  fi
}

# Temporary files of the writer left anywhere below the given directories.
leftover_temps() { find "$@" -name '.vsm-*' 2>/dev/null || true; }

# The messages the program may print, each naming what failed.
# How every message about a file begins: the file named in brackets.
settings_message() { printf '設定ファイル「%s」' "$1"; }
script_named() { printf 'スクリプト「%s」' "$1"; }
script_message() { printf '%sを書き込めませんでした。' "$(script_named "$1")"; }
NIFTERM_MESSAGE='Nifterm の位置を正しく設定して下さい'
# The result of the press of the generate button, told last.
MADE_MESSAGE='スクリプトは正常に作成されました'
NOT_MADE_MESSAGE='スクリプトは作成されませんでした'
# Told when the text conversion itself cannot be loaded; nothing is written then.
CONVERTER_MESSAGE='文字コードを変換できないため'

# --- Scenarios: one fault set up by hand, one run, one expected outcome -------------------
# They use BIN (the program), refs (a directory for references and messages), RUNNER (a
# command prefix, e.g. to run as another user) and count checked scenarios in SCENARIOS.
RUNNER=()
SCENARIOS=0

# The mode of every earlier file, which a replacement keeps; a new file is 600. PREPARE_OWNER,
# when set, owns the earlier files, so that the user under test may replace them.
EARLIER_MODE=640
PREPARE_OWNER=

# prepare APP NIF COUNT: earlier settings (pointing at NIF) and an earlier script.
prepare() {
  local app=$1 nif=$2 count=$3
  mkdir -p "$app" "$nif"
  find "$app" "$nif" -mindepth 1 -maxdepth 1 ! -name nifterm.exe -exec rm -rf {} +
  heavy_settings "$app/TALVENKO.INI" "$nif/" "$count"
  touch "$nif/nifterm.exe"
  [ -e "$nif/osterlin.lsc" ] || old_script "$nif/osterlin.lsc"
  chmod "$EARLIER_MODE" "$app/TALVENKO.INI" "$nif/osterlin.lsc"
  [ -z "$PREPARE_OWNER" ] || chown "$PREPARE_OWNER" "$app/TALVENKO.INI" "$nif/osterlin.lsc"
}

# reference LABEL APP NIF COUNT: what an undisturbed run writes there, then the earlier files
# again. The earlier files are kept under refs/LABEL too.
reference() {
  local label=$1 app=$2 nif=$3 count=$4
  mkdir -p "$refs/$label"
  prepare "$app" "$nif" "$count"
  cp "$app/TALVENKO.INI" "$refs/$label/old.ini"
  cp "$nif/osterlin.lsc" "$refs/$label/old.lsc"
  "${RUNNER[@]}" "$BIN" "$app" 2>"$refs/$label/err" ||
    die "$label: undisturbed run failed: $(cat "$refs/$label/err")"
  cp "$app/TALVENKO.INI" "$refs/$label/new.ini"
  cp "$nif/osterlin.lsc" "$refs/$label/new.lsc"
  rm -f "$nif/osterlin.lsc"
  prepare "$app" "$nif" "$count"
}

# run LABEL APP [env...]: the program under test, with its exit status and messages kept.
run() {
  local label=$1 app=$2
  shift 2
  RC=0
  env "$@" "${RUNNER[@]}" "$BIN" "$app" 2>"$refs/$label/run.err" || RC=$?
}

# check LABEL APP NIF RC SETTINGS SCRIPT [DIR...]: the outcome against what is expected; the
# extra directories are searched for temporary files too. NAMED_APP and NAMED_NIF give the
# directories the messages must name when the files were moved away from them; WANT_REASON the
# reason that each failure must tell.
check() {
  local label=$1 app=$2 nif=$3 rc=$4 want_settings=$5 want_script=$6
  shift 6
  SCENARIOS=$((SCENARIOS + 1))
  local err=$refs/$label/run.err ini=$app/TALVENKO.INI script=$nif/osterlin.lsc
  local named_ini=${NAMED_APP:-$app}/TALVENKO.INI named_script=${NAMED_NIF:-$nif}/osterlin.lsc
  local got_settings got_script problems=()
  got_settings=$(state_of "$ini" "$refs/$label/old.ini" "$refs/$label/new.ini")
  got_script=$(state_of "$script" "$refs/$label/old.lsc" "$refs/$label/new.lsc")
  [ "$RC" -eq "$rc" ] || problems+=("exit status $RC, expected $rc")
  [ "$got_settings" = "$want_settings" ] || problems+=("settings file $got_settings, expected $want_settings")
  [ "$got_script" = "$want_script" ] || problems+=("script $got_script, expected $want_script")
  local temps
  temps=$(leftover_temps "$app" "$nif" "$@")
  [ -z "$temps" ] || problems+=("temporary files left: $temps")
  if [ "$want_settings" != new ]; then
    grep -qF "$(settings_message "$named_ini")" "$err" || problems+=("settings failure not told")
  fi
  if [ "$rc" -ne 0 ]; then
    grep -qF "$(script_message "$named_script")" "$err" || problems+=("script failure not told")
  fi
  # WANT_REASON, when set, is the reason every failure must give.
  if [ -n "${WANT_REASON:-}" ]; then
    local told
    told=$(grep -F '理由: ' "$err" || true)
    [ -n "$told" ] || problems+=("no reason told")
    if grep -F '理由: ' "$err" | grep -vqF "理由: $WANT_REASON"; then
      problems+=("a reason other than $WANT_REASON")
    fi
  fi
  local f
  for f in "$ini" "$script"; do
    [ -f "$f" ] && [ ! -L "$f" ] || continue
    local mode
    mode=$(stat -c %a "$f")
    cmp -s "$f" "$refs/$label/old.ini" || cmp -s "$f" "$refs/$label/old.lsc" ||
      [ "$mode" = 600 ] || [ "$mode" = "$EARLIER_MODE" ] ||
      problems+=("$f has mode $mode, neither 600 (new) nor $EARLIER_MODE (kept)")
  done
  if [ "$want_settings" = new ] && [ "$rc" -eq 0 ] && [ "$(cat "$err")" != "$MADE_MESSAGE" ]; then
    problems+=("messages although all went well")
  fi
  if [ "$rc" -ne 0 ] && [ "$(tail -n 1 "$err")" != "$NOT_MADE_MESSAGE" ]; then
    problems+=("no result message last")
  fi
  if [ ${#problems[@]} -gt 0 ]; then
    fail "$label: ${problems[*]}"
    sed 's/^/  stderr: /' "$err" >&2
  else
    say "ok   $label: exit $RC, settings $got_settings, script $got_script"
  fi
}

