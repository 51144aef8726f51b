#include "settings/settings.h"

#include "platform/platform.h"
#include "settings/text.h"

SettingsRecord Settings;
std::string app_dir;
std::string ini_path;

void dimension_news_selected() { Settings.news_selected.fill(0); }

void set_app_dir(const std::string& dir) {
  app_dir = dir;
  // Counted by characters: a two-byte character ending in the separator's byte is no separator.
  const std::size_t last = last_separator(app_dir, platform::kDirSeparator);
  if (app_dir.empty() || last != app_dir.size() - 1) {
    app_dir += platform::kDirSeparator;
  }
  ini_path = app_dir + kSettingsFileName;
}

void init_paths() { set_app_dir(platform::executable_dir()); }
