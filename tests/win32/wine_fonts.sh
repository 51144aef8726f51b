# The fonts of a Wine prefix made for the tests, the benchmarks or the pictures; sourced.
# Without it, a face that the prefix lacks falls back to whatever font of the charset Wine finds
# first on the machine, one with wide Latin glyphs or none on some desktops, and what fits in a
# control would depend on the machine. With it, every face the windows ask for comes from the
# IPA fonts (fonts-ipafont), under any locale: the fixed-pitch faces from the fixed-pitch
# IPAGothic and IPAMincho, the proportional ones from IPAPGothic.
#   vsm_wine_fonts    with WINEPREFIX set, before the runs whose windows are looked at

vsm_wine_fonts() {
  local subst='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
  local replace='HKCU\Software\Wine\Fonts\Replacements'
  local entry
  # The tables' faces, each by the kind src/window/fonts.cpp chooses for it: "Terminal" and
  # "System" fixed-pitch gothics, as the Qt face draws them.
  for entry in 'ＭＳ ゴシック=IPAGothic' 'MS Gothic=IPAGothic' 'Terminal=IPAGothic' \
    'ＭＳ 明朝=IPAMincho' 'MS Mincho=IPAMincho' 'System=IPAGothic'; do
    wine reg add "$subst" /v "${entry%%=*}" /d "${entry#*=}" /f >/dev/null 2>&1 || return 1
  done
  # The faces that Wine's own substitutes of the dialog font lead to ("MS Shell Dlg" is Tahoma,
  # or MS UI Gothic under code page 932). Wine follows no substitute further, so these are
  # made fonts of their own.
  for entry in 'Tahoma=IPAPGothic' 'MS UI Gothic=IPAPGothic'; do
    wine reg add "$replace" /v "${entry%%=*}" /d "${entry#*=}" /f >/dev/null 2>&1 || return 1
  done
  # Marlett, from Wine's own fonts (fonts-wine), draws the title bar's buttons; Debian's Wine 8
  # looks for it only in the prefix's Fonts folder. Only Marlett: a face the prefix holds wins
  # over its substitute, and Wine's Tahoma has no Japanese, its System font is a bitmap.
  ln -sf /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
}
