#!/usr/bin/env bash
# Real file-system faults: a full disk, a read-only mount, a directory that goes away after the
# program looked into it, names that are symbolic links (written through, or refused and told)
# or directories, and a file with a second name. After every run
# each file is the earlier one or the whole new one, no temporary file is left, and what was
# not replaced was told, naming the file. Needs root for the mounts, which live in a private
# mount namespace and end with it.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

if [ -z "${VSM_FAULT_NAMESPACE:-}" ]; then
  [ "$(id -u)" -eq 0 ] || die "run as root: the full and read-only disks are mounts"
  bin=$(scriptgen_bin)
  make_workdir
  g++ -std=c++20 -O2 -Wall -Wextra -Wpedantic -Werror -shared -fPIC \
    -o "$WORK/vanish_shim.so" "$ROOT/tests/fault/vanish_shim.cpp" -ldl ||
    die "could not build the preload shim"
  status=0
  VSM_FAULT_NAMESPACE=1 WORK=$WORK BIN=$bin unshare --mount --propagation private -- \
    bash "${BASH_SOURCE[0]}" || status=$?
  exit $status
fi

refs=$WORK/refs

disk=$WORK/disk
mkdir -p "$disk"

# --- A full disk -------------------------------------------------------------------------
small=$WORK/small # 64 KiB: the settings file's directory
mkdir -p "$small"
mount -t tmpfs -o size=64k,mode=755 tmpfs "$small"
reference full-settings "$small/app" "$disk/nif1" 1
dd if=/dev/zero of="$small/filler" bs=4k 2>/dev/null || true # until the disk is full
run full-settings "$small/app"
check full-settings "$small/app" "$disk/nif1" 0 old new

medium=$WORK/medium # 8 MiB: the script's directory
mkdir -p "$medium/nif"
# The largest script (about 70 MB) cannot fit; its reference is made before the disk is small.
reference full-largest "$disk/app2" "$medium/nif" 32767
mount -t tmpfs -o size=8m,mode=755 tmpfs "$medium"
prepare "$disk/app2" "$medium/nif" 32767
used_before=$(df --output=used "$medium" | tail -1)
run full-largest "$disk/app2"
check full-largest "$disk/app2" "$medium/nif" 1 new old
used_after=$(df --output=used "$medium" | tail -1)
[ "$used_after" -eq "$used_before" ] ||
  fail "full-largest: the failed write still holds $((used_after - used_before)) KiB"

# An earlier script that leaves no room for old and new side by side.
umount "$medium"
mkdir -p "$medium/nif"
reference full-no-room "$disk/app3" "$medium/nif" 1500
mount -t tmpfs -o size=8m,mode=755 tmpfs "$medium"
prepare "$disk/app3" "$medium/nif" 1500
head -c 6000000 /dev/zero >"$medium/nif/osterlin.lsc"
cp "$medium/nif/osterlin.lsc" "$refs/full-no-room/old.lsc"
run full-no-room "$disk/app3"
check full-no-room "$disk/app3" "$medium/nif" 1 new old

# With room for both the same disk takes the new script.
rm -f "$medium/nif/osterlin.lsc"
old_script "$medium/nif/osterlin.lsc"
chmod "$EARLIER_MODE" "$medium/nif/osterlin.lsc"
cp "$medium/nif/osterlin.lsc" "$refs/full-no-room/old.lsc"
run full-no-room "$disk/app3"
check full-no-room "$disk/app3" "$medium/nif" 0 new new
umount "$medium" "$small"

# --- Read-only mounts --------------------------------------------------------------------
# read_only DIR: DIR becomes a read-only view of itself.
read_only() { mount --bind "$1" "$1" && mount -o remount,bind,ro "$1"; }

READ_ONLY_PLACE='読み取り専用の場所です'
reference ro-settings "$disk/ro1/app" "$disk/ro1/nif" 1
read_only "$disk/ro1/app"
run ro-settings "$disk/ro1/app"
WANT_REASON=$READ_ONLY_PLACE check ro-settings "$disk/ro1/app" "$disk/ro1/nif" 0 old new
umount "$disk/ro1/app"

reference ro-script "$disk/ro2/app" "$disk/ro2/nif" 1
read_only "$disk/ro2/nif"
run ro-script "$disk/ro2/app"
WANT_REASON=$READ_ONLY_PLACE check ro-script "$disk/ro2/app" "$disk/ro2/nif" 1 new old
umount "$disk/ro2/nif"

