#!/usr/bin/env bash
# The disks a dual-boot machine or a USB stick shares with Windows: NTFS through ntfs-3g and
# lowntfs-3g, FAT through fusefat, exFAT through exfat-fuse, FAT through the kernel, and a file
# system that mounts read-write but writes nothing (fuseiso). Windows' attributes of a replaced
# file, a file named in another letter case, another file's short name. The images are made
# here and mounted in a private mount namespace, which ends with the check. Needs root.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

if [ -z "${VSM_FAULT_NAMESPACE:-}" ]; then
  [ "$(id -u)" -eq 0 ] || die "run as root: the disks are mounts"
  for tool in mkntfs ntfs-3g lowntfs-3g mkfs.fat fusefat mkfs.exfat mount.exfat-fuse fuseiso \
    genisoimage getfattr setfattr losetup; do
    command -v "$tool" >/dev/null || die "$tool is missing: bash tools/install-deps.sh test"
  done
  bin=$(scriptgen_bin)
  make_workdir
  status=0
  VSM_FAULT_NAMESPACE=1 WORK=$WORK BIN=$bin unshare --mount --propagation private -- \
    bash "${BASH_SOURCE[0]}" || status=$?
  exit $status
fi

SCENARIOS=0
LOOPS=()
MOUNTS=()
# A FUSE driver is a process of its own, which would keep the namespace and its image alive.
unmount_all() {
  local m
  for m in "${MOUNTS[@]}"; do umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || true; done
  MOUNTS=()
  # The driver may hold its device a moment after the unmount: detached once it lets go.
  local tries
  for m in "${LOOPS[@]}"; do
    for tries in $(seq 50); do
      losetup -d "$m" 2>/dev/null && ! losetup "$m" >/dev/null 2>&1 && break
      sleep 0.1
    done
    losetup "$m" >/dev/null 2>&1 && fail "loop device $m is still attached"
  done
  LOOPS=()
}
trap 'unmount_all' EXIT

skip() { say "skip $1: $2"; }

# mounted KIND DIR: a fresh 16 MiB disk of KIND mounted at DIR; false, with the reason printed,
# where this machine cannot mount it.
mounted() {
  local kind=$1 dir=$2
  local image=$WORK/$kind.img
  rm -f "$image"
  mkdir -p "$dir"
  truncate -s 16M "$image"
  case $kind in
  ntfs-3g | lowntfs-3g)
    mkntfs -q -F -f "$image" >/dev/null 2>&1 || die "mkntfs failed"
    "$kind" "$image" "$dir" || { skip "$kind" "the mount failed"; return 1; }
    ;;
  lowntfs-3g-ignore-case)
    mkntfs -q -F -f "$image" >/dev/null 2>&1 || die "mkntfs failed"
    lowntfs-3g -o ignore_case "$image" "$dir" || { skip "$kind" "the mount failed"; return 1; }
    ;;
  fusefat)
    mkfs.fat "$image" >/dev/null || die "mkfs.fat failed"
    fusefat -o rw+ "$image" "$dir" >/dev/null 2>&1 || { skip fusefat "the mount failed"; return 1; }
    ;;
  exfat-fuse)
    mkfs.exfat "$image" >/dev/null || die "mkfs.exfat failed"
    # exfat-fuse takes a block device only.
    local loop
    loop=$(losetup -f --show "$image") || { skip exfat-fuse "no loop device"; return 1; }
    LOOPS+=("$loop")
    mount.exfat-fuse "$loop" "$dir" >/dev/null 2>&1 || { skip exfat-fuse "the mount failed"; return 1; }
    ;;
  vfat)
    mkfs.fat "$image" >/dev/null || die "mkfs.fat failed"
    mount -t vfat -o loop "$image" "$dir" 2>/dev/null || { skip vfat "the mount failed"; return 1; }
    ;;
  esac
  MOUNTS+=("$dir")
}

# settle DISK [SCRIPTNAME]: settings in DISK/app that point at DISK/nif, and nifterm.exe there.
settle() {
  local disk=$1 name=${2:-osterlin}
  rm -rf "${disk:?}/app" "$disk/nif"
  mkdir -p "$disk/app" "$disk/nif"
  # Made beside and copied: fusefat refuses a write that appends.
  write_settings "$WORK/settings" "NIFTERM=$disk/nif/" "SCRIPTNAME=$name"
  cp "$WORK/settings" "$disk/app/TALVENKO.INI"
  : >"$disk/nif/nifterm.exe"
}

# press LABEL APP: the program, its exit status in RC and its messages in ERR.
press() {
  ERR=$WORK/$1.err
  RC=0
  "$BIN" "$2" 2>"$ERR" || RC=$?
}

