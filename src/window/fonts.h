#pragma once

// The fonts that stand in for the tables' faces where the system lacks them (Linux; Wine with
// the IPA fonts): each face by one of its kind, chosen here once, so that every face draws a
// caption in the same kind of font. Japanese Windows' screen faces, "Terminal" and "System",
// are fixed-pitch gothics, as is "ＭＳ ゴシック": the labels ".lsc" and 「(C) Velmora
// Software」 ("System") are drawn in the same gothic as the window's own text.

#include <string_view>
#include <vector>

namespace ui {

enum class Pitch { fixed, proportional };
enum class Design { gothic, mincho };

struct FontKind {
  Pitch pitch;
  Design design;
};

struct StandIn {
  const char* face;  // as the tables name it, UTF-8
  FontKind kind;
};

// Every face the windows name, with its kind.
const std::vector<StandIn>& stand_ins();
// The kind of `face`; a face not named above is a proportional gothic, as Windows' dialog font.
FontKind font_kind(std::string_view face);
// The families of Debian's font packages that draw `kind`, best first (fonts-ipafont first).
std::vector<const char*> stand_in_families(FontKind kind);

}  // namespace ui
