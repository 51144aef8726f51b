#!/usr/bin/env bash
# Builds the program, installs it in the user's own folder (tools/install-user.sh) and starts it
# from there, so that its settings outlive a rebuild or a clean of the tree.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh run
# The preset as it is: other options would reconfigure the folder that `cmake --preset release`
# builds the benchmarks and the archive in.
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target velmora vsm_linux_icons vsm_screenshot
dir=$(tools/install-user.sh build/release)
exec "$dir/velmora" "$@"
