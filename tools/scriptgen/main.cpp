// scriptgen DIR: starts the program with DIR as its directory and presses the generate button,
// through the window's own handlers on a form held in memory. The messages the user would see
// go to standard error, one per line; the exit status is 0 when the script was made.

#include <clocale>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "platform/message.h"
#include "platform/text.h"
#include "settings/settings.h"
#include "window/headless.h"
#include "window/logic.h"

int main(int argc, char** argv) {
  // The user's locale, as the windowed program has it: the system's words in the messages are
  // then in the user's language.
  std::setlocale(LC_ALL, "");
  const std::vector<std::string> args = platform::utf8_arguments(argc, argv);
  if (args.size() != 2) {
    std::cerr << "usage: scriptgen DIR\n";
    return 2;
  }
  platform::set_message_handler([](const std::string& text) {
    std::string line = platform::cp932_to_utf8_shown(text);
    for (char& c : line) {
      if (c == '\n') c = ' ';
    }
    std::cerr.clear();  // one failed write must not silence the messages after it
    std::cerr << line << '\n';
  });
  // A name CP932 cannot hold exactly would lead to another folder, so nothing is done there.
  const auto dir = platform::utf8_to_cp932(args[1]);
  if (!dir && !platform::converter_works()) {
    platform::message_box(
        platform::jp(u8"文字コードを変換できないため、\n何も書き込みませんでした。"));
    return 1;
  }
  if (!dir) {
    platform::message_box(
        platform::jp(u8"フォルダ「") + platform::utf8_to_cp932_shown(args[1]) +
        platform::jp(u8"」の名前には、\nこのプログラムで扱えない文字が含まれています。"));
    return 1;
  }
  ui::HeadlessForm frm_main;
  ui::main_load(frm_main, [&] { set_app_dir(*dir); });
  return ui::cmd_go_click(frm_main, 0) ? 0 : 1;
}
