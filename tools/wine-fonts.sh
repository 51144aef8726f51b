#!/usr/bin/env bash
# Gives a Wine prefix (WINEPREFIX, else ~/.wine; made if missing) the fonts that the tests'
# prefixes get: Marlett for the title bar's buttons, which Debian's Wine looks for only in the
# prefix (without it they show as 「0 1 r」), and the IPA fonts for the windows' faces.
#   bash tools/wine-fonts.sh
set -euo pipefail
cd "$(dirname "$0")/.."
export WINEPREFIX=${WINEPREFIX:-$HOME/.wine} WINEDEBUG=${WINEDEBUG:--all}
command -v wine >/dev/null || { echo "$0: wine is not installed" >&2; exit 1; }
[ -f /usr/share/wine/fonts/marlett.ttf ] ||
  { echo "$0: /usr/share/wine/fonts/marlett.ttf is missing (Debian: fonts-wine)" >&2; exit 1; }
fc-list IPAGothic | grep -q . || { echo "$0: the IPA fonts are missing (Debian: fonts-ipafont)" >&2; exit 1; }
[ -d "$WINEPREFIX/drive_c/windows/Fonts" ] || wineboot -i >/dev/null 2>&1
source tests/win32/wine_fonts.sh
vsm_wine_fonts
echo "Fonts set up in $WINEPREFIX"
