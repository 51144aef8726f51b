// The main window's handlers and the Nifterm location picker, over the form interface.

#include "window/logic.h"

#include <vector>

#include "platform/lookup.h"
#include "platform/message.h"
#include "platform/text.h"
#include "script/script.h"
#include "settings/text.h"
#include "window/form.h"

namespace ui {
namespace {

using platform::jp;
using platform::message_box;

std::string news(int i) { return object_name("chk_news", i); }

// What the window shows for a line the settings file holds but the program cannot take is a
// stand-in, which a press would write: the user is told so before anything is pressed.
void tell_lines_not_taken() {
  const std::vector<SettingsLineNotTaken> lines = settings_lines_not_taken();
  if (lines.empty()) return;
  std::string text = jp(u8"設定ファイル「") + ini_path +
                     jp(u8"」の次の値は、\nこのプログラムで扱えない文字を含むため、"
                        u8"読み取れませんでした。\n（< > の中は、扱えない文字のコードです）\n");
  for (const SettingsLineNotTaken& line : lines) text += "\n" + line.key + " = " + line.value;
  text +=
      jp(u8"\n\nこれらの項目は、読み取る前の値のまま表示しています。\n"
         u8"設定ファイルのこれらの行は、画面で値を変えるまで\nそのまま残します。");
  message_box(text);
}

}  // namespace

void main_load(Form& form, const std::function<void()>& compute_paths) {
  dimension_news_selected();
  compute_paths();
  collect_settings(form);
  load_settings();
  apply_settings(form);
  tell_lines_not_taken();
  form.centre_on_screen();
}

void collect_settings(Form& form) {
  Settings.use_mn150 = form.value("chk_mn150");
  for (int i = 1; i <= 18; ++i) {
    Settings.news_selected[static_cast<std::size_t>(i)] =
        static_cast<std::int16_t>(form.value(news(i)));
  }
  Settings.script_type = form.value("opt_type(0)") != 0 ? 0 : 1;
  Settings.read_mode = form.value("opt_midoku(0)") != 0 ? 0 : 1;
  if (const auto count = ValInt16(form.text("txt_midoku"))) {
    Settings.read_count = *count;
  } else {
    message_box(jp(u8"件数は -32768 から 32767 までの数で指定して下さい。\n件数は") +
                Str(Settings.read_count) + jp(u8" のままにします。"));
    // The box shows the count that was kept, so the next press has nothing to warn about.
    form.set_text("txt_midoku", Str(Settings.read_count));
  }
  Settings.reset_unread = static_cast<std::int16_t>(form.value("chk_midoku"));
  Settings.nifty_id = Trim(UpperCase(form.text("txt_id")));
  Settings.nifty_password = Trim(form.text("txt_pass"));
  Settings.script_name = form.text("txt_script");
}

void apply_settings(Form& form) {
  form.set_value("chk_mn150", Settings.use_mn150);
  for (int i = 1; i <= 18; ++i) {
    form.set_value(news(i), Settings.news_selected[static_cast<std::size_t>(i)]);
  }
  form.set_value(Settings.script_type == 0 ? "opt_type(0)" : "opt_type(1)", 1);
  form.set_value(Settings.read_mode == 0 ? "opt_midoku(0)" : "opt_midoku(1)", 1);
  form.set_text("txt_midoku", Str(Settings.read_count));
  form.set_value("chk_midoku", Settings.reset_unread);
  form.set_text("txt_id", Settings.nifty_id);
  form.set_text("txt_pass", Settings.nifty_password);
  form.set_text("txt_script", Settings.script_name);
  form.set_text("lbl_nifterm", Settings.nifterm_dir);
}

bool cmd_go_click(Form& form, int index) {
  // A composition that the press cut short is committed and judged, and a refusal still waiting
  // is told, before the press's own work: never on top of its result.
  form.settle_input();
  collect_settings(form);
  save_settings();
  switch (index) {
    case 0: {
      ScriptRefusal why = ScriptRefusal::none;
      const bool made = generate_script(&why);
      // Where Nifterm is not found, the user's next step is the button that finds it.
      if (why == ScriptRefusal::nifterm_missing) form.set_focus("cmd_nifterm");
      message_box(made ? jp(u8"スクリプトは正常に作成されました")
                       : jp(u8"スクリプトは作成されませんでした"));
      return made;
    }
    case 1:
      form.end_program();
      break;
    case 2: {
      // The help takes the keyboard while it is open; once it is closed the user goes on where
      // they were.
      const std::string back = form.keyboard_control();
      form.show_help();
      if (!back.empty()) form.set_focus(back);
      break;
    }
    default:
      break;
  }
  return false;
}

void image1_click() { message_box(jp(u8"困ったときはVelmoraシリーズを！")); }

void cmd_nifterm_click(Form& form) {
  form.settle_input();
  FileRequest request;
  if (!Settings.nifterm_dir.empty()) request.initial_dir = Settings.nifterm_dir;
  request.default_extension = "EXE";
  request.title = jp(u8"Nifterm.EXE を選択して下さい");
  request.filter = "Nifterm (nifterm.exe)|nifterm.exe";

  const FileChoice chosen = form.ask_file(request);
  if (chosen.failure) {
    message_box(jp(u8"ファイルを選ぶ画面を開けませんでした。\n") + *chosen.failure +
                jp(u8"\nNifterm の位置は変わりません。"));
    return;
  }
  if (chosen.cancelled) return;
  if (!chosen.path) {
    message_box(
        jp(u8"選ばれたファイルの場所には、\nこのプログラムで扱えない文字が含まれています。"
           u8"\nNifterm の位置は変わりません。"));
    return;
  }
  Settings.nifterm_dir = directory_part(*chosen.path, platform::kDirSeparator);
  form.set_text("lbl_nifterm", Settings.nifterm_dir);
  save_settings();
}

bool control_clicked(Form& form, const std::string& name) {
  if (name == "cmd_nifterm") {
    cmd_nifterm_click(form);
    return true;
  }
  if (name == "Image1") {
    image1_click();
    return true;
  }
  for (int i = 0; i <= 2; ++i) {
    if (name == object_name("cmd_go", i)) {
      cmd_go_click(form, i);
      return true;
    }
  }
  return false;
}

}  // namespace ui
