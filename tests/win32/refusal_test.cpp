// The text boxes refuse, typed, pasted or put in by another way, what the script cannot carry.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "../test_support.h"
#include "win32/convert.h"
#include "window_fixture.h"

using namespace ui;
using namespace ui::win32;
using namespace wintest;

namespace {

// Feeds input to the txt_id box through real window messages and checks that the box keeps its old
// text and reports each refusal exactly once. Each case resets the text and the recorded messages,
// delivers its input, pumps the queue, then compares. A second test covers the selection, which
// has to outlive a refusal so that the next key acts on it. Both need open() first, since it makes
// the window they look the box up in.
constexpr const char8_t* kOneOutside =
    u8"この文字は使えません。\nその文字は入力されませんでした。\n"
    u8"似た文字に置き換えて入力して下さい。";

TEST_F(WindowTest, BoxesRefuseWhatTheScriptCannotCarryAndKeepTheirText) {
  open();
  HWND box = control("txt_id");
  struct Case {
    const char* what;
    std::wstring input;
    enum { typed, pasted, replaced, set_by_other } how;
    const char8_t* message;
  } cases[] = {
      {"a letter outside CP932", L"\u00E9", Case::typed, kOneOutside},
      {"a pair outside the BMP", L"\U0001F600", Case::typed, kOneOutside},
      {"DEL", L"\x7F", Case::typed,
       u8"制御文字は入力できません。\nその文字は入力されませんでした。"},
      {"Ctrl+Enter's LF", L"\n", Case::typed,
       u8"改行は入力できません。\nその文字は入力されませんでした。"},
      {"a paste with a line break", L"ab\r\ncd", Case::pasted,
       u8"貼り付けなどで入力しようとした文字列に、\n改行が含まれています。\n"
       u8"その文字列は一文字も入力されませんでした。"},
      {"a paste of both kinds", L"a\u00E9\x01", Case::pasted,
       u8"貼り付けなどで入力しようとした文字列に、\n使えない文字と制御文字が含まれています。\n"
       u8"その文字列は一文字も入力されませんでした。\n"
       u8"使えない文字は、似た文字に置き換えて下さい。"},
      {"a replaced selection with a tab", L"x\ty", Case::replaced,
       u8"貼り付けなどで入力しようとした文字列に、\n制御文字が含まれています。\n"
       u8"その文字列は一文字も入力されませんでした。"},
      {"text from another program", L"AB\u00E9", Case::set_by_other, kOneOutside},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    window->set_text("txt_id", "AB");
    ::SendMessageW(box, EM_SETSEL, 2, 2);
    messages.clear();
    switch (c.how) {
      case Case::typed:
        // U+1F600 is two wchar_t here, so two WM_CHAR are posted, yet one message is expected for
        // the pair. Posted input waits in the queue until pump() below.
        for (wchar_t ch : c.input) ::PostMessageW(box, WM_CHAR, ch, 1);
        break;
      case Case::pasted:
        ASSERT_TRUE(::OpenClipboard(main()));
        ::EmptyClipboard();
        {
          // CF_UNICODETEXT ends at a null, so the terminator is copied too: "ab\r\ncd" is 6 units,
          // giving 7 * 2 = 14 bytes.
          const std::size_t bytes = (c.input.size() + 1) * sizeof(wchar_t);
          // The clipboard needs a movable block, and owns it once SetClipboardData succeeds, so it
          // is not freed here.
          HGLOBAL data = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
          std::memcpy(::GlobalLock(data), c.input.c_str(), bytes);
          ::GlobalUnlock(data);
          ::SetClipboardData(CF_UNICODETEXT, data);
        }
        ::CloseClipboard();
        ::PostMessageW(box, WM_PASTE, 0, 0);
        break;
      case Case::replaced:
        ::SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(c.input.c_str()));
        break;
      case Case::set_by_other:
        ::SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.input.c_str()));
        break;
    }
    pump();
    EXPECT_EQ(text_of(box), L"AB");
    // An assertion that stops the test, because messages[0] below needs an element.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], test::sj(c.message));
  }
  // What CP932 holds goes in, typed or pasted, without a word.
  messages.clear();
  window->set_text("txt_id", "");
  window->set_focus("txt_id");
  // In CP932 the second byte of both U+8868 and U+30BD is 5C, the backslash, so a bytewise check
  // could mistake them.
  type(L"a\u8868");
  ::SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"\u30BD"));
  pump();
  EXPECT_EQ(text_of(box), L"a\u8868\u30BD");
  EXPECT_TRUE(messages.empty());
}

// A refused edit leaves the selection it would have replaced as it was, whichever way it came.
TEST_F(WindowTest, ARefusedEditKeepsTheSelectionItWouldHaveReplaced) {
  open();
  HWND box = control("txt_id");
  window->set_focus("txt_id");
  auto selection = [box] {
    DWORD from = 0;
    DWORD to = 0;
    ::SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    // The end is exclusive: 1 and 3 in "ABCD" select "BC", so the later z gives "AzD".
    return std::make_pair(from, to);
  };
  for (const bool pasted : {true, false}) {
    SCOPED_TRACE(pasted ? "pasted" : "typed");
    window->set_text("txt_id", "ABCD");
    ::SendMessageW(box, EM_SETSEL, 1, 3);
    messages.clear();
    if (pasted) {
      ASSERT_TRUE(::OpenClipboard(main()));
      ::EmptyClipboard();
      const std::wstring text = L"x\r\ny";
      const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
      HGLOBAL data = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
      std::memcpy(::GlobalLock(data), text.c_str(), bytes);
      ::GlobalUnlock(data);
      ::SetClipboardData(CF_UNICODETEXT, data);
      ::CloseClipboard();
      ::SendMessageW(box, WM_PASTE, 0, 0);
    } else {
      ::SendMessageW(box, WM_CHAR, L'\u00E9', 1);
    }
    pump();
    EXPECT_EQ(text_of(box), L"ABCD");
    EXPECT_EQ(selection(), std::make_pair(DWORD{1}, DWORD{3}));
    EXPECT_EQ(messages.size(), 1u);
    // The box goes on from there: the next key replaces that same selection.
    ::SendMessageW(box, WM_CHAR, L'z', 1);
    pump();
    EXPECT_EQ(text_of(box), L"AzD");
  }
}

}  // namespace
