#!/usr/bin/env bash
# Permission faults, met by an unprivileged user (root ignores directory modes): directories
# the user may not write, a shared sticky directory holding another user's script, a settings
# file the user may not read. Same checks as for every other fault.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

[ "$(id -u)" -eq 0 ] || die "run as root: the scenarios switch to the user nobody"
command -v setpriv >/dev/null || die "setpriv is missing; tools/install-deps.sh test installs it"
built=$(scriptgen_bin)
make_workdir
# The user nobody may not be able to enter the build tree, nor the directory this was started in.
BIN=$(readable_copy "$built")
cd "$WORK"
refs=$WORK/refs
nobody=65534
RUNNER=(setpriv --reuid=$nobody --regid=$nobody --clear-groups --)
PREPARE_OWNER=$nobody:$nobody
EARLIER_MODE=644 # readable by all, so that a locked directory alone keeps the user out
"${RUNNER[@]}" test -x "$BIN" || die "the user nobody cannot run $BIN"

# case_dirs NAME: APP and NIF below a fresh directory, both the user's own for the reference.
case_dirs() {
  APP=$WORK/$1/app
  NIF=$WORK/$1/nif
  mkdir -p "$APP" "$NIF"
  chmod 755 "$WORK/$1"
  chown -R $nobody:$nobody "$APP" "$NIF"
}

case_dirs settings-dir-locked
reference settings-dir-locked "$APP" "$NIF" 1
chown -R root:root "$APP"
run settings-dir-locked "$APP"
check settings-dir-locked "$APP" "$NIF" 0 old new

case_dirs script-dir-locked
reference script-dir-locked "$APP" "$NIF" 1
chown -R root:root "$NIF"
run script-dir-locked "$APP"
check script-dir-locked "$APP" "$NIF" 1 new old

# Anyone may add files to a sticky directory, but only its owner may replace root's script.
case_dirs sticky-shared
reference sticky-shared "$APP" "$NIF" 1
chown -R root:root "$NIF"
chmod 1777 "$NIF"
run sticky-shared "$APP"
check sticky-shared "$APP" "$NIF" 1 new old

# A settings file the user may not read: told, and never replaced by the defaults that the run
# goes on from; the script's directory is then unknown.
case_dirs settings-unreadable
reference settings-unreadable "$APP" "$NIF" 1
chown root:root "$APP/TALVENKO.INI"
chmod 600 "$APP/TALVENKO.INI"
run settings-unreadable "$APP"
SCENARIOS=$((SCENARIOS + 1))
err=$refs/settings-unreadable/run.err
settings=$(state_of "$APP/TALVENKO.INI" "$refs/settings-unreadable/old.ini" /dev/null)
script=$(state_of "$NIF/osterlin.lsc" "$refs/settings-unreadable/old.lsc" /dev/null)
if [ "$settings" != old ] || [ "$script" != old ] || [ -n "$(leftover_temps "$WORK/settings-unreadable")" ] ||
  ! grep -qF "$(settings_message "$APP/TALVENKO.INI")を読み込めませんでした" "$err" ||
  ! grep -qF "$(settings_message "$APP/TALVENKO.INI")は起動時に読み込めなかった" "$err" ||
  ! grep -qF "$NIFTERM_MESSAGE" "$err"; then
  fail "settings-unreadable: settings $settings, script $script (both must be old)"
  sed 's/^/  stderr: /' "$err" >&2
else
  say "ok   settings-unreadable: reading and the refused save told, settings old, script old"
fi

say "permission scenarios: $SCENARIOS, failures: $FAILURES"
[ "$FAILURES" -eq 0 ] || exit 1
