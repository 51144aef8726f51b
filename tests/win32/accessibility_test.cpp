// What a screen reader hears: every control that takes the focus, in both windows, named as
// the Qt face names it, asked through the system's own accessibility layer (oleacc).

#include <windows.h>

#include <oleacc.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "win32/convert.h"
#include "win32/help_window.h"
#include "win32/main_window.h"
#include "window/tables.h"
#include "window_fixture.h"

using namespace ui;
using namespace ui::win32;
using namespace wintest;

namespace {

// The name oleacc gives the control's client object; "(none)" when it gives none.
std::wstring msaa_name(HWND control) {
  IAccessible* acc = nullptr;
  const HRESULT got =
      ::AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                   reinterpret_cast<void**>(&acc));
  if (FAILED(got) || acc == nullptr) return L"(no object: " + std::to_wstring(got) + L")";
  VARIANT self;
  ::VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  const HRESULT hr = acc->get_accName(self, &name);
  acc->Release();
  if (hr != S_OK || name == nullptr) return L"(none)";
  std::wstring out(name, ::SysStringLen(name));
  ::SysFreeString(name);
  return out;
}

// The name the table gives, found here from the table alone: the naming control's caption or
// the control's own, without the "&" of the access key.
std::wstring table_name(const FormDef& form, const ControlDef& c) {
  std::string caption = c.text;
  if (c.accessible_name != nullptr) caption = c.accessible_name;
  for (const ControlDef& other : form.controls) {
    if (c.named_by != nullptr && object_name(other) == c.named_by) caption = other.text;
  }
  std::erase(caption, '&');
  return w(caption.c_str());
}

bool focusable(const ControlDef& c) {
  return c.visible && !c.disabled &&
         (c.kind == Kind::TextBox || c.kind == Kind::MultiLineTextBox || c.kind == Kind::CheckBox ||
          c.kind == Kind::OptionButton || c.kind == Kind::Button);
}

class Accessibility : public WindowTest {
 protected:
  Accessibility() { ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  ~Accessibility() override { ::CoUninitialize(); }

  void expect_named_as_table(const FormDef& form, HWND window) {
    int checked = 0;
    for (const ControlDef& c : form.controls) {
      if (!focusable(c)) continue;
      SCOPED_TRACE(object_name(c));
      HWND h = ::GetDlgItem(window, control_id(form, object_name(c)));
      ASSERT_NE(h, nullptr);
      EXPECT_EQ(msaa_name(h), table_name(form, c));
      ++checked;
    }
    EXPECT_GT(checked, 0);
  }
};

TEST_F(Accessibility, EveryFocusableMainControlHasItsTablesName) {
  open();
  expect_named_as_table(FRM_MAIN, main());
}

TEST_F(Accessibility, EveryFocusableHelpControlHasItsTablesName) {
  window = std::make_unique<MainWindow>();
  HelpWindow help(main());
  expect_named_as_table(FRM_HELP, help.hwnd());
}

// The names the Qt face's tests hold, written out: a box named by its label, by an option
// button, by its own accessible name; a button without its "&".
TEST_F(Accessibility, BoxesAreNamedByTheirLabelsNotByTheirText) {
  open();
  window->set_text("txt_script", "abc");
  window->set_text("txt_midoku", "12");
  const std::map<std::string, const char*> cases = {
      {"txt_script", "スクリプト名"},  {"txt_id", "Nifty のID"},
      {"txt_pass", "Nifty のﾊﾟｽﾜｰﾄﾞ"}, {"txt_midoku", "件数指定"},
      {"cmd_go(0)", "ｽｸﾘﾌﾟﾄ生成(G)"},  {"chk_news(3)", "総合"},
  };
  for (const auto& [name, want] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(msaa_name(control(name)), w(want));
  }
  HelpWindow help(main());
  EXPECT_EQ(msaa_name(::GetDlgItem(help.hwnd(), control_id(FRM_HELP, "txt_help"))), w("ヘルプ"));
}

// The chosen folder is a keyboard stop of its own, after the button, and what it reads is the
// folder itself, not the button's caption. (Wine's oleacc drops a "&" from a static's name, as
// from a caption's access key; the Qt face's test holds one.)
TEST_F(Accessibility, TheNiftermFolderIsAStopThatReadsTheFolder) {
  open();
  const char* folder = "C:\\NIFTERM\\V3\\";
  window->set_text("lbl_nifterm", folder);
  HWND label = control("lbl_nifterm");
  EXPECT_EQ(msaa_name(label), w(folder));
  EXPECT_EQ(::GetNextDlgTabItem(main(), control("cmd_nifterm"), FALSE), label);
  ::SetFocus(label);
  EXPECT_EQ(::GetFocus(), label);
}

}  // namespace
