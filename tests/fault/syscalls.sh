#!/usr/bin/env bash
# Fails the N-th call of a system call (or every call from the N-th on) with an error, for N
# from 1 until a run no longer reaches the fault, and checks the settings file and the script
# after every run: each is the earlier file or the whole new one, no temporary file is left,
# and whatever was not replaced was told to the user, naming the file.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

command -v strace >/dev/null || die "strace is missing; tools/install-deps.sh test installs it"
bin=$(scriptgen_bin)
make_workdir

# Narrower sets through the environment help when chasing one failure.
read -r -a SYSCALLS <<<"${VSM_FAULT_SYSCALLS:-openat read write fsync close rename}"
read -r -a ERRORS <<<"${VSM_FAULT_ERRORS:-ENOSPC EIO EXDEV EACCES}"
MODES=(once onward)
MAX_N=400 # far above the calls of one run; reaching it means the loop never ended

case_dir=$WORK/case
app=$case_dir/app
nif=$case_dir/nif
ini=$app/TALVENKO.INI
script=$nif/osterlin.lsc

template=$WORK/template
mkdir -p "$template/app" "$template/nif"
heavy_settings "$template/app/TALVENKO.INI" "$nif/"
touch "$template/nif/nifterm.exe"
old_script "$template/nif/osterlin.lsc"
restore() {
  rm -rf "$case_dir"
  cp -a "$template" "$case_dir"
}

# What an undisturbed run writes.
ref=$WORK/ref
mkdir -p "$ref"
restore
"$bin" "$app" 2>"$ref/err" || die "undisturbed run failed: $(cat "$ref/err")"
[ "$(cat "$ref/err")" = "$MADE_MESSAGE" ] || die "undisturbed run printed: $(cat "$ref/err")"
cp "$ini" "$ref/TALVENKO.INI"
cp "$script" "$ref/osterlin.lsc"
say "script under test: $(stat -c %s "$ref/osterlin.lsc") bytes"

declare -A injected_count=() outcome_count=()

# A message reached standard error, or the program tried to write it there and that write was
# one that failed. The driver's error stream gives up after its first failed write, so later
# messages of that run are not even tried.
told() {
  local message=$1
  grep -qF "$message" "$WORK/err" || grep -F 'write(2' "$WORK/log" | grep -qF 'INJECTED'
}

# Checks one finished run; returns 1 when the fault was never reached.
check_run() {
  local label=$1 rc=$2 err=$3 log=$4
  local injected settings_state script_state where=none
  injected=$(grep -m1 'INJECTED' "$log" || true)
  settings_state=$(state_of "$ini" "$template/app/TALVENKO.INI" "$ref/TALVENKO.INI")
  script_state=$(state_of "$script" "$template/nif/osterlin.lsc" "$ref/osterlin.lsc")
  if [ -n "$injected" ]; then
    where=elsewhere
    [[ $injected == *"$case_dir"* ]] && where=ours
  fi
  local problems=()

  # A settings file that could not be read is never replaced, so it too is old or new.
  [ "$settings_state" = new ] || [ "$settings_state" = old ] ||
    problems+=("settings file is $settings_state")
  [ "$script_state" = new ] || [ "$script_state" = old ] || problems+=("script is $script_state")
  local temps
  temps=$(leftover_temps "$case_dir")
  [ -z "$temps" ] || problems+=("temporary files left: $temps")

  local started=yes
  if [ "$rc" -eq 127 ] && grep -q 'error while loading shared libraries' "$err"; then
    started=no # the loader gave up before the program ran: nothing may have changed
    [ "$settings_state" = old ] && [ "$script_state" = old ] || problems+=("changed files")
  elif [ -z "$injected" ]; then
    [ "$rc" -eq 0 ] && [ "$settings_state" = new ] && [ "$script_state" = new ] &&
      [ "$(cat "$err")" = "$MADE_MESSAGE" ] ||
      problems+=("undisturbed run did not succeed cleanly (exit $rc)")
  else
    [ "$rc" -eq 0 ] || [ "$rc" -eq 1 ] || problems+=("exit status $rc")
    [ "$rc" -eq 0 ] && [ "$script_state" != new ] && problems+=("exit 0 with no new script")
    if [ "$script_state" != new ] || [ "$rc" -ne 0 ]; then
      [ "$rc" -eq 1 ] || problems+=("script not replaced, yet exit status $rc")
      told "$(script_message "$script")" || told "$NIFTERM_MESSAGE" || told "$CONVERTER_MESSAGE" ||
        problems+=("script failure not told")
    fi
    if [ "$settings_state" != new ]; then
      told "$(settings_message "$ini")" || told "$CONVERTER_MESSAGE" ||
        problems+=("settings failure not told")
    fi
    # Every line on standard error is one of the program's messages, naming what failed.
    local line
    while IFS= read -r line; do
      [[ $line == "$(settings_message "$ini")"* || $line == "$(script_named "$script")"* ||
        $line == "$NIFTERM_MESSAGE" || $line == "$CONVERTER_MESSAGE"* ||
        $line == "$MADE_MESSAGE" || $line == "$NOT_MADE_MESSAGE" ]] ||
        problems+=("unexpected output: $line")
    done <"$err"
  fi

  if [ ${#problems[@]} -gt 0 ]; then
    fail "$label: ${problems[*]}"
    say "  injected: ${injected:-nothing}" >&2
    sed 's/^/  stderr: /' "$err" >&2
  fi
  [ -n "$injected" ] || return 1
  [ "$started" = yes ] || where=loader
  local key="$where settings=$settings_state script=$script_state exit=$rc"
  outcome_count["$key"]=$((${outcome_count["$key"]:-0} + 1))
  return 0
}

runs=0
for sys in "${SYSCALLS[@]}"; do
  set_=$sys
  [ "$sys" = rename ] && set_=rename,renameat,renameat2
  for err_name in "${ERRORS[@]}"; do
    for mode in "${MODES[@]}"; do
      n=1
      while :; do
        when=$n
        [ "$mode" = onward ] && when="$n+"
        restore
        rc=0
        strace -f -qq -y -s 512 -o "$WORK/log" -e trace="$set_" \
          -e inject="$set_:error=$err_name:when=$when" "$bin" "$app" 2>"$WORK/err" || rc=$?
        runs=$((runs + 1))
        check_run "$sys:$err_name:when=$when" "$rc" "$WORK/err" "$WORK/log" || break
        injected_count["$sys $err_name $mode"]=$((${injected_count["$sys $err_name $mode"]:-0} + 1))
        n=$((n + 1))
        [ "$n" -le "$MAX_N" ] || {
          fail "$sys:$err_name:$mode still reaches a fault at N=$MAX_N"
          break
        }
      done
    done
  done
done

say "runs: $runs"
say "faults injected (syscall error mode: runs that met the fault):"
for k in "${!injected_count[@]}"; do say "  $k: ${injected_count[$k]}"; done | sort
say "outcomes of the runs that met a fault (where the failed call was: count):"
for k in "${!outcome_count[@]}"; do say "  $k: ${outcome_count[$k]}"; done | sort
[ "$FAILURES" -eq 0 ] || die "$FAILURES runs broke a guarantee"
say "syscall faults: every run kept or replaced each file whole and told every failure"
