#!/usr/bin/env bash
# Runs COMMAND... on an Xvfb of its own, which picks a free display itself (-displayfd):
# xvfb-run -a looks for one by the lock files in /tmp, and two tests started at once were seen
# to take the same display, one of them then finding no server there.
#   xvfb.sh COMMAND...
set -uo pipefail
work=$(mktemp -d "${TMPDIR:-/tmp}/vsm-xvfb.XXXXXX")
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/log" 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 300); do
  [ -s "$work/display" ] || ! kill -0 "$xvfb" 2>/dev/null && break
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  echo "xvfb.sh: Xvfb did not start" >&2
  cat "$work/log" >&2
  exit 1
fi
DISPLAY=:$(head -n1 "$work/display") "$@"
status=$?
exit $status
