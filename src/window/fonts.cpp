/*
 * Looks a face name up in one fixed table to get its pitch and design, then turns that kind into
 * an ordered list of substitute families.
 */
#include "window/fonts.h"

#include <algorithm>

namespace ui {

const std::vector<StandIn>& stand_ins() {
  static const std::vector<StandIn> faces{
      {"ＭＳ ゴシック", {Pitch::fixed, Design::gothic}},
      {"ＭＳ Ｐゴシック", {Pitch::proportional, Design::gothic}},
      {"ＭＳ 明朝", {Pitch::fixed, Design::mincho}},
      {"Terminal", {Pitch::fixed, Design::gothic}},
      {"System", {Pitch::fixed, Design::gothic}},
  };
  return faces;
}

FontKind font_kind(std::string_view face) {
  const auto& faces = stand_ins();
  // Compares exact UTF-8 bytes, so "terminal" misses "Terminal" and gets the proportional gothic
  // fallback.
  const auto it = std::ranges::find_if(faces, [&](const StandIn& s) { return face == s.face; });
  return it != faces.end() ? it->kind : FontKind{Pitch::proportional, Design::gothic};
}

std::vector<const char*> stand_in_families(FontKind kind) {
  // Design is tested before pitch, so a proportional mincho would get this same list.
  if (kind.design == Design::mincho) {
    return {"IPAMincho", "IPAexMincho", "Noto Serif CJK JP", "TakaoMincho"};
  }
  if (kind.pitch == Pitch::fixed) {
    return {"IPAGothic",        "IPAexGothic", "Noto Sans Mono CJK JP",
            "Noto Sans CJK JP", "VL Gothic",   "TakaoGothic"};
  }
  return {"IPAPGothic", "IPAexGothic", "Noto Sans CJK JP", "VL PGothic", "TakaoPGothic"};
}

}  // namespace ui