# verdict LABEL PROBLEM...: one scenario's outcome, the messages shown when it failed.
verdict() {
  local label=$1
  shift
  SCENARIOS=$((SCENARIOS + 1))
  local problems=()
  local p
  for p in "$@"; do [ -z "$p" ] || problems+=("$p"); done
  local temps
  temps=$(leftover_temps "$WORK/disks")
  [ -z "$temps" ] || problems+=("temporary files left: $temps")
  if [ ${#problems[@]} -gt 0 ]; then
    fail "$label: ${problems[*]}"
    sed 's/^/  stderr: /' "$ERR" >&2
  else
    say "ok   $label"
  fi
}

# The names the folder lists, but nifterm.exe, on one line.
listed() { (cd "$1" && ls -A | grep -vx nifterm.exe | sort | tr '\n' ' ' | sed 's/ $//'); }
is_new_script() { grep -q '^end' "$1" 2>/dev/null; }
told() { grep -qF "$1" "$ERR" || echo "not told: $1"; }

ntfs_attributes() {
  getfattr --absolute-names -n system.ntfs_attrib_be -e hex "$1" 2>/dev/null |
    sed -n 's/^system.ntfs_attrib_be=0x//p'
}
# FAT_IOCTL_GET_ATTRIBUTES and FAT_IOCTL_SET_ATTRIBUTES of linux/msdos_fs.h.
fat_attributes() {
  python3 - "$1" "${2:-}" <<'EOF'
import fcntl, os, struct, sys
fd = os.open(sys.argv[1], os.O_RDONLY)
if sys.argv[2]:
    fcntl.ioctl(fd, 0x40047211, struct.pack("I", int(sys.argv[2], 16)))
print("%02x" % struct.unpack("I", fcntl.ioctl(fd, 0x80047210, b"\0" * 4))[0])
EOF
}

READ_ONLY_FILE='読み取り専用のファイルです'
OTHER_FILE='別のファイルの短い名前（8.3 形式）と同じ名前です'
NO_WRITES='この場所にはファイルを書き込めません'

# An OsterLin.lsc copied from Windows is replaced under its own name, with no twin beside it.
keeps_case() {
  local driver=$1 d=$2
  settle "$d"
  printf 'old\r\n' >"$d/nif/OsterLin.lsc"
  press "$driver-case" "$d/app"
  verdict "$driver-case: OsterLin.lsc replaced under its own name, no twin beside it" \
    "$([ "$RC" -eq 0 ] || echo "exit $RC")" \
    "$([ "$(listed "$d/nif")" = OsterLin.lsc ] || echo "the folder lists: $(listed "$d/nif")")" \
    "$(is_new_script "$d/nif/OsterLin.lsc" || echo "OsterLin.lsc was not replaced")"
}

disks=$WORK/disks
mkdir -p "$disks"

if [ ! -c /dev/fuse ]; then
  skip "ntfs-3g, lowntfs-3g, fusefat, exfat-fuse, fuseiso" "this machine has no /dev/fuse"
else
  # --- NTFS: Windows' attributes in system.ntfs_attrib_be; names told apart by case ------
  for driver in ntfs-3g lowntfs-3g; do
    d=$disks/$driver
    mounted "$driver" "$d" || continue

    settle "$d"
    printf 'old\r\n' >"$d/nif/osterlin.lsc"
    setfattr -n system.ntfs_attrib_be -v 0x00000021 "$d/nif/osterlin.lsc"
    press "$driver-read-only" "$d/app"
    verdict "$driver-read-only: a script marked read-only in Windows is refused and told" \
      "$([ "$RC" -eq 1 ] || echo "exit $RC")" \
      "$([ "$(cat "$d/nif/osterlin.lsc")" = $'old\r' ] || echo "the script was replaced")" \
      "$([ "$(ntfs_attributes "$d/nif/osterlin.lsc")" = 00000021 ] || echo "attributes now $(ntfs_attributes "$d/nif/osterlin.lsc")")" \
      "$(told "$(script_message "$d/nif/osterlin.lsc")")" "$(told "理由: $READ_ONLY_FILE")"

    settle "$d"
    printf 'old\r\n' >"$d/nif/osterlin.lsc"
    setfattr -n system.ntfs_attrib_be -v 0x00000026 "$d/app/TALVENKO.INI"
    setfattr -n system.ntfs_attrib_be -v 0x00000002 "$d/nif/osterlin.lsc"
    press "$driver-kept" "$d/app"
    verdict "$driver-kept: hidden and system kept, archive set, on both files" \
      "$([ "$RC" -eq 0 ] || echo "exit $RC")" \
      "$(is_new_script "$d/nif/osterlin.lsc" || echo "the script was not replaced")" \
      "$([ "$(ntfs_attributes "$d/app/TALVENKO.INI")" = 00000026 ] || echo "settings' attributes $(ntfs_attributes "$d/app/TALVENKO.INI")")" \
      "$([ "$(ntfs_attributes "$d/nif/osterlin.lsc")" = 00000022 ] || echo "script's attributes $(ntfs_attributes "$d/nif/osterlin.lsc")")"

    keeps_case "$driver" "$d"

    unmount_all
  done

  # Windows gives a long name a short one too, which ntfs-3g stores and, where it ignores case
  # as Windows does, opens the file by; the folder lists only the long name.
  d=$disks/ntfs-ignore-case
  if mounted lowntfs-3g-ignore-case "$d"; then
    settle "$d" 'OSTERL~1'
    printf 'long\r\n' >"$d/nif/osterlinlongname.lsc"
    setfattr -n system.ntfs_dos_name -v 'OSTERL~1.LSC' "$d/nif/osterlinlongname.lsc"
    if [ "$(cat "$d/nif/OSTERL~1.lsc" 2>/dev/null)" != $'long\r' ]; then
      skip ntfs-short-name "lowntfs-3g opens no file by its short name"
    else
      press ntfs-short-name "$d/app"
      verdict "ntfs-short-name: another file's short name refused and told" \
        "$([ "$RC" -eq 1 ] || echo "exit $RC")" \
        "$([ "$(cat "$d/nif/osterlinlongname.lsc")" = $'long\r' ] || echo "the long-named file was replaced")" \
        "$(told "理由: $OTHER_FILE")"
    fi
    unmount_all
  fi

  # --- FAT and exFAT through FUSE: one file whatever the case of its name --------------
  for driver in fusefat exfat-fuse; do
    d=$disks/$driver
    mounted "$driver" "$d" || continue
    keeps_case "$driver" "$d"
    unmount_all
  done

  # --- A file system that mounts read-write but writes nothing ---------------------------
  iso=$disks/iso
  mkdir -p "$WORK/iso-tree/nif" "$iso"
  : >"$WORK/iso-tree/nif/nifterm.exe"
  genisoimage -quiet -o "$WORK/nif.iso" "$WORK/iso-tree" || die "genisoimage failed"
  if fuseiso "$WORK/nif.iso" "$iso"; then
    MOUNTS+=("$iso")
    mkdir -p "$disks/iso-app"
    write_settings "$disks/iso-app/TALVENKO.INI" "NIFTERM=$iso/nif/"
    press fuseiso "$disks/iso-app"
    verdict "fuseiso: a place that writes nothing is told as one" \
      "$([ "$RC" -eq 1 ] || echo "exit $RC")" "$(told "$(script_message "$iso/nif/osterlin.lsc")")" \
      "$(told "理由: $NO_WRITES")"
    unmount_all
  else
    skip fuseiso "the mount failed"
  fi
fi

# --- FAT through the kernel: attributes behind its ioctl, short names that open files -----
if ! grep -qw vfat /proc/filesystems && ! { command -v modprobe >/dev/null && modprobe vfat 2>/dev/null; }; then
  skip "vfat" "this kernel has no vfat driver ($(uname -r))"
elif mounted vfat "$disks/vfat"; then
  d=$disks/vfat
  settle "$d"
  printf 'old\r\n' >"$d/nif/osterlin.lsc"
  fat_attributes "$d/nif/osterlin.lsc" 21 >/dev/null
  press vfat-read-only "$d/app"
  verdict "vfat-read-only: a read-only script refused and told" \
    "$([ "$RC" -eq 1 ] || echo "exit $RC")" \
    "$([ "$(cat "$d/nif/osterlin.lsc")" = $'old\r' ] || echo "the script was replaced")" \
    "$(told "理由: $READ_ONLY_FILE")"

  settle "$d"
  printf 'old\r\n' >"$d/nif/osterlin.lsc"
  fat_attributes "$d/app/TALVENKO.INI" 06 >/dev/null
  press vfat-kept "$d/app"
  verdict "vfat-kept: hidden and system kept, archive set" \
    "$([ "$RC" -eq 0 ] || echo "exit $RC")" \
    "$([ "$(fat_attributes "$d/app/TALVENKO.INI")" = 26 ] || echo "attributes $(fat_attributes "$d/app/TALVENKO.INI")")"

  settle "$d" 'OSTERL~1'
  printf 'long\r\n' >"$d/nif/osterlinlongname.lsc"
  press vfat-short-name "$d/app"
  verdict "vfat-short-name: another file's short name refused and told" \
    "$([ "$RC" -eq 1 ] || echo "exit $RC")" \
    "$([ "$(cat "$d/nif/osterlinlongname.lsc")" = $'long\r' ] || echo "the long-named file was replaced")" \
    "$(told "理由: $OTHER_FILE")"
  unmount_all
fi

say "windows-disk scenarios: $SCENARIOS, failures: $FAILURES"
[ "$FAILURES" -eq 0 ] || exit 1
