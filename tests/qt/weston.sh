#!/usr/bin/env bash
# Runs COMMAND... as a Wayland client of a headless weston of its own (Debian's weston, whose
# headless backend offers no seat: no keyboard, no pointer), and the compositor's log when it
# fails. With --keyboard, weston's X11 backend on an Xvfb of its own gives it a seat with a
# keyboard and a pointer, and the client VSM_WAYLAND_KEYBOARD=1 and VSM_WESTON_X_DISPLAY. The compositor shows no panel
# (no clock changing its picture) and lets its clients take its picture (weston-screenshooter),
# which the client is told by VSM_WESTON_SCREENSHOTS=1.
#   weston.sh [--keyboard] COMMAND...
set -uo pipefail
backend=(--backend=headless-backend.so --use-pixman)
if [ "${1:-}" = --keyboard ]; then
  shift
  [ -n "${VSM_WESTON_XVFB:-}" ] || VSM_WESTON_XVFB=1 exec "$(dirname "$0")/xvfb.sh" "$0" --keyboard "$@"
  backend=(--backend=x11-backend.so --use-pixman --width=1024 --height=768)
  export VSM_WAYLAND_KEYBOARD=1
  # The X display under weston's window, where a test may press real keys (xdotool).
  export VSM_WESTON_X_DISPLAY=$DISPLAY
fi
runtime=$(mktemp -d "${TMPDIR:-/tmp}/vsm-weston.XXXXXX")
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=vsm-weston QT_QPA_PLATFORM=wayland
export VSM_WESTON_SCREENSHOTS=1
printf '[shell]\npanel-position=none\nbackground-color=0xff336699\n' >"$runtime/weston.ini"
weston --config="$runtime/weston.ini" --debug "${backend[@]}" --socket="$WAYLAND_DISPLAY" \
  --idle-time=0 \
  >"$runtime/weston.log" 2>&1 &
weston_pid=$!
cleanup() {
  kill "$weston_pid" 2>/dev/null
  wait "$weston_pid" 2>/dev/null
  rm -rf "$runtime"
}
trap cleanup EXIT
# The socket comes once the compositor is up; bounded only against one that never starts.
for _ in $(seq 300); do
  [ -S "$runtime/$WAYLAND_DISPLAY" ] && break
  kill -0 "$weston_pid" 2>/dev/null || break
  sleep 0.05
done
if [ ! -S "$runtime/$WAYLAND_DISPLAY" ]; then
  echo "weston did not start:" >&2
  cat "$runtime/weston.log" >&2
  exit 1
fi
# Qt's choice of input method as a fresh session makes it, whatever the caller's.
env -u DISPLAY -u QT_IM_MODULE -u QT_WAYLAND_TEXT_INPUT_PROTOCOL "$@"
status=$?
[ "$status" -eq 0 ] || { echo "--- weston's log" >&2; cat "$runtime/weston.log" >&2; }
exit "$status"
