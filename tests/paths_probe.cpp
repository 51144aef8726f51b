// paths_probe: prints, in UTF-8, the executable's directory as the platform reports it and the
// app_dir and ini_path that init_paths computes from it, then loads the settings there, which
// writes the file when it is missing.

#include <iostream>

#include "platform/lookup.h"
#include "platform/text.h"
#include "settings/settings.h"

int main() {
  dimension_news_selected();
  init_paths();
  std::cout << "executable_dir="
            << platform::cp932_to_utf8(platform::executable_dir().value_or("")).value_or("?")
            << '\n'
            << "app_dir=" << platform::cp932_to_utf8(app_dir).value_or("?") << '\n'
            << "ini_path=" << platform::cp932_to_utf8(ini_path).value_or("?") << '\n';
  load_settings();
  return platform::file_exists(ini_path) ? 0 : 1;
}
