#include "win32/dialogs.h"

#include <cderr.h>
#include <commdlg.h>

#include <utility>
#include <vector>

#include "platform/message.h"
#include "platform/text.h"
#include "platform/win32/dll.h"
#include "win32/convert.h"

namespace ui::win32 {
namespace {

// A function-local static is built on first use, so it is ready however early a caller sets it.
FileDialog& file_dialog_override() {
  static FileDialog dialog;
  return dialog;
}

FileChoice real_file_dialog(HWND owner, const FileRequest& request) {
  const std::wstring title = wide_shown(request.title);
  const std::wstring filter = filter_for_dialog(wide_shown(request.filter));
  const std::wstring extension = wide_shown(request.default_extension);
  // A folder that CP932 bytes cannot name exactly is no place to start from.
  const std::wstring initial = wide(request.initial_dir).value_or(std::wstring());
  std::vector<wchar_t> file(32768, L'\0');

  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrInitialDir = initial.empty() ? nullptr : initial.c_str();
  ofn.lpstrTitle = title.c_str();
  ofn.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
  // A typed name is taken even when no such file exists yet.
  ofn.Flags =
      OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_ENABLESIZING;
  // comdlg32 brings shell32 and the print spooler with it: loaded only when the dialog opens.
  using OpenFn = BOOL(WINAPI*)(OPENFILENAMEW*);
  using ErrorFn = DWORD(WINAPI*)();
  static const auto open =
      platform::os::library_function<OpenFn>(L"comdlg32.dll", "GetOpenFileNameW");
  static const auto error =
      platform::os::library_function<ErrorFn>(L"comdlg32.dll", "CommDlgExtendedError");
  if (open == nullptr || error == nullptr) return file_choice(false, CDERR_DIALOGFAILURE, nullptr);
  const bool chosen = open(&ofn) != FALSE;
  return file_choice(chosen, chosen ? 0 : error(), file.data());
}

}  // namespace

void install_message_box(std::function<HWND()> owner) {
  // The owner is asked for at each message, not once here, so the box belongs to the window of
  // that moment.
  platform::set_message_handler([owner = std::move(owner)](const std::string& cp932_text) {
    ::MessageBoxW(owner ? owner() : nullptr, wide_shown(cp932_text).c_str(),
                  from_utf8(kAppTitle).c_str(), MB_OK);
  });
}

std::wstring filter_for_dialog(const std::wstring& filter) {
  std::wstring out = filter;
  for (wchar_t& c : out) {
    if (c == L'|') c = L'\0';
  }
  // For "Text|*.txt" the result is Text, NUL, *.txt, NUL, NUL: the first NUL ends the pattern, the
  // second the list.
  out.push_back(L'\0');
  out.push_back(L'\0');
  return out;
}

// A chosen name that CP932 cannot hold gives no path, yet is neither cancelled nor given a failure
// text, so callers must check all three.
FileChoice file_choice(bool chosen, DWORD error, const wchar_t* file) {
  if (chosen) return {.cancelled = false, .path = cp932(file)};
  // FALSE with no error is the user's cancel; with one, the dialog could not do its work.
  if (error == 0) return {.cancelled = true, .path = std::nullopt};
  return {.cancelled = false, .path = std::nullopt, .failure = file_dialog_failure(error)};
}

std::string file_dialog_failure(DWORD error) {
  const char8_t* why = u8"原因の分からないエラーです";
  switch (error) {
    case CDERR_DIALOGFAILURE:
      why = u8"画面を作れませんでした";
      break;
    case CDERR_INITIALIZATION:
    case CDERR_MEMALLOCFAILURE:
    case CDERR_MEMLOCKFAILURE:
    case FNERR_SUBCLASSFAILURE:
      why = u8"メモリーが足りません";
      break;
    case FNERR_BUFFERTOOSMALL:
      why = u8"ファイル名が長すぎます";
      break;
    case FNERR_INVALIDFILENAME:
      why = u8"ファイル名が正しくありません";
      break;
    case CDERR_STRUCTSIZE:
    case CDERR_NOTEMPLATE:
    case CDERR_NOHINSTANCE:
    case CDERR_LOADSTRFAILURE:
    case CDERR_FINDRESFAILURE:
    case CDERR_LOADRESFAILURE:
    case CDERR_LOCKRESFAILURE:
    case CDERR_NOHOOK:
    case CDERR_REGISTERMSGFAIL:
      why = u8"プログラムの誤りです";
      break;
    default:
      break;
  }
  return platform::jp(why) + platform::jp(u8"（エラー 0x") + platform::hex_text(error, 4, true) +
         platform::jp(u8"）");
}

void set_file_dialog(FileDialog dialog) { file_dialog_override() = std::move(dialog); }

FileChoice open_file_dialog(HWND owner, const FileRequest& request) {
  // An empty function tests false, which is how setting nullptr brings the real dialog back.
  if (file_dialog_override()) return file_dialog_override()(owner, request);
  return real_file_dialog(owner, request);
}

}  // namespace ui::win32
