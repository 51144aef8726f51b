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

mkdir -p "$out/artifacts"
echo "building the fuzzer and the regression test in $out"
# The project's own fuzz build: clang, the sanitizers, and the core built again with coverage.
CXX=clang++ cmake -S "$root" -B "$out/build" -DCMAKE_BUILD_TYPE=Debug -DVSM_FUZZ=ON \
  -DVSM_SANITIZE=ON -DVSM_WERROR=ON -DVSM_WITH_QT=OFF -DVSM_WITH_BENCH=OFF >/dev/null
cmake --build "$out/build" -j "$(nproc)" --target settings_fuzzer fuzz_regression_test
fuzzer=$out/build/tests/fuzz/settings_fuzzer
regression=$out/build/tests/fuzz/fuzz_regression_test

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
echo "regression test"
"$regression" --gtest_brief=1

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
"$fuzzer" "$work/one_megabyte_line.ini" >"$out/replay.log" 2>&1 ||
  { cat "$out/replay.log" >&2; exit 1; }

workers=$(($(nproc) / 2))
[ "$workers" -ge 1 ] || workers=1
[ "$workers" -le 8 ] || workers=8
echo "fuzzing for $seconds s with $workers workers"
status=0
"$fuzzer" -fork="$workers" -max_total_time="$seconds" -max_len=65536 -timeout=20 \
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
