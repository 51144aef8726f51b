#!/usr/bin/env bash
# The FUSE drivers of NTFS, FAT and exFAT (ntfs-3g, fusefat, exfat-fuse), as a Linux desktop
# mounts a Windows partition or a USB disk, on images made here. A second process polls the
# script's name while the program replaces the script again and again: these drivers drop the
# old name before the rename, and the moments the name was missing are counted and shown; every
# run must leave the script whole. Then the state a power cut in such a moment
# leaves (the name gone, the new script only in the writer's temporary): the next run keeps the
# temporary under a name of its own, tells it, and writes the script. Each driver is skipped,
# with the reason, where FUSE or the driver is missing. Needs root for the mounts, which live in
# a private mount namespace.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

if [ -z "${VSM_FAULT_NAMESPACE:-}" ]; then
  [ "$(id -u)" -eq 0 ] || die "run as root: the images are mounts"
  if [ ! -c /dev/fuse ]; then
    say "skipped: no /dev/fuse on this machine, so no FUSE driver can mount the images"
    exit 0
  fi
  bin=$(scriptgen_bin)
  make_workdir
  g++ -std=c++20 -O2 -Wall -Wextra -Wpedantic -Werror -o "$WORK/name_poller" \
    "$ROOT/tests/fault/name_poller.cpp" || die "could not build the poller"
  status=0
  VSM_FAULT_NAMESPACE=1 WORK=$WORK BIN=$bin unshare --mount --propagation private -- \
    bash "${BASH_SOURCE[0]}" || status=$?
  exit $status
fi

REPLACES=30
LOOP=

# mount_image KIND MOUNT: a fresh image of KIND mounted at MOUNT by its FUSE driver; prints why
# not and fails where that cannot be.
mount_image() {
  local kind=$1 mnt=$2 img=$WORK/$1.img
  truncate -s 64M "$img"
  mkdir -p "$mnt"
  case $kind in
    ntfs-3g)
      command -v mkntfs >/dev/null && command -v ntfs-3g >/dev/null || { echo "ntfs-3g is not installed"; return 1; }
      mkntfs -F -Q -q "$img" >/dev/null 2>&1 && ntfs-3g "$img" "$mnt" >/dev/null 2>&1 ;;
    fusefat)
      command -v mkfs.fat >/dev/null && command -v fusefat >/dev/null || { echo "fusefat or dosfstools is not installed"; return 1; }
      mkfs.fat -F 32 "$img" >/dev/null 2>&1 && fusefat -o rw+ "$img" "$mnt" >/dev/null 2>&1 ;;
    exfat-fuse)
      command -v mkfs.exfat >/dev/null && command -v mount.exfat-fuse >/dev/null || { echo "exfat-fuse or exfatprogs is not installed"; return 1; }
      # A block device, as the driver wants one: the image through a loop device.
      mkfs.exfat "$img" >/dev/null 2>&1 || { echo "mkfs.exfat failed"; return 1; }
      LOOP=$(losetup -f --show "$img" 2>/dev/null) || { echo "no loop device for the image"; return 1; }
      mount.exfat-fuse "$LOOP" "$mnt" >/dev/null 2>&1 ;;
  esac
  mountpoint -q "$mnt" || { echo "the driver did not mount the image"; return 1; }
}

for kind in ntfs-3g fusefat exfat-fuse; do
  mnt=$WORK/mnt-$kind
  if ! why=$(mount_image "$kind" "$mnt"); then
    say "skipped: $kind: $why"
    continue
  fi
  app=$mnt/app nif=$mnt/nif
  mkdir -p "$app" "$nif" "$WORK/ref-$kind"
  # Each file made whole elsewhere and copied in: fusefat refuses a write that appends to a
  # file it has already written (EPERM), as the shell's >> would.
  heavy_settings "$WORK/ref-$kind/TALVENKO.INI" "$nif/" 1500
  cp "$WORK/ref-$kind/TALVENKO.INI" "$app/TALVENKO.INI"
  : >"$nif/nifterm.exe"
  "$BIN" "$app" 2>"$WORK/ref-$kind/err" || die "$kind: the first run failed: $(cat "$WORK/ref-$kind/err")"
  cp "$nif/osterlin.lsc" "$WORK/ref-$kind/new.lsc"

  # The same script written again and again, and read as often as it can be meanwhile.
  stop=$WORK/stop-$kind
  "$WORK/name_poller" "$nif/osterlin.lsc" "$WORK/ref-$kind/new.lsc" "$stop" >"$WORK/poll-$kind" &
  poller=$!
  failed_runs=0
  for _ in $(seq "$REPLACES"); do "$BIN" "$app" 2>/dev/null || failed_runs=$((failed_runs + 1)); done
  touch "$stop"
  wait "$poller"
  read -r polls missing torn <"$WORK/poll-$kind"
  SCENARIOS=$((SCENARIOS + 1))
  # What a reader meets is the driver's doing, shown rather than judged: the name missing, or
  # (fusefat) an open in that moment reading no whole file.
  say "     $kind: the script's name missing $missing times in $polls polls over $REPLACES replaces; $torn opens read no whole script"
  if [ "$failed_runs" -ne 0 ] ||
    ! cmp -s "$nif/osterlin.lsc" "$WORK/ref-$kind/new.lsc" || [ -n "$(leftover_temps "$mnt")" ]; then
    fail "$kind: $failed_runs runs failed, temporaries: $(leftover_temps "$mnt")"
  else
    say "ok   $kind: every run wrote the script whole, nothing left beside it"
  fi

  # A power cut while the name was missing: only the temporary holds the script.
  SCENARIOS=$((SCENARIOS + 1))
  stranded=.vsm-1-0123456789abcdef-osterlin.lsc.tmp
  mv "$nif/osterlin.lsc" "$nif/$stranded"
  write_settings "$WORK/ref-$kind/TALVENKO.INI" "NIFTERM=$nif/" "MAINICHI=XYZ98765"
  cp "$WORK/ref-$kind/TALVENKO.INI" "$app/TALVENKO.INI"
  RC=0
  "$BIN" "$app" 2>"$WORK/ref-$kind/run.err" || RC=$?
  kept=$nif/osterlin.lsc.kept-0123456789abcdef
  if [ "$RC" -ne 0 ] || ! cmp -s "$kept" "$WORK/ref-$kind/new.lsc" ||
    ! grep -qF "「$kept」として残しました" "$WORK/ref-$kind/run.err" ||
    [ ! -s "$nif/osterlin.lsc" ] || cmp -s "$nif/osterlin.lsc" "$WORK/ref-$kind/new.lsc" ||
    [ -n "$(leftover_temps "$mnt")" ]; then
    fail "$kind: stranded temporary: exit $RC, kept $(ls -A "$nif" | tr '\n' ' ')"
    sed 's/^/  stderr: /' "$WORK/ref-$kind/run.err" >&2
  else
    say "ok   $kind: a stranded temporary kept whole as $(basename "$kept") and told; the script written"
  fi
  umount "$mnt"
  if [ -n "${LOOP:-}" ]; then losetup -d "$LOOP" || true; LOOP=; fi
done

say "FUSE scenarios: $SCENARIOS, failures: $FAILURES"
[ "$FAILURES" -eq 0 ] || exit 1
