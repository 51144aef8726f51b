#!/usr/bin/env bash
# Installs the Debian packages that a profile needs, only those that are missing.
#   install-deps.sh run   - build and start the program, and the release preset (install,
#                           archive, benchmarks), whose tests and benchmarks it configures
#   install-deps.sh test  - everything the test command uses
set -euo pipefail

run_pkgs=(build-essential cmake pkg-config qt6-base-dev libgl-dev libxkbcommon-dev libacl1-dev
  fonts-ipafont fonts-ipaexfont qt6-translations-l10n python3 libgtest-dev libgmock-dev
  libbenchmark-dev qt6-base-private-dev libwayland-dev)
test_pkgs=("${run_pkgs[@]}" clang libclang-rt-14-dev
  clang-format strace util-linux xxd xvfb imagemagick unzip desktop-file-utils appstream
  g++-mingw-w64-x86-64 mingw-w64-tools wine wine64 fonts-wine googletest locales libc-l10n iwyu)
# The desktops the Qt face is tried on: dark styles, a screen reader, Wayland.
test_pkgs+=(qt6-gtk-platformtheme qt6ct at-spi2-core dbus python3-pyatspi qt6-wayland weston xdotool)
# The FUSE drivers of the Windows disks that Linux mounts, and their images' makers.
test_pkgs+=(fuse3 ntfs-3g fusefat exfat-fuse exfatprogs dosfstools
  fuseiso genisoimage attr)

case "${1:-}" in
  run) pkgs=("${run_pkgs[@]}") ;;
  test) pkgs=("${test_pkgs[@]}") ;;
  *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The tests also run under the locales of a Japanese desktop, where the C library's words are
# Japanese in UTF-8, or in EUC-JP on an older one.
if [ "$1" = test ] && ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf-\?8'; then
  echo "Making the locale ja_JP.UTF-8" >&2
  "${sudo[@]}" localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
fi
if [ "$1" = test ] && ! locale -a 2>/dev/null | grep -qix 'ja_JP.euc-\?jp'; then
  echo "Making the locale ja_JP.EUC-JP" >&2
  "${sudo[@]}" localedef -i ja_JP -f EUC-JP ja_JP.EUC-JP
fi
