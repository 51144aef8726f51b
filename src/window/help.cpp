// The help window's load handler over the form interface.

#include "platform/platform.h"
#include "window/logic.h"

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
  return with_crlf(
      error == platform::kErrors.missing_file
          ? what + jp(u8"「") + path + jp(u8"」が見つかりません。")
          : platform::file_failure_text(what, path, jp(u8"を読み込めませんでした。"), error));
}

}  // namespace

std::string read_help_text(const std::string& path,
                           const std::function<void(std::string& text)>& between_lines) {
  platform::LineReader in(path);
  if (!in.is_open()) return unreadable_text(path, in.error());
  std::string text;
  std::string line;
  while (in.next(line)) {
    text += line;
    text += "\r\n";
    between_lines(text);
  }
  if (in.error() != 0) text += unreadable_text(path, in.error());
  return text;
}

void help_load(HelpForm& form) {
  // A long file goes into the box in pieces, with the pending events let run between them, so
  // no single step keeps the window system waiting.
  constexpr std::size_t kPieceBytes = 128 * 1024;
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
  const std::string path = app_dir + kHelpFileName;
  std::string rest = read_help_text(path, [&](std::string& text) {
    if (text.size() < kPieceBytes && !form.events_due()) return;
    form.append_text(text);
    text.clear();
    if (form.events_due()) form.run_events();
  });
  form.append_text(rest);
  form.text_done();
  form.load_ended();
}

}  // namespace ui
