// The Nifterm login script. Every line is written with CR LF; texts are CP932.

#include "script/script.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "platform/lookup.h"
#include "platform/message.h"
#include "platform/text.h"
#include "settings/settings.h"
#include "settings/text.h"

namespace {

using platform::jp;

// Inside a conference every command waits for the prompt first.
std::string conference_prompt() {
  // The doubled backslash puts the two characters \r into the script, while the plain \r\n ends
  // the line in the file. Only the full-width ＞ needs jp, as the rest is ASCII. The limit of
  // 600000 is twenty times the 30000 of the login steps.
  return "wait right == \"\\r\"\r\n"
         "wait right == \">\"\r\n" +
         jp(u8"    or right == \"＞\"") +
         "\r\n"
         "    or elapsed 600000 goto login_error\r\n";
}

// One wait-and-send group inside a conference, with the empty line after it.
std::string conference_group(std::string_view command) {
  std::string g = conference_prompt();
  g += "send \"";
  g += command;
  g += "\\r\"\r\n\r\n";
  return g;
}

void write_lines(platform::AtomicFile& out, std::initializer_list<const char8_t*> lines) {
  for (const char8_t* line : lines) out.write_line(jp(line));
}

// Takes the script from the first wait to the chosen news service: connection, ID, password, menus
// off, the GO command, service 3, paging off. The sends answer the waits before them, so the order
// of the lines is the order of the dialogue with the host. The timeouts jump to login_error, a
// label that write_tail supplies.
void write_head(platform::AtomicFile& out) {
  write_lines(out, {
                       u8"//■Velmora シリーズ番外編",
                       u8"//毎日ザウルス電子新聞対応スクリプト for Nifterm",
                       u8"//このスクリプトは Velmoraスクリプトメーカーで作成しました",
                       u8"",
                       u8":login",
                       u8"",
                       u8"wait elapsed 4000",
                       u8"",
                       u8"send \"@P\\r\"",
                       u8"",
                       u8"wait left == \"HOST NAME?\" and right == \"\\r\"",
                       u8"    or elapsed 30000 goto login_error",
                       u8"",
                       u8":login_wait_aster",
                       u8"",
                       u8"wait left == \"*\"",
                       u8"    or elapsed 30000 goto login_error",
                       u8"",
                       u8"send \"C NIF\\r\"",
                       u8"",
                       u8"wait left == \"COM\" and right == \"\\r\"",
                       u8"    or left == \"Clear\" goto login_wait_aster",
                       u8"    or elapsed 30000 goto login_error",
                       u8"",
                       u8"wait left == \" Enter\"",
                       u8"    or elapsed 30000 goto login_error",
                       u8"send \"SVC\\r\"",
                       u8"",
                       u8"//　ID送信",
                       u8"wait right == \"\\r\"",
                       u8"wait left == \" Enter\"",
                       u8"    or elapsed 30000 goto login_error",
                       u8"",
                   });
  out.write_line("send \"" + Settings.nifty_id + "\\r\"");
  write_lines(out, {
                       u8"",
                       u8"//　パスワード送信",
                       u8"wait right == \"\\r\"",
                       u8"wait left == \" Enter\"",
                       u8"    or elapsed 30000 goto login_error",
                       u8"",
                   });
  out.write_line("send \"" + Settings.nifty_password + "\\r\"");
  write_lines(out, {
                       u8"",
                       u8"//　MENU OFFモード",
                       u8"wait right == \"\\r\"",
                       u8"wait left == \"＞\"",
                       u8"    or elapsed 30000 goto login_error",
                       u8"send \"SET MENU OFF\\r\"",
                       u8"",
                       u8"//　新聞データに跳ぶ",
                       u8"wait right == \"\\r\"",
                       u8"wait left == \"＞\"",
                       u8"    or elapsed 30000 goto login_error",
                   });
  if (Settings.use_mn150 != 0) {
    write_lines(out, {u8"//　毎日１５０文字新聞データに跳ぶ", u8"send \"GO MN150\\r\""});
  } else {
    write_lines(out, {u8"//　毎日ザウルス電子新聞データに跳ぶ", u8"send \"GO MZN\\r\""});
  }
  write_lines(out, {
                       u8"",
                       u8"//　サービスに入る",
                       u8"wait right == \"\\r\"",
                       u8"wait left == \"＞\"",
                       u8"    or elapsed 30000 goto login_error",
                       u8"send \"3\\r\"",
                       u8"",
                       u8"//  ページ制御なし",
                       u8"wait right == \"\\r\"",
                       u8"wait right == \">\"",
                       u8"    or right == \"＞\"",
                       u8"    or elapsed 30000 goto login_error",
                       u8"send \"SET PAGE OFF\\r\"",
                       u8"",
                   });
  // Only a heading for whoever reads the script: the reading itself is written by
  // write_news_block, which tests the same read_mode.
  if (Settings.read_mode == 0) {
    write_lines(out, {u8"//■■■未読一括読み込み■■■"});
  } else {
    out.write_line(jp(u8"//■■■最新のものから") + Str(Settings.read_count) +
                   jp(u8"データ読み込み■■■"));
  }
}

// Writes one conference's section: its heading, the MES command with its number, then the reading.
// Mode 0 sends the single read_all group; any other mode sends read_one read_count times and, if
// set, the reset group. read_run must be a whole number of read_one copies, at least one, because
// its length is all that tells how many it holds.
void write_news_block(platform::AtomicFile& out, int n, const std::string& read_one,
                      const std::string& read_run, const std::string& reset,
                      const std::string& read_all) {
  out.write_line(jp(u8"//■") + Str(n) + jp(u8"番会議室のデータ（ニュースデータ取得）"));
  out.write_line("");
  out.write(conference_prompt());
  out.write_line("send \"MES " + Trim(Str(n)) + "\\r\"");
  out.write_line("");
  if (Settings.read_mode == 0) {
    out.write(read_all);
    return;
  }
  // The count may be as large as 32767; int counters end cleanly after the last group. The
  // groups go out in runs of up to a megabyte, so a large count costs no copying per group.
  const int per_run = static_cast<int>(read_run.size() / read_one.size());
  int left = Settings.read_count;
  // For a count of 20000 with runs of 8192 groups, two runs go out here and the remaining 3616
  // groups one by one below; a count of 3 has a run of 3 and leaves nothing over. A count of 0 or
  // less writes no group in either loop.
  for (; left >= per_run; left -= per_run) out.write(read_run);
  for (; left > 0; --left) out.write(read_one);
  if (Settings.reset_unread == 1) out.write(reset);
}

void write_tail(platform::AtomicFile& out) {
  write_lines(out, {
                       u8"",
                       u8"wait right == \"\\r\"",
                       u8"wait right == \">\"",
                       u8"    or right == \"＞\"",
                       u8"    or elapsed 30000 goto login_error",
                       u8"send \"bye\\r\"",
                       u8"",
                   });
  // Type 0 logs in again and stops at its own end line, before the logout part, so that Nifterm's
  // normal run can follow. Any other type goes straight on to :logout, which sends OFF.
  if (Settings.script_type == 0) {
    write_lines(out, {
                         u8"//■新聞データを読み込み後、通常の処理を続行",
                         u8"// 再ログインします",
                         u8":login_wait_aster2",
                         u8"wait left == \"*\"",
                         u8"    or elapsed 30000 goto login_error",
                         u8"",
                         u8"send \"C NIF\\r\"",
                         u8"",
                         u8"wait left == \"COM\" and right == \"\\r\"",
                         u8"    or left == \"Clear\" goto login_wait_aster2",
                         u8"    or elapsed 30000 goto login_error",
                         u8"",
                         u8"end",
                         u8"",
                         u8"//■この処理の後に通常のNifterm の処理が始まります",
                         u8"",
                     });
  }
  write_lines(out, {
                       u8":logout",
                       u8"wait left == \"*\"",
                       u8"send \"OFF\\r\"",
                       u8"end",
                       u8"",
                       u8":login_error",
                       u8"disconnect",
                       u8"abort \"ログインできませんでした\"",
                   });
}

// "con .txt" is cut to "con ", then to "con", and matches CON; "COM1" matches too, while "COM0"
// and "COM10" do not. The search for the dot cannot hit half of a two-byte character, as second
// bytes in CP932 start at 0x40.
bool is_device_name(std::string_view base) {
  // Windows reserves these names whatever follows the first dot and whatever the case.
  base = base.substr(0, base.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  const std::string upper = UpperCase(base);
  for (const char* device : {"CON", "CONIN$", "CONOUT$", "PRN", "AUX", "NUL"}) {
    if (upper == device) return true;
  }
  if (upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT"))) {
    return upper[3] >= '1' && upper[3] <= '9';
  }
  return false;
}

}  // namespace

// Returns the message to show, or an empty string when there is nothing to refuse. The walk goes
// by characters and not bytes, because a second byte in CP932 can equal a forbidden ASCII one: 表
// is 0x95 0x5C, and 0x5C alone is the backslash.
std::string script_name_problem(const std::string& name) {
  // Each refusal says what to do, in lines short enough that no message box breaks them.
  if (name.empty()) return jp(u8"スクリプト名を入力して下さい。");
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Unsigned, because where char is signed a half-width katakana byte such as 0xB1 would be
    // negative and pass for a control character.
    const auto c = static_cast<unsigned char>(name[i]);
    if (platform::is_lead_byte(c)) {
      ++i;  // the second byte of a two-byte character is never a separator
      continue;
    }
    if (c < 0x20 || c == 0x7F) {
      return jp(u8"スクリプト名に制御文字が含まれています。\n別の名前を指定して下さい。");
    }
    if (std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos) {
      return jp(u8"スクリプト名に \\ / : * ? \" < > | は使えません。\n別の名前を指定して下さい。");
    }
  }
  if (is_device_name(name))
    return jp(
        u8"スクリプト名に、装置名（CON, CONIN$, CONOUT$,\n"
        u8"PRN, AUX, NUL, COM1～9, LPT1～9）は使えません。\n"
        u8"別の名前を指定して下さい。");
  return {};
}

