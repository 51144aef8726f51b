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
  if ! cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DVSM_WITH_UI=OFF \
    -DVSM_WITH_TESTS=OFF -DVSM_WERROR=ON >"$dir.log" 2>&1 ||
    ! cmake --build "$dir" -j "$(nproc)" --target scriptgen >>"$dir.log" 2>&1; then
    cat "$dir.log" >&2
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
settings_message() { printf '設定ファイル「%s」を' "$1"; }
script_message() { printf 'スクリプト「%s」を書き込めませんでした。' "$1"; }
NIFTERM_MESSAGE='Nifterm の位置を正しく設定して下さい'
