// The native face's text boxes translating the window layer's input rules: no input context on
// the boxes that take no input method, the full-width forms of the ASCII boxes and the JIS
// forms taken as CP932's, the wording of an input method's commit, one message for refusals
// that come together, a refusal told before a press, and the typing limit of a longer value.

#include <windows.h>

#include <imm.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../test_support.h"
#include "settings/text.h"
#include "window_fixture.h"

using namespace ui;
using namespace ui::win32;
using namespace wintest;
using test::sj;

namespace {

class InputTest : public WindowTest {
 protected:
  void paste(HWND box, const std::wstring& text) {
    ASSERT_TRUE(::OpenClipboard(main()));
    ::EmptyClipboard();
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL data = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::memcpy(::GlobalLock(data), text.c_str(), bytes);
    ::GlobalUnlock(data);
    ::SetClipboardData(CF_UNICODETEXT, data);
    ::CloseClipboard();
    ::SendMessageW(box, WM_PASTE, 0, 0);
  }
  // A press of the generate button as the mouse gives it, the box losing the focus.
  void click_generate() { ::SendMessageW(control("cmd_go(0)"), BM_CLICK, 0, 0); }
  // A press that leaves the focus where it is, as an access key gives it.
  void press_generate() {
    HWND go = control("cmd_go(0)");
    ::SendMessageW(main(), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(go), BN_CLICKED),
                   reinterpret_cast<LPARAM>(go));
  }
  // Whether this session has an input method at all: Wine's null graphics driver gives none.
  bool input_method_here() {
    HIMC imc = ::ImmGetContext(control("txt_script"));
    if (imc == nullptr) return false;
    ::ImmReleaseContext(control("txt_script"), imc);
    return true;
  }
  // An input method's composition in the focused box, not yet committed.
  void compose(HWND box, const std::wstring& text) {
    HIMC imc = ::ImmGetContext(box);
    ASSERT_NE(imc, nullptr);
    ::ImmSetCompositionStringW(imc, SCS_SETSTR, const_cast<wchar_t*>(text.c_str()),
                               static_cast<DWORD>(text.size() * sizeof(wchar_t)), nullptr, 0);
    ::ImmReleaseContext(box, imc);
  }
  void commit(HWND box) {
    HIMC imc = ::ImmGetContext(box);
    ASSERT_NE(imc, nullptr);
    ::ImmNotifyIME(imc, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
    ::ImmReleaseContext(box, imc);
  }
};

TEST_F(InputTest, OnlyTheScriptNameHasAnInputContext) {
  open();
  if (!input_method_here()) GTEST_SKIP() << "no input method in this session (null driver)";
  for (const char* name : {"txt_id", "txt_pass", "txt_midoku"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(::ImmGetContext(control(name)), nullptr);
  }
}

struct AsciiCase {
  const char* name;
  const char* box;
  enum { pasted, typed, replaced } how;
  const wchar_t* input;
  const wchar_t* shown;
};

void PrintTo(const AsciiCase& c, std::ostream* os) { *os << c.name; }

class AsciiBoxTest : public InputTest, public ::testing::WithParamInterface<AsciiCase> {};

// What still arrives full-width goes in as ASCII, and the press stores it so.
TEST_P(AsciiBoxTest, FullWidthFormsAreTakenAsAscii) {
  const AsciiCase& c = GetParam();
  write_ini(nifterm_dir());
  open();
  HWND box = control(c.box);
  window->set_text(c.box, "");
  window->set_focus(c.box);
  switch (c.how) {
    case AsciiCase::pasted:
      paste(box, c.input);
      break;
    case AsciiCase::typed:
      type(c.input);
      break;
    case AsciiCase::replaced:
      ::SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(c.input));
      break;
  }
  pump();
  EXPECT_EQ(text_of(box), c.shown);
  click_generate();
  pump();
  EXPECT_EQ(messages, std::vector<std::string>{sj(u8"スクリプトは正常に作成されました")});
  const std::string ascii = cp932_shown(c.shown);
  if (std::string_view(c.box) == "txt_midoku") {
    EXPECT_EQ(Settings.read_count, std::stoi(ascii));
    EXPECT_NE(test::read_file(ini()).find("MIDOKUNUM = " + Str(std::stoi(ascii)) + "\r\n"),
              std::string::npos);
  } else if (std::string_view(c.box) == "txt_pass") {
    EXPECT_EQ(Settings.nifty_password, ascii);
  } else {
    EXPECT_EQ(Settings.nifty_id, UpperCase(ascii));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AsciiBoxTest,
    ::testing::Values(
        AsciiCase{"PastedCount", "txt_midoku", AsciiCase::pasted, L"\uFF11\uFF12", L"12"},
        AsciiCase{"TypedNegativeCount", "txt_midoku", AsciiCase::typed, L"\uFF0D\uFF13", L"-3"},
        AsciiCase{"JisMinusSign", "txt_midoku", AsciiCase::replaced, L"\u2212\uFF17", L"-7"},
        AsciiCase{"PastedId", "txt_id", AsciiCase::pasted, L"\uFF4E\uFF49\uFF46\uFF54\uFF59",
                  L"nifty"},
        // ¥ as the keys of other systems give it, ￥ pasted.
        AsciiCase{"TypedYenInId", "txt_id", AsciiCase::typed, L"a\u00A5", L"a\\"},
        AsciiCase{"PastedYensInPassword", "txt_pass", AsciiCase::pasted, L"C:\uFFE5N\u00A5",
                  L"C:\\N\\"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every box takes 〜 (WAVE DASH) as CP932's 81 60, without a word, and shows it as CP932 does.
TEST_F(InputTest, AWaveDashIsTakenAsCp932sCharacterInEveryBox) {
  open();
  for (const char* name : {"txt_script", "txt_id", "txt_pass", "txt_midoku"}) {
    SCOPED_TRACE(name);
    window->set_text(name, "");
    paste(control(name), L"a\u301Cb");
    pump();
    EXPECT_EQ(text_of(control(name)), L"a\uFF5Eb");
    EXPECT_EQ(window->text(name),
              "a\x81\x60"
              "b");
  }
  EXPECT_TRUE(messages.empty());
}

TEST_F(InputTest, EditsRefusedBeforeTheLoopRunsGiveOneMessage) {
  open();
  window->set_text("txt_script", "");
  ::SendMessageW(control("txt_id"), WM_CHAR, L'\u00E9', 1);
  paste(control("txt_script"), L"a\r\nb");
  EXPECT_TRUE(messages.empty());  // not inside the edit
  pump();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], sj(u8"この文字は使えません。\nその文字は入力されませんでした。\n"
                            u8"似た文字に置き換えて入力して下さい。"));
  // The next refusal is told again.
  paste(control("txt_script"), L"a\r\nb");
  pump();
  EXPECT_EQ(messages.size(), 2u);
}

// A refused edit whose message has not come yet is told before the press's own messages.
TEST_F(InputTest, ARefusalStillWaitingIsToldBeforeThePress) {
  write_ini(nifterm_dir());
  open();
  ::SendMessageW(control("txt_id"), WM_CHAR, 0x1F, 1);
  click_generate();
  pump();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], sj(u8"制御文字は入力できません。\nその文字は入力されませんでした。"));
  EXPECT_EQ(messages[1], sj(u8"スクリプトは正常に作成されました"));
}

// A composition still open when the press comes is committed first: it counts, or its refusal,
// worded for an input method, comes before the press's messages.
TEST_F(InputTest, AnOpenCompositionIsCommittedAndJudgedBeforeThePress) {
  write_ini(nifterm_dir());
  open();
  if (!input_method_here()) GTEST_SKIP() << "no input method in this session (null driver)";
  HWND box = control("txt_script");
  window->set_text("txt_script", "ab");
  window->set_focus("txt_script");
  ::SendMessageW(box, EM_SETSEL, 2, 2);
  compose(box, L"x\u20ACy");
  press_generate();
  pump();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], sj(u8"日本語入力で確定しようとした文字列に、\n"
                            u8"使えない文字が含まれています。\n"
                            u8"その文字列は一文字も入力されませんでした。\n"
                            u8"使えない文字は、似た文字に置き換えて下さい。"));
  EXPECT_EQ(messages[1], sj(u8"スクリプトは正常に作成されました"));
  EXPECT_EQ(Settings.script_name, "ab");

  messages.clear();
  compose(box, L"\u3042\u301C");  // あ〜
  press_generate();
  pump();
  EXPECT_EQ(messages, std::vector<std::string>{sj(u8"スクリプトは正常に作成されました")});
  EXPECT_EQ(Settings.script_name, "ab\x82\xA0\x81\x60");
}

