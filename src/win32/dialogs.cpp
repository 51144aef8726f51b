#include "win32/dialogs.h"

#include <commdlg.h>

#include <utility>
#include <vector>

#include "platform/message.h"
#include "win32/convert.h"

namespace ui::win32 {
namespace {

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
  if (!::GetOpenFileNameW(&ofn)) {
    // 0: the user cancelled; anything else is a dialog that could not work, also no choice.
    return {.cancelled = true, .path = std::nullopt};
  }
  return {.cancelled = false, .path = cp932(file.data())};
}

}  // namespace

void install_message_box(std::function<HWND()> owner) {
  platform::set_message_handler([owner = std::move(owner)](const std::string& cp932_text) {
    ::MessageBoxW(owner ? owner() : nullptr, wide_shown(cp932_text).c_str(), kAppTitle, MB_OK);
  });
}

std::wstring filter_for_dialog(const std::wstring& filter) {
  std::wstring out = filter;
  for (wchar_t& c : out) {
    if (c == L'|') c = L'\0';
  }
  out.push_back(L'\0');
  out.push_back(L'\0');
  return out;
}

void set_file_dialog(FileDialog dialog) { file_dialog_override() = std::move(dialog); }

FileChoice open_file_dialog(HWND owner, const FileRequest& request) {
  if (file_dialog_override()) return file_dialog_override()(owner, request);
  return real_file_dialog(owner, request);
}

}  // namespace ui::win32
