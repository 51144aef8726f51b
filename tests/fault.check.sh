#!/usr/bin/env bash
# Faults while the settings file and the script are written: failing system calls, full and
# read-only disks, vanishing directories, planted links, missing permissions, the FUSE drivers
# of NTFS, FAT and exFAT; and the order of the calls that makes a finished replacement last.
set -euo pipefail
here=$(dirname "$0")/fault
status=0
for part in sync_order syscalls filesystems permissions fuse_names; do
  echo "--- fault: $part"
  start=$SECONDS
  bash "$here/$part.sh" || status=1
  echo "--- fault: $part took $((SECONDS - start)) s"
done
[ "$status" -eq 0 ] || echo "fault checks FAILED" >&2
exit $status
