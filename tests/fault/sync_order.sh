#!/usr/bin/env bash
# The order that lets a replacement survive a power cut, read from the system calls of
# undisturbed runs: for the settings file and for the script, the temporary is fsync'ed after
# its last write and before the rename onto the target, and the target's directory is
# fsync'ed after the rename. A wrong order leaves the same files behind, so only the trace
# can tell.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

command -v strace >/dev/null || die "strace is missing; tools/install-deps.sh test installs it"
bin=$(scriptgen_bin)
make_workdir
cd "$WORK"
calls=openat,open,creat,dup,dup2,dup3,fcntl,close,write,pwrite64,writev,pwritev,pwritev2
calls=$calls,fsync,fdatasync,rename,renameat,renameat2,clone,clone3,fork,vfork

# LABEL APP NIF EARLIER: the settings file's and the script's directories, and whether an
# earlier script is there to be replaced. The large script is written in several pieces.
cases=(
  "apart $WORK/apart/app $WORK/apart/nif yes"
  "together $WORK/together $WORK/together no"
)

# The reader against made-up traces first, where a careless reading would be fooled: a
# number used again for another file, a duplicate of the descriptor, a call cut in two by
# another thread, a rename relative to a directory descriptor.
reader_case() {
  local label=$1 want=$2 got
  got=$(VSM_TARGETS=/d/t awk -f "$ROOT/tests/fault/sync_order.awk" | cut -f1)
  if [ "$got" = "$want" ]; then
    say "ok   reader: $label: $got"
  else
    fail "reader: $label: $got, expected $want"
  fi
}
reader_case "number used again" bad <<'TRACE'
1 openat(AT_FDCWD, "/d/.vsm-1-a.tmp", O_WRONLY|O_CREAT|O_EXCL, 0600) = 3
1 write(3, "x"..., 10) = 10
1 close(3) = 0
1 openat(AT_FDCWD, "/d/other", O_WRONLY|O_CREAT, 0600) = 3
1 fsync(3) = 0
1 close(3) = 0
1 rename("/d/.vsm-1-a.tmp", "/d/t") = 0
1 openat(AT_FDCWD, "/d/", O_RDONLY|O_CLOEXEC|O_DIRECTORY) = 3
1 fsync(3) = 0
TRACE
reader_case "duplicate synced" ok <<'TRACE'
1 openat(AT_FDCWD, "/d/.vsm-1-a.tmp", O_WRONLY|O_CREAT|O_EXCL, 0600) = 3
1 fcntl(3, F_DUPFD_CLOEXEC, 0) = 4
1 write(3, "x"..., 10) = 10
1 close(3) = 0
1 fsync(4) = 0
1 rename("/d/.vsm-1-a.tmp", "/d/t") = 0
1 close(4) = 0
1 openat(AT_FDCWD, "/d", O_RDONLY|O_DIRECTORY) = 3
1 fsync(3) = 0
TRACE
reader_case "call cut in two" ok <<'TRACE'
1 openat(AT_FDCWD, "/d/.vsm-1-a.tmp", O_WRONLY|O_CREAT|O_EXCL, 0600) = 3
1 write(3, "x, y"..., 10) = 10
1 fsync(3 <unfinished ...>
2 openat(AT_FDCWD, "/e", O_RDONLY) = 4
1 <... fsync resumed>) = 0
1 rename("/d/.vsm-1-a.tmp", "/d/t") = 0
1 openat(AT_FDCWD, "/d", O_RDONLY|O_DIRECTORY) = 3
1 fsync(3) = 0
TRACE
reader_case "directory descriptor" ok <<'TRACE'
1 openat(AT_FDCWD, "/d", O_RDONLY|O_DIRECTORY) = 5
1 openat(5, ".vsm-1-a.tmp", O_WRONLY|O_CREAT|O_EXCL, 0600) = 3
1 write(3, "x"..., 10) = 10
1 fsync(3) = 0
1 renameat2(5, ".vsm-1-a.tmp", 5, "t", 0) = 0
1 fsync(5) = 0
TRACE
reader_case "fsync failed" bad <<'TRACE'
1 openat(AT_FDCWD, "/d/.vsm-1-a.tmp", O_WRONLY|O_CREAT|O_EXCL, 0600) = 3
1 write(3, "x"..., 10) = 10
1 fsync(3) = -1 EIO (Input/output error)
1 rename("/d/.vsm-1-a.tmp", "/d/t") = 0
1 openat(AT_FDCWD, "/d", O_RDONLY|O_DIRECTORY) = 3
1 fsync(3) = 0
TRACE

for row in "${cases[@]}"; do
  read -r label app nif earlier <<<"$row"
  mkdir -p "$app" "$nif"
  heavy_settings "$app/TALVENKO.INI" "$nif/"
  touch "$nif/nifterm.exe"
  [ "$earlier" = no ] || old_script "$nif/osterlin.lsc"
  log=$WORK/$label.trace
  rc=0
  strace -f -qq -s 16 -o "$log" -e trace="$calls" "$bin" "$app" 2>"$WORK/$label.err" || rc=$?
  if [ "$rc" -ne 0 ] || [ "$(cat "$WORK/$label.err")" != "$MADE_MESSAGE" ]; then
    fail "$label: undisturbed run under strace: exit $rc"
    sed 's/^/  stderr: /' "$WORK/$label.err" >&2
    continue
  fi
  verdicts=$(VSM_TARGETS="$app/TALVENKO.INI"$'\n'"$nif/osterlin.lsc" \
    awk -f "$ROOT/tests/fault/sync_order.awk" "$log")
  [ "$(wc -l <<<"$verdicts")" -eq 2 ] || fail "$label: no verdict for each file: $verdicts"
  while IFS=$'\t' read -r verdict target detail; do
    if [ "$verdict" = ok ]; then
      say "ok   $label: $(basename "$target"): $detail"
    else
      fail "$label: $target: $detail"
      grep -nE 'vsm-|O_DIRECTORY|rename|fsync' "$log" | sed 's/^/  trace: /' >&2
    fi
  done <<<"$verdicts"
done

say "sync order: failures: $FAILURES"
[ "$FAILURES" -eq 0 ] || exit 1