TEST_F(InputTest, ACommitIsJudgedWholeAndToldAsTheInputMethods) {
  open();
  if (!input_method_here()) GTEST_SKIP() << "no input method in this session (null driver)";
  HWND box = control("txt_script");
  window->set_text("txt_script", "ab");
  window->set_focus("txt_script");
  ::SendMessageW(box, EM_SETSEL, 2, 2);
  compose(box, L"x\u20ACy");
  commit(box);
  pump();
  EXPECT_EQ(text_of(box), L"ab");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], sj(u8"日本語入力で確定しようとした文字列に、\n"
                            u8"使えない文字が含まれています。\n"
                            u8"その文字列は一文字も入力されませんでした。\n"
                            u8"使えない文字は、似た文字に置き換えて下さい。"));
}

// A value from the file longer than the box's limit is shown whole; shortened by one character,
// it can be typed back to its length, and no further.
TEST_F(InputTest, ALongFileValueShortenedByOneCanBeTypedBackToItsLength) {
  test::write_file(ini(), "SCRIPTNAME = abcdefghij\r\n");
  open();
  HWND box = control("txt_script");
  ASSERT_EQ(text_of(box), L"abcdefghij");
  window->set_focus("txt_script");
  ::SendMessageW(box, EM_SETSEL, 10, 10);
  type(L"\b");
  EXPECT_EQ(window->text("txt_script"), "abcdefghi");
  type(L"kl");
  EXPECT_EQ(text_of(box), L"abcdefghik");
  EXPECT_EQ(window->text("txt_script"), "abcdefghik");
}

}  // namespace
