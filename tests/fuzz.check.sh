#!/usr/bin/env bash
# Fuzzes the settings reader for a bounded time: arbitrary bytes as the settings file must load,
# save and load again to the same record, and the saved file must be a fixed point; ASan and
# UBSan watch every run. First the regression test replays the seeds, the inputs that once
# failed (corpus/crash-*) and inputs too large to keep.
#   VSM_FUZZ_SECONDS  fuzzing time (default 60)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build/fuzz
seconds=${VSM_FUZZ_SECONDS:-60}
command -v clang++ >/dev/null || { echo "clang++ is missing; tools/install-deps.sh test installs it" >&2; exit 1; }

mkdir -p "$out/cov" "$out/plain" "$out/artifacts"
core=("$root"/src/platform/common.cpp "$root"/src/platform/posix.cpp "$root"/src/settings/*.cpp "$root"/src/window/user.cpp
  "$root"/tests/fuzz/round_trip.cpp)
common=(-std=c++20 -g -O1 -fno-omit-frame-pointer -fno-sanitize-recover=all -Wall -Wextra
  -Wpedantic -Werror -I"$root/src" -I"$root/tests/fuzz" -I"$root/tests")

# compile DIR FLAGS... -- SOURCES...: one object per source, in parallel.
compile() {
  local dir=$1
  shift
  local flags=()
  while [ "$1" != -- ]; do
    flags+=("$1")
    shift
  done
  shift
  printf '%s\n' "$@" | xargs -P "$(nproc)" -I{} sh -c \
    'src=$0 dir=$1 && shift && clang++ "$@" -c "$src" -o "$dir/$(basename "$src" .cpp).o"' \
    {} "$dir" "${flags[@]}"
}

echo "building the fuzzer and the regression test in $out"
# Coverage for the fuzzer; a plain sanitizer build for the regression test.
compile "$out/cov" "${common[@]}" -fsanitize=fuzzer-no-link,address,undefined -- \
  "${core[@]}" "$root/tests/fuzz/settings_fuzzer.cpp"
compile "$out/plain" "${common[@]}" -fsanitize=address,undefined -DVSM_SOURCE_DIR="\"$root\"" -- \
  "${core[@]}" "$root/tests/fuzz/regression_test.cpp"
clang++ -fsanitize=fuzzer,address,undefined -o "$out/settings_fuzzer" "$out"/cov/*.o
clang++ -fsanitize=address,undefined -o "$out/regression_test" "$out"/plain/*.o \
  -lgtest -lgtest_main -pthread

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
echo "regression test"
"$out/regression_test" --gtest_brief=1

# The committed seeds, plus a 1 MB line made here rather than kept in the repository.
work=$out/corpus-work
rm -rf "$work"
mkdir -p "$work"
cp "$root"/tests/fuzz/corpus/* "$work/"
{
  printf 'NIFTERM = '
  head -c 1048576 /dev/zero | tr '\0' 'n'
  printf '\r\nMIDOKUNUM = 5\r\n'
} >"$work/one_megabyte_line.ini"

# The fuzzing target itself replays the long seed whole; while fuzzing, inputs are cut at
# 64 KiB, so that the run spends its time on many inputs rather than on a few huge ones (the
# regression test covers lines of 1 and 10 MiB).
"$out/settings_fuzzer" "$work/one_megabyte_line.ini" >"$out/replay.log" 2>&1 ||
  { cat "$out/replay.log" >&2; exit 1; }

workers=$(($(nproc) / 2))
[ "$workers" -ge 1 ] || workers=1
[ "$workers" -le 8 ] || workers=8
echo "fuzzing for $seconds s with $workers workers"
status=0
"$out/settings_fuzzer" -fork="$workers" -max_total_time="$seconds" -max_len=65536 -timeout=20 \
  -rss_limit_mb=4096 -artifact_prefix="$out/artifacts/" "$work" >"$out/fuzz.log" 2>&1 || status=$?
last=$(grep -E '^#[0-9]+: cov:' "$out/fuzz.log" | tail -1)
echo "last progress line: ${last:-none}"
if [ "$status" -ne 0 ]; then
  grep -E 'ERROR|settings round trip|SUMMARY|Test unit written|artifact' "$out/fuzz.log" >&2 || true
  echo "the fuzzer found a failing input (log: $out/fuzz.log); keep it as" \
    "tests/fuzz/corpus/crash-<what> so the regression test replays it" >&2
  exit 1
fi
[ -n "$last" ] || { echo "the fuzzer reported no progress (log: $out/fuzz.log)" >&2; exit 1; }
executed=${last%%:*}
echo "fuzzing: ${executed#\#} inputs in $seconds s, no failure; corpus now $(find "$work" -type f | wc -l) inputs"
