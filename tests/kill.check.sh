#!/usr/bin/env bash
# The largest script (every conference, 32767 items each, about 70 MB) is written while the
# program is killed with SIGKILL at a random moment. Afterwards the settings file and the script
# are each the earlier file or the whole new one, and a temporary file that a killed run left
# behind is gone after the next successful run in that directory.
#   VSM_KILL_TRIALS  number of kills (default 60)
#   VSM_KILL_SEED    seed of the kill moments, to repeat a run (default: the clock)
set -euo pipefail
source "$(dirname "$0")/fault/lib.sh"

trials=${VSM_KILL_TRIALS:-60}
seed=${VSM_KILL_SEED:-$(date +%s)}
RANDOM=$seed
BIN=$(scriptgen_bin)
make_workdir

# The program's directory is also Nifterm's, so both files and their temporaries meet there.
dir=$WORK/prog
ref=$WORK/ref
mkdir -p "$dir" "$ref"
touch "$dir/nifterm.exe"
heavy_settings "$ref/small.ini" "$dir/" 1
cp "$ref/small.ini" "$dir/TALVENKO.INI"
"$BIN" "$dir" || die "run with small settings failed"
cp "$dir/osterlin.lsc" "$ref/old.lsc" # a whole earlier script
heavy_settings "$ref/old.ini" "$dir/" 32767

now_us() { echo $(($(date +%s%N) / 1000)); }
restore() {
  cp "$ref/old.ini" "$dir/TALVENKO.INI"
  cp "$ref/old.lsc" "$dir/osterlin.lsc"
}

# The new files, and how long an undisturbed run takes (the longest of three).
longest=0
for _ in 1 2 3; do
  restore
  start=$(now_us)
  "$BIN" "$dir" || die "undisturbed run of the largest script failed"
  took=$(($(now_us) - start))
  [ "$took" -le "$longest" ] || longest=$took
done
cp "$dir/TALVENKO.INI" "$ref/new.ini"
cp "$dir/osterlin.lsc" "$ref/new.lsc"
say "largest script: $(stat -c %s "$ref/new.lsc") bytes in at most $((longest / 1000)) ms; seed $seed"

killed=0
finished=0
temps_left=0
declare -A outcomes=()
for trial in $(seq 1 "$trials"); do
  restore
  # Anywhere from before the program starts to a little after an undisturbed run would end;
  # every third kill within the first tenth, where the settings file is written.
  span=$((longest * 13 / 10))
  [ $((trial % 3)) -ne 0 ] || span=$((longest / 10))
  delay=$(((RANDOM * 32768 + RANDOM) % (span + 1)))
  "$BIN" "$dir" 2>"$WORK/err" &
  pid=$!
  sleep "$(printf '%d.%06d' $((delay / 1000000)) $((delay % 1000000)))"
  kill -KILL "$pid" 2>/dev/null || true
  rc=0
  { wait "$pid"; } 2>/dev/null || rc=$? # without the shell's "Killed" notice
  settings=$(state_of "$dir/TALVENKO.INI" "$ref/old.ini" "$ref/new.ini")
  script=$(state_of "$dir/osterlin.lsc" "$ref/old.lsc" "$ref/new.lsc")
  temps=$(leftover_temps "$dir")
  label="trial $trial (kill after ${delay} us, exit $rc)"

  if [ "$rc" -eq 0 ]; then
    finished=$((finished + 1))
    [ "$settings" = new ] && [ "$script" = new ] && [ -z "$temps" ] ||
      fail "$label: finished, but settings $settings, script $script, temps: $temps"
  else
    killed=$((killed + 1))
    [ "$rc" -eq 137 ] || fail "$label: ended with $rc instead of being killed"
  fi
  [ "$settings" = old ] || [ "$settings" = new ] || fail "$label: settings file is $settings"
  [ "$script" = old ] || [ "$script" = new ] || fail "$label: script is $script"
  key="settings $settings, script $script, temp $([ -n "$temps" ] && echo left || echo none)"
  outcomes["$key"]=$((${outcomes["$key"]:-0} + 1))

  if [ -n "$temps" ]; then
    # The next successful run in the same directory clears what the killed one left.
    temps_left=$((temps_left + 1))
    cp "$ref/small.ini" "$dir/TALVENKO.INI"
    "$BIN" "$dir" 2>"$WORK/err" || fail "$label: the run after the kill failed: $(cat "$WORK/err")"
    rest=$(leftover_temps "$dir")
    [ -z "$rest" ] || fail "$label: temporaries survived the next run: $rest"
  fi
done

say "trials: $trials, killed: $killed, finished before the kill: $finished"
say "killed runs that left a temporary file, cleared by the next run: $temps_left"
for k in "${!outcomes[@]}"; do say "  $k: ${outcomes[$k]}"; done | sort
[ "$temps_left" -gt 0 ] ||
  fail "no kill landed while a file was being written; raise VSM_KILL_TRIALS"
[ "$FAILURES" -eq 0 ] || die "$FAILURES trials broke a guarantee (seed $seed)"
say "killed writes: every file was the earlier one or the whole new one"