// Tests first and writes last: the folder, the name, the other settings and the converter are
// checked before the output file is set up, so a refusal there leaves an existing script alone.
// Each refusal shows its message and returns false, with the reason in why, which may be null.
// True means the script is in place, even if the warning about the disk was shown.
bool generate_script(ScriptRefusal* why) {
  const auto refused = [why](ScriptRefusal reason) {
    if (why != nullptr) *why = reason;
    return false;
  };
  // Set before the first test, so a caller that passes why finds none there after a success.
  if (why != nullptr) *why = ScriptRefusal::none;
  // A folder typed without its final separator still names that folder: the test for
  // nifterm.exe and the script must be in the same place.
  const std::string folder = folder_prefix(Settings.nifterm_dir, platform::kDirSeparator);
  if (!platform::file_exists_any_case(folder, "nifterm.exe")) {
    platform::message_box(jp(u8"Nifterm の位置を正しく設定して下さい"));
    return refused(ScriptRefusal::nifterm_missing);
  }
  if (const std::string problem = script_name_problem(Settings.script_name); !problem.empty()) {
    platform::message_box(problem);
    return refused(ScriptRefusal::unusable_value);
  }
  // A line break in a value would split its send line; nothing reaches the file then.
  if (const auto field = field_with_control_character()) {
    platform::message_box(jp(u8"「") + *field +
                          jp(u8"」に改行などの制御文字が含まれているため、\n"
                             u8"スクリプトを作成しませんでした。"));
    return refused(ScriptRefusal::unusable_value);
  }
  // The script's own Japanese lines would otherwise go out unconverted.
  if (!platform::converter_works()) {
    platform::message_box(jp(u8"文字コードを変換できないため、\nスクリプトを作成しませんでした。"));
    return refused(ScriptRefusal::not_written);
  }
  const std::string path = folder + Settings.script_name + ".lsc";
  platform::AtomicFile out(path);
  write_head(out);
  // The groups are the same for each conference, so they are built once and shared by up to 18
  // calls.
  const std::string read_one = conference_group("RR");
  std::string read_run;
  // An RR group is 116 bytes, so the cap of 8192 copies, (1 << 20) / 128, keeps the run at 950272
  // bytes, under a megabyte. A smaller count gives a run of just that many groups.
  for (int i = 0; i < std::min<int>(Settings.read_count, (1 << 20) / 128); ++i)
    read_run += read_one;
  // A count of 0 leaves the run empty; write_news_block would then work out 0 groups per run, and
  // its first loop, taking 0 from 0, would never end.
  if (read_run.empty()) read_run = read_one;
  const std::string reset = conference_group("RC ALL");
  const std::string read_all = conference_group("MRE");
  // Conferences are numbered from 1, so slot 0 of news_selected is not looked at and the array
  // must reach index 18. A failed write ends the loop early.
  for (int n = 1; n <= 18 && out.ok(); ++n) {
    if (Settings.news_selected[static_cast<std::size_t>(n)] != 0) {
      write_news_block(out, n, read_one, read_run, reset, read_all);
    }
  }
  write_tail(out);
  const std::string& what = jp(u8"スクリプト");
  if (!out.commit()) {
    platform::message_box(
        platform::file_failure_text(what, path, jp(u8"を書き込めませんでした。"), out.error()));
    return refused(ScriptRefusal::not_written);
  }
  // The script is in place; only its durability against a power loss is in doubt.
  if (out.sync_error() != 0) {
    platform::message_box(platform::file_failure_text(
        what, path,
        jp(u8"は書き込みましたが、ディスクへの書き込みを\n確定できませんでした。"
           u8"すぐに電源が切れると、\n失われることがあります。"),
        out.sync_error()));
  }
  return true;
}
