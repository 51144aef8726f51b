#include "settings/settings.h"

#include "platform/lookup.h"
#include "platform/message.h"
#include "platform/text.h"
#include "settings/text.h"

SettingsRecord Settings;
std::string app_dir;
std::string ini_path;

void dimension_news_selected() { Settings.news_selected.fill(0); }

void set_app_dir(const std::string& dir) {
  // Counted by characters: a two-byte character ending in the separator's byte is no separator.
  app_dir = folder_prefix(dir, platform::kDirSeparator);
  // A settings file copied from Windows may have its name in another letter case; it is read
  // and replaced under that name, and the exact name wins where both are there.
  ini_path =
      app_dir + platform::name_in_any_case(app_dir, kSettingsFileName).value_or(kSettingsFileName);
}

void init_paths() {
  std::string shown;
  if (const auto dir = platform::executable_dir(&shown)) {
    set_app_dir(*dir);
    return;
  }
  // Any stand-in for the characters CP932 lacks could name another folder.
  app_dir.clear();
  ini_path.clear();
  using platform::jp;
  if (!platform::converter_works()) {
    platform::message_box(jp(u8"文字コードを変換できないため、設定は保存されません。"));
    return;
  }
  platform::message_box(jp(u8"このプログラムのフォルダ「") + shown +
                        jp(u8"」の名前には、\nこのプログラムで扱えない文字が含まれています。\n"
                           u8"設定は保存されません。\nプログラムを、日本語と英数字だけの名前の"
                           u8"\nフォルダに移して下さい。"));
}
