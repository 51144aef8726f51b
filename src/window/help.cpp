// The help window's load handler over the form interface.

#include "window/help.h"

#include <algorithm>

#include "platform/errors.h"
#include "platform/lookup.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "settings/settings.h"

namespace ui {
namespace {

using platform::jp;

// A message as lines of the box: CR LF line ends like the rest.
std::string with_crlf(const std::string& text) {
  std::string lines;
  for (char c : text) {
    if (c == '\n') lines += '\r';
    lines += c;
  }
  return lines + "\r\n";
}

// The box's text for a help file that cannot be shown.
std::string unreadable_text(const std::string& path, int error) {
  const std::string& what = jp(u8"ヘルプファイル");
  if (error == platform::kErrors.missing_file) {
    return with_crlf(what + jp(u8"「") + path + jp(u8"」が見つかりません。"));
  }
  if (error == platform::kErrors.too_large) {
    return with_crlf(what + jp(u8"「") + path + jp(u8"」は大きすぎるため表示できません。\n") +
                     jp(u8"表示できるのは ") + std::to_string(platform::kTextFileLimit >> 20) +
                     jp(u8" MB までのファイルです。"));
  }
  return with_crlf(platform::file_failure_text(what, path, jp(u8"を読み込めませんでした。"), error,
                                               platform::Access::read));
}

}  // namespace

std::string help_file_path() {
  // Found in any letter case, as an editor or an unpacker from Windows may have named it.
  return app_dir + platform::name_in_any_case(app_dir, kHelpFileName).value_or(kHelpFileName);
}

std::string read_help_text(const std::string& path,
                           const std::function<bool(std::string& text)>& between_lines) {
  platform::LineReader in(path);
  if (in.error() != 0) return unreadable_text(path, in.error());
  std::string text;
  std::string line;
  while (in.next(line)) {
    // A NUL would end the text where a face hands it on as a C string (Win32's EDIT), and show
    // as nothing or a box elsewhere: every face shows a blank in its place.
    std::replace(line.begin(), line.end(), '\0', ' ');
    text += line;
    text += "\r\n";
    if (!between_lines(text)) break;
  }
  return text;
}

void help_load(HelpForm& form, double (*clock)()) {
  // A long file goes into the box in slices, each followed by a pass through the pending
  // events, so that no single step keeps the window from painting for longer than a frame.
  // What the user types while waiting was meant for no text of the help, nor for the main
  // window: an Enter would close the help the moment it shows.
  form.load_started();
  form.clear_text();
  // Without a program folder the name alone would be looked up in the current directory.
  if (app_dir.empty()) {
    form.append_text(
        with_crlf(jp(u8"このプログラムのフォルダの名前に\n扱えない文字が含まれているため、\n"
                     u8"ヘルプファイルを開けません。")));
    form.text_done();
    form.load_ended();
    return;
  }
  const std::string path = help_file_path();
  SliceSizer slices(form.slice_budget_ms());
  double since = clock();  // the last events ended
  std::string rest = read_help_text(path, [&](std::string& text) {
    if (text.size() < slices.bytes() && !form.events_due()) return true;
    form.append_text(text);
    slices.took(text.size(), clock() - since);
    text.clear();
    form.run_events();
    since = clock();
    return true;
  });
  form.append_text(rest);
  form.text_done();
  form.load_ended();
}

}  // namespace ui
