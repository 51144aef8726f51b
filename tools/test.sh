#!/usr/bin/env bash
# Builds and runs every test: the normal build, the sanitizer build, and the checks beyond them.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh test
jobs=$(nproc)
. tools/project_files.sh
export QT_QPA_PLATFORM=offscreen

status=0
step() {
  echo "=== $*"
  if ! "$@"; then
    echo "=== FAILED: $*"
    status=1
  fi
}

format_check() {
  local bad
  bad=$(project_files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror 2>&1 | grep -c 'error:' || true)
  [ "$bad" -eq 0 ] || { project_files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror; return 1; }
}

build_and_test() {
  local preset=$1
  cmake --preset "$preset" >/dev/null &&
    cmake --build --preset "$preset" -j "$jobs" &&
    ctest --preset "$preset" -j "$jobs"
}

step format_check
step build_and_test dev
step build_and_test asan
for extra in tests/*.check.sh; do
  [ -e "$extra" ] && step bash "$extra"
done
exit $status
