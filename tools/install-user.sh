#!/usr/bin/env bash
# Installs a build's portable folder into the user's own place, ${XDG_DATA_HOME:-~/.local/share}/
# velmora, which no rebuild, `rm -rf build` or `git clean` of the tree reaches, says once where
# that is, and prints the folder. The program writes TALVENKO.INI there; an install holds none,
# so the user's settings outlive every reinstall. Settings that an older run.sh left beside the
# program in the build folder are taken along once, while the place has none of its own.
#   install-user.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR}
dest=${XDG_DATA_HOME:-$HOME/.local/share}/velmora
mkdir -p "$dest"
cmake --install "$build" --prefix "$dest" >/dev/null
# The program reads its settings file in any letter case.
has_settings() { find "$dest" -maxdepth 1 -iname TALVENKO.INI | grep -q .; }
old=$build/src/qt/TALVENKO.INI
if [ -f "$old" ] && ! has_settings; then
  cp -p "$old" "$dest/TALVENKO.INI"
fi
echo "Velmora Script Maker: $dest (its settings file TALVENKO.INI is kept there)" >&2
printf '%s\n' "$dest"
