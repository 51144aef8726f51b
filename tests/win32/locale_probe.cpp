// locale_probe: prints, in UTF-8, the code pages and the locale this process runs under, and
// for every face the windows ask for (the tables' faces and the system's message font) the
// font it really comes from and its pitch. The Windows check holds these against the locale it
// asked for and the prefix's font set-up.

#include <windows.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "win32/builder.h"
#include "win32/convert.h"
#include "window/tables.h"

namespace {

std::string utf8(const wchar_t* text) {
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return {};
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  out.pop_back();  // the terminator
  return out;
}

// "FULL NAME fixed|proportional" of the font a request for `face` gets, as the builder asks.
std::string font_of(HDC dc, const std::wstring& face) {
  const LOGFONTW lf = ui::win32::font_request(utf8(face.c_str()).c_str(), 16);
  HFONT font = ::CreateFontIndirectW(&lf);
  HGDIOBJ old = ::SelectObject(dc, font);
  std::string said = "(none)";
  if (const UINT size = ::GetOutlineTextMetricsW(dc, 0, nullptr); size > 0) {
    std::vector<char> buffer(size);
    auto* metrics = reinterpret_cast<OUTLINETEXTMETRICW*>(buffer.data());
    if (::GetOutlineTextMetricsW(dc, size, metrics) != 0) {
      // The full name is the font's own, in English whatever the user's language.
      const auto offset = reinterpret_cast<std::size_t>(metrics->otmpFullName);
      said = utf8(reinterpret_cast<const wchar_t*>(buffer.data() + offset));
    }
  }
  TEXTMETRICW tm{};
  ::GetTextMetricsW(dc, &tm);
  // The bit set means a variable pitch.
  said += (tm.tmPitchAndFamily & TMPF_FIXED_PITCH) != 0 ? " proportional" : " fixed";
  ::SelectObject(dc, old);
  ::DeleteObject(font);
  return said;
}

}  // namespace

int main() {
  std::printf("acp=%u\noemcp=%u\nuser_locale=%04lx\nui_language=%04x\n", ::GetACP(), ::GetOEMCP(),
              static_cast<unsigned long>(::GetUserDefaultLCID()),
              static_cast<unsigned>(::GetUserDefaultUILanguage()));
  std::set<std::string> faces;
  for (const ui::FormDef* form : {&ui::FRM_MAIN, &ui::FRM_HELP}) {
    if (form->font != nullptr) faces.insert(form->font);
    for (const ui::ControlDef& c : form->controls) {
      if (c.font != nullptr) faces.insert(c.font);
    }
  }
  HDC dc = ::GetDC(nullptr);
  for (const std::string& face : faces) {
    std::printf("face %s=%s\n", face.c_str(),
                font_of(dc, ui::win32::from_utf8(face.c_str())).c_str());
  }
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  std::printf("face (messages) %s=%s\n", utf8(metrics.lfMessageFont.lfFaceName).c_str(),
              font_of(dc, metrics.lfMessageFont.lfFaceName).c_str());
  ::ReleaseDC(nullptr, dc);
  return 0;
}
