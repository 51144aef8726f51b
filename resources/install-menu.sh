#!/bin/sh
# Puts the program of this folder into the desktop's menu, for this user: its desktop entry,
# its icons and its AppStream metainfo under ~/.local/share (XDG_DATA_HOME), where every
# desktop looks. The folders are made where a fresh account lacks them. Run it again after
# moving the folder; with --remove it takes them out again.
set -eu
here=$(cd "$(dirname "$0")" && pwd -P)
data=${XDG_DATA_HOME:-$HOME/.local/share}
# The folder's one desktop entry is named by the program's application id.
for shipped in "$here"/share/applications/*.desktop; do :; done
[ -f "$shipped" ] || { echo "$0: no desktop entry in $here/share/applications" >&2; exit 1; }
id=$(basename "$shipped" .desktop)
entry=$data/applications/$id.desktop

if [ "${1:-}" = --remove ]; then
  rm -f "$entry" "$data/metainfo/$id.metainfo.xml"
  for icon in "$here"/share/icons/hicolor/*/apps/$id.*; do
    rm -f "$data/icons/hicolor/${icon#"$here"/share/icons/hicolor/}"
  done
  exit 0
fi
[ -x "$here/velmora" ] || { echo "$0: no program at $here/velmora" >&2; exit 1; }

# Within Exec's double quotes, " ` $ and \ take a backslash, and the string escape of the file
# doubles every backslash again; a literal % is %%.
exec_dir=$(printf '%s\n' "$here" | sed -e 's/[\\"`$]/\\&/g' -e 's/\\/\\\\/g' -e 's/%/%%/g')
case $exec_dir in *"
"*) echo "$0: a folder whose name holds a line break cannot be named in a desktop entry" >&2
  exit 1 ;;
esac

mkdir -p "$data/applications" "$data/metainfo"
for icon in "$here"/share/icons/hicolor/*/apps/$id.*; do
  target=$data/icons/hicolor/${icon#"$here"/share/icons/hicolor/}
  mkdir -p "$(dirname "$target")"
  cp "$icon" "$target"
done
cp "$here/share/metainfo/$id.metainfo.xml" "$data/metainfo/"
# Not gsub, which would read & and \ in the folder's name as its own.
VSM_EXEC_DIR=$exec_dir awk '{
  out = ""; rest = $0
  while ((i = index(rest, "VELMORA_DIR")) > 0) {
    out = out substr(rest, 1, i - 1) ENVIRON["VSM_EXEC_DIR"]; rest = substr(rest, i + 11)
  }
  print out rest
}' "$shipped" >"$entry.tmp"
mv "$entry.tmp" "$entry"
# Menus that keep a cache see the new entry and icons at once.
command -v update-desktop-database >/dev/null 2>&1 && update-desktop-database -q "$data/applications" || true
command -v gtk-update-icon-cache >/dev/null 2>&1 && [ -f "$data/icons/hicolor/index.theme" ] &&
  gtk-update-icon-cache -q "$data/icons/hicolor" || true
echo "$entry"
