// The help window's load of TRESKALO.TXT beside the probe, and its floor: one SetWindowTextW of
// the same text into a plain multi-line EDIT of the help box's size, font and styles. Each run
// writes the seconds its measured step took to the file named by its second argument.
//   win32_help_probe.exe load|plain OUT
// The text is read and converted before the floor's clock starts: the floor is the box's own
// work alone. The help window's figure is all the user waits for after Alt+H.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <string>

#include "settings/settings.h"
#include "win32/builder.h"
#include "win32/help_window.h"
#include "win32/program.h"
#include "window/tables.h"

namespace {

double now_seconds() {
  LARGE_INTEGER t{}, f{};
  ::QueryPerformanceCounter(&t);
  ::QueryPerformanceFrequency(&f);
  return static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

std::wstring help_file_text() {
  std::ifstream in(app_dir + kHelpFileName, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const int n =
      ::MultiByteToWideChar(932, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring text(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(932, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), n);
  return text;
}

// The floor: the help box's size, font and styles, nothing else, filled by one call.
double plain_fill(HWND help_box) {
  const std::wstring text = help_file_text();
  RECT r{};
  ::GetWindowRect(help_box, &r);
  HWND top = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, r.right - r.left,
                               r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
  const auto style = static_cast<DWORD>(::GetWindowLongPtrW(help_box, GWL_STYLE));
  const auto ex_style = static_cast<DWORD>(::GetWindowLongPtrW(help_box, GWL_EXSTYLE));
  HWND box = ::CreateWindowExW(ex_style, L"EDIT", L"", (style & ~WS_DISABLED) | WS_CHILD, 0, 0,
                               r.right - r.left, r.bottom - r.top, top, nullptr, nullptr, nullptr);
  ::SendMessageW(box, WM_SETFONT, ::SendMessageW(help_box, WM_GETFONT, 0, 0), FALSE);
  ::SendMessageW(box, EM_SETLIMITTEXT, 0x7FFFFFFE, 0);
  const double start = now_seconds();
  ::SetWindowTextW(box, text.c_str());
  const double took = now_seconds() - start;
  const auto shown = static_cast<std::size_t>(::GetWindowTextLengthW(box));
  ::DestroyWindow(top);
  return shown == text.size() ? took : -1;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  if (argv == nullptr || argc != 3) return 2;
  const bool load = std::wcscmp(argv[1], L"load") == 0;
  if (!load && std::wcscmp(argv[1], L"plain") != 0) return 2;
  ui::win32::init_program();
  init_paths();
  ui::win32::HelpWindow help(nullptr);
  HWND help_box = ::GetDlgItem(help.hwnd(), ui::win32::control_id(ui::FRM_HELP, "txt_help"));
  double took = -1;
  // The longest stretch between two pieces: about the longest the window went without
  // handling its events.
  double last = 0, longest_gap = 0;
  ui::win32::set_help_piece_hook([&](HWND) {
    const double t = now_seconds();
    longest_gap = std::max(longest_gap, t - last);
    last = t;
  });
  if (load) {
    const double start = now_seconds();
    last = start;
    help.load();
    took = now_seconds() - start;
    // Nothing is measured of a load that did not show the whole file.
    if (::GetWindowTextLengthW(help_box) != static_cast<int>(help_file_text().size())) took = -1;
  } else {
    took = plain_fill(help_box);
  }
  if (took < 0) return 1;
  FILE* out = ::_wfopen(argv[2], L"w");
  if (out == nullptr) return 1;
  std::fprintf(out, "%.6f %.6f\n", took, load ? longest_gap : took);
  std::fclose(out);
  return 0;
}
