#!/usr/bin/env bash
# Builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh run
cmake --preset release -DVSM_WITH_TESTS=OFF -DVSM_WITH_BENCH=OFF >/dev/null
cmake --build --preset release -j "$(nproc)" --target velmora
exec build/release/src/qt/velmora "$@"
