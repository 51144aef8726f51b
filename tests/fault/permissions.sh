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

# Whose the file at the target's name is, apart from the folder. A user who may write the
# folder could rename over another user's file, yet must not: the file's mode is its owner's
# word. A file the user may write through a supplementary group is replaced, and the new one
# keeps that group and mode, so the others of the group still may write it.
# A group that no one uses: setpriv gives it to the user for the run, so none is made.
group=4242
while getent group "$group" >/dev/null; do group=$((group + 1)); done
denied='アクセスする権限がありません'
# LABEL FILE DIR_OWNER DIR_MODE FILE_OWNER FILE_MODE GROUP RC SETTINGS SCRIPT AFTER: FILE (ini
# or lsc) and its directory get the owner and mode given after the reference run; the run
# holds GROUP too (- for none); AFTER is the file's "uid:gid mode" when the run is done.
ownership_cases=(
  "others-script-open-dir   lsc 0:0             777 0:0      644 -      1 new old 0:0 644"
  "others-script-own-dir    lsc $nobody:$nobody 755 0:0      644 -      1 new old 0:0 644"
  "others-settings-open-dir ini 0:0             777 0:0      644 -      0 old new 0:0 644"
  "group-script             lsc 0:$group        775 0:$group 664 $group 0 new new $nobody:$group 664"
  "group-settings           ini 0:$group        775 0:$group 664 $group 0 new new $nobody:$group 664"
)
for row in "${ownership_cases[@]}"; do
  read -r label which dir_owner dir_mode file_owner file_mode extra rc want_settings want_script \
    after_owner after_mode <<<"$row"
  if [ "$extra" = - ]; then
    RUNNER=(setpriv --reuid=$nobody --regid=$nobody --clear-groups --)
  else
    RUNNER=(setpriv --reuid=$nobody --regid=$nobody --groups="$extra" --)
  fi
  EARLIER_MODE=$file_mode
  case_dirs "$label"
  reference "$label" "$APP" "$NIF" 1
  if [ "$which" = ini ]; then
    dir=$APP file=$APP/TALVENKO.INI named=$(settings_message "$APP/TALVENKO.INI")
  else
    dir=$NIF file=$NIF/osterlin.lsc named=$(script_named "$NIF/osterlin.lsc")
  fi
  chown "$dir_owner" "$dir"
  chmod "$dir_mode" "$dir"
  chown "$file_owner" "$file"
  chmod "$file_mode" "$file"
  run "$label" "$APP"
  check "$label" "$APP" "$NIF" "$rc" "$want_settings" "$want_script"
  got=$(stat -c '%u:%g %a' "$file")
  told=
  refused=no
  [ "$rc" -eq 0 ] && [ "$want_settings" = new ] || refused=yes
  if [ "$refused" = yes ] && grep -F "$named" "$refs/$label/run.err" | grep -qF "$denied"; then
    told=", refusal told"
  fi
  if [ "$got" != "$after_owner $after_mode" ]; then
    fail "$label: $file is $got, expected $after_owner $after_mode"
  elif [ "$refused" = yes ] && [ -z "$told" ]; then
    fail "$label: the refusal of $file not told as: $denied"
    sed 's/^/  stderr: /' "$refs/$label/run.err" >&2
  else
    say "ok   $label: $(basename "$file") is $got$told"
  fi
done
RUNNER=(setpriv --reuid=$nobody --regid=$nobody --clear-groups --)
EARLIER_MODE=644

say "permission scenarios: $SCENARIOS, failures: $FAILURES"
[ "$FAILURES" -eq 0 ] || exit 1