reference ro-both "$disk/ro3" "$disk/ro3" 1
read_only "$disk/ro3"
run ro-both "$disk/ro3"
WANT_REASON=$READ_ONLY_PLACE check ro-both "$disk/ro3" "$disk/ro3" 1 old old
umount "$disk/ro3"

# A file mounted over its own name: the rename over it says only "busy", which is no other
# program's doing. A read-only one is told as a read-only place, any other as a mount.
reference bind-ro-settings "$disk/b1/app" "$disk/b1/nif" 1
read_only "$disk/b1/app/TALVENKO.INI"
run bind-ro-settings "$disk/b1/app"
WANT_REASON=$READ_ONLY_PLACE check bind-ro-settings "$disk/b1/app" "$disk/b1/nif" 0 old new
umount "$disk/b1/app/TALVENKO.INI"

reference bind-script "$disk/b2/app" "$disk/b2/nif" 1
mount --bind "$disk/b2/nif/osterlin.lsc" "$disk/b2/nif/osterlin.lsc"
run bind-script "$disk/b2/app"
WANT_REASON='別の場所がマウントされているため' check bind-script "$disk/b2/app" "$disk/b2/nif" 1 new old
umount "$disk/b2/nif/osterlin.lsc"

# --- A directory that goes away after the program looked into it -------------------------
shim=(LD_PRELOAD="$WORK/vanish_shim.so")

reference vanish-moved "$disk/v1/app" "$disk/v1/nif" 1
run vanish-moved "$disk/v1/app" "${shim[@]}" VSM_VANISH_DIR="$disk/v1/nif" \
  VSM_VANISH_TO="$disk/v1/moved"
[ ! -e "$disk/v1/nif" ] || fail "vanish-moved: the program made its directory again"
NAMED_NIF=$disk/v1/nif check vanish-moved "$disk/v1/app" "$disk/v1/moved" 1 new old

reference vanish-removed "$disk/v2/app" "$disk/v2/nif" 1
run vanish-removed "$disk/v2/app" "${shim[@]}" VSM_VANISH_DIR="$disk/v2/nif"
SCENARIOS=$((SCENARIOS + 1))
if [ "$RC" -ne 1 ] || [ -e "$disk/v2/nif" ] ||
  ! grep -qF "$(script_message "$disk/v2/nif/osterlin.lsc")" "$refs/vanish-removed/run.err" ||
  [ "$(state_of "$disk/v2/app/TALVENKO.INI" "$refs/vanish-removed/old.ini" \
    "$refs/vanish-removed/new.ini")" != new ]; then
  fail "vanish-removed: exit $RC, directory $([ -e "$disk/v2/nif" ] && echo back || echo gone)"
  sed 's/^/  stderr: /' "$refs/vanish-removed/run.err" >&2
else
  say "ok   vanish-removed: exit 1, nothing made again, failure told"
fi

reference vanish-settings "$disk/v3/app" "$disk/v3/nif" 1
run vanish-settings "$disk/v3/app" "${shim[@]}" VSM_VANISH_DIR="$disk/v3/app" \
  VSM_VANISH_TO="$disk/v3/moved"
NAMED_APP=$disk/v3/app check vanish-settings "$disk/v3/moved" "$disk/v3/nif" 0 old new

# --- Names that are links or directories --------------------------------------------------
# written_through LABEL LINK END WANT: the run succeeded without a word, LINK is still a link
# and END, its target, holds the reference WANT; no temporary beside either.
written_through() {
  local label=$1 link=$2 end=$3 want=$4 problems=()
  SCENARIOS=$((SCENARIOS + 1))
  [ "$RC" -eq 0 ] || problems+=("exit status $RC")
  [ "$(cat "$refs/$label/run.err")" = "$MADE_MESSAGE" ] || problems+=("messages although all went well")
  [ -L "$link" ] || problems+=("$link is no longer a link")
  cmp -s "$end" "$want" || problems+=("the link's target does not hold the new file")
  local temps
  temps=$(leftover_temps "$(dirname "$link")" "$(dirname "$end")")
  [ -z "$temps" ] || problems+=("temporary files left: $temps")
  if [ ${#problems[@]} -gt 0 ]; then
    fail "$label: ${problems[*]}"
    sed 's/^/  stderr: /' "$refs/$label/run.err" >&2
  else
    say "ok   $label: exit 0, written through the link, which stays"
  fi
}

reference link-to-file "$disk/l1/app" "$disk/l1/nif" 1
mkdir -p "$disk/l1/synced"
cp "$disk/l1/nif/osterlin.lsc" "$disk/l1/synced/osterlin.lsc"
rm "$disk/l1/nif/osterlin.lsc"
ln -s ../synced/osterlin.lsc "$disk/l1/nif/osterlin.lsc"
run link-to-file "$disk/l1/app"
written_through link-to-file "$disk/l1/nif/osterlin.lsc" "$disk/l1/synced/osterlin.lsc" \
  "$refs/link-to-file/new.lsc"

reference link-settings "$disk/l4/app" "$disk/l4/nif" 1
mv "$disk/l4/app/TALVENKO.INI" "$disk/l4/victim.ini"
ln -s "$disk/l4/victim.ini" "$disk/l4/app/TALVENKO.INI"
run link-settings "$disk/l4/app"
written_through link-settings "$disk/l4/app/TALVENKO.INI" "$disk/l4/victim.ini" \
  "$refs/link-settings/new.ini"

reference link-dangling "$disk/l2/app" "$disk/l2/nif" 1
rm "$disk/l2/nif/osterlin.lsc"
ln -s "$disk/l2/nowhere/file" "$disk/l2/nif/osterlin.lsc"
run link-dangling "$disk/l2/app"
WANT_REASON='リンク先のファイルがありません' check link-dangling "$disk/l2/app" "$disk/l2/nif" 1 new symlink
[ ! -e "$disk/l2/nowhere" ] || fail "link-dangling: the link's target was made"

reference link-to-dir "$disk/l3/app" "$disk/l3/nif" 1
mkdir -p "$disk/l3/victim"
rm "$disk/l3/nif/osterlin.lsc"
ln -s "$disk/l3/victim" "$disk/l3/nif/osterlin.lsc"
run link-to-dir "$disk/l3/app"
WANT_REASON='リンク先がフォルダです' check link-to-dir "$disk/l3/app" "$disk/l3/nif" 1 new symlink
[ -z "$(ls -A "$disk/l3/victim")" ] || fail "link-to-dir: wrote into the linked directory"

# A link that another user planted: it must not send our bytes into a file of its choosing.
reference link-foreign "$disk/l5/app" "$disk/l5/nif" 1
printf 'victim\r\n' >"$disk/l5/victim"
rm "$disk/l5/nif/osterlin.lsc"
ln -s "$disk/l5/victim" "$disk/l5/nif/osterlin.lsc"
chown -h nobody "$disk/l5/nif/osterlin.lsc"
run link-foreign "$disk/l5/app"
WANT_REASON='ほかのユーザーが作ったリンクです' check link-foreign "$disk/l5/app" "$disk/l5/nif" 1 new symlink
[ "$(cat "$disk/l5/victim")" = $'victim\r' ] || fail "link-foreign: written through the link"

# A script with a second name: both names see the new script.
reference hard-link "$disk/h1/app" "$disk/h1/nif" 1
ln "$disk/h1/nif/osterlin.lsc" "$disk/h1/second.lsc"
run hard-link "$disk/h1/app"
check hard-link "$disk/h1/app" "$disk/h1/nif" 0 new new
cmp -s "$disk/h1/second.lsc" "$refs/hard-link/new.lsc" ||
  fail "hard-link: the second name kept the old script"

reference dir-at-name "$disk/d1/app" "$disk/d1/nif" 1
rm "$disk/d1/nif/osterlin.lsc"
mkdir "$disk/d1/nif/osterlin.lsc"
touch "$disk/d1/nif/osterlin.lsc/inside"
run dir-at-name "$disk/d1/app"
SCENARIOS=$((SCENARIOS + 1))
if [ "$RC" -ne 1 ] || [ "$(ls -A "$disk/d1/nif/osterlin.lsc")" != inside ] ||
  [ -n "$(leftover_temps "$disk/d1")" ] ||
  ! grep -qF "$(script_message "$disk/d1/nif/osterlin.lsc")" "$refs/dir-at-name/run.err"; then
  fail "dir-at-name: exit $RC, directory holds: $(ls -A "$disk/d1/nif/osterlin.lsc")"
  sed 's/^/  stderr: /' "$refs/dir-at-name/run.err" >&2
else
  say "ok   dir-at-name: exit 1, the directory untouched, failure told"
fi

say "file-system scenarios: $SCENARIOS, failures: $FAILURES"
[ "$FAILURES" -eq 0 ] || exit 1
