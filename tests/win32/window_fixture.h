#pragma once

// The fixture of the native window tests: the core's program folder with a Nifterm folder,
// the main window opened in it, and the message loop run as the program runs it; and the check
// of a built window against its table.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../test_support.h"
#include "win32/builder.h"
#include "win32/convert.h"
#include "win32/dialogs.h"
#include "win32/main_window.h"
#include "window/tables.h"
#include "window_support.h"

namespace wintest {

namespace fs = std::filesystem;
using namespace ui;
using namespace ui::win32;

inline std::wstring w(const char* utf8) { return from_utf8(utf8); }

class WindowTest : public ::testing::Test, public test::NiftermFixture {
 protected:
  // The settings come from the file each test writes, not from the fixture's record.
  WindowTest() { Settings = SettingsRecord{}; }
  // The window goes before the queue is drained, so messages left by its destruction, a WM_QUIT
  // among them, cannot reach the next test on this thread.
  ~WindowTest() override {
    set_file_dialog(nullptr);
    window.reset();
    MSG m;
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  // Relies on home.dir() ending in a separator, since none is added here.
  std::string nifterm_dir() const { return home.dir() + "nifterm\\"; }
  void write_ini(const std::string& nifterm_line) {
    test::write_file(ini(), "NIFTERM = " + nifterm_line + "\r\n");
  }

  void open() {
    window = std::make_unique<MainWindow>();
    // Set before load(), so a request to end made while loading is counted too.
    window->on_end([this] { ++end_requests; });
    window->load([this] { set_app_dir(home.dir()); });
    window->show();
    pump();
  }
  HWND main() const { return window->hwnd(); }
  HWND control(const std::string& name) const { return window->built().find(name)->hwnd; }

  // Runs what is waiting as the program's loop would; WM_QUIT is counted, not kept.
  void pump() {
    // A round ends once the queue is empty; the further rounds pick up what has arrived since.
    for (int round = 0; round < 3; ++round) {
      MSG m;
      while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
          ++quits;
          continue;
        }
        // Tab, arrows and mnemonics are handled in here. A message it has taken must not be
        // dispatched again, or the control would get the key twice.
        if (!::IsDialogMessageW(main(), &m)) {
          ::TranslateMessage(&m);
          ::DispatchMessageW(&m);
        }
      }
    }
  }
  void key(UINT vk, int times = 1) {
    for (int i = 0; i < times; ++i) {
      // The focus is read anew for each press: with two Tabs, the second goes to the control that
      // the first one reached.
      post_key(::GetFocus(), vk);
      pump();
    }
  }
  // The letter serves as a virtual-key code, which matches ASCII for capitals only: 'A' is the A
  // key, but 'a' (0x61) is VK_NUMPAD1.
  void alt(char letter) {
    post_key(::GetFocus(), static_cast<UINT>(letter), true);
    pump();
  }
  void type(const std::wstring& text) {
    // Characters are posted without key presses, and all reach the same control, as nothing is
    // dispatched until the pump.
    for (wchar_t c : text) ::PostMessageW(::GetFocus(), WM_CHAR, c, 1);
    pump();
  }
  std::string focused() const {
    // Without a focused window the id is 0; an id that the form does not hold gives "(none)".
    const int id = ::GetDlgCtrlID(::GetFocus());
    const BuiltControl* c = const_cast<BuiltForm&>(window->built()).find(id);
    return c != nullptr ? c->name : "(none)";
  }

  std::unique_ptr<MainWindow> window;
  int quits = 0;
  int end_requests = 0;
};

struct Expected {
  const wchar_t* cls;
  DWORD type;  // the BS_/SS_ type bits, or 0 for an edit
};

inline Expected expected_class(Kind kind, const ControlDef& c) {
  switch (kind) {
    case Kind::Frame:
      return {L"Button", BS_GROUPBOX};
    case Kind::Label:
      return {L"Static", static_cast<DWORD>(c.centred ? SS_CENTER : SS_LEFT)};
    case Kind::TextBox:
      return {L"Edit", 0};
    case Kind::MultiLineTextBox:
      return {L"RichEdit50W", 0};
    case Kind::CheckBox:
      return {L"Button", BS_3STATE};
    case Kind::OptionButton:
      return {L"Button", BS_AUTORADIOBUTTON};
    case Kind::Button:
      return {L"Button", static_cast<DWORD>(c.default_button ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON)};
    case Kind::Picture:
      return {L"Static", SS_BITMAP};
  }
  return {L"", 0};
}

inline void check_against_table(const FormDef& form, HWND window, const BuiltForm& built) {
  const UINT dpi = dpi_of(window);
  if (const char* want = std::getenv("VSM_EXPECT_DPI")) {
    EXPECT_EQ(dpi, static_cast<UINT>(std::atoi(want))) << "the run's DPI";
  }
  auto px = [dpi](int twips) { return ::MulDiv(twips, static_cast<int>(dpi), 1440); };
  RECT client{};
  ::GetClientRect(window, &client);
  EXPECT_EQ(client.right, px(form.client_width)) << form.name;
  EXPECT_EQ(client.bottom, px(form.client_height)) << form.name;
  EXPECT_EQ(text_of(window), w(form.caption));

  bool first_option_seen_in[8] = {};
  for (const ControlDef& c : form.controls) {
    const std::string name = object_name(c);
    SCOPED_TRACE(name);
    const BuiltControl* b = built.find(name);
    ASSERT_NE(b, nullptr);
    HWND h = b->hwnd;
    ASSERT_EQ(::GetParent(h), window);
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(h, GWL_STYLE));
    const Expected e = expected_class(c.kind, c);
    EXPECT_EQ(wintest::class_of(h), e.cls);
    const DWORD type_mask = std::wstring(e.cls) == L"Static" ? SS_TYPEMASK : BS_TYPEMASK;
    if (e.type != 0 || (std::wstring(e.cls) != L"Edit" && std::wstring(e.cls) != L"RichEdit50W")) {
      EXPECT_EQ(style & type_mask, e.type);
    }

    int left = px(c.left), top = px(c.top);
    if (c.container != nullptr) {
      for (const ControlDef& f : form.controls) {
        if (object_name(f) == c.container) {
          left += px(f.left);
          top += px(f.top);
        }
      }
    }
    RECT r{};
    ::GetWindowRect(h, &r);
    ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.right - r.left, px(c.width));
    EXPECT_EQ(r.bottom - r.top, px(c.height));

    EXPECT_EQ((style & WS_VISIBLE) != 0, c.visible);
    EXPECT_EQ((style & WS_DISABLED) != 0, c.disabled);
    if (c.kind != Kind::Picture) {
      EXPECT_EQ(text_of(h), w(c.text));
    }
    const bool tab_stop = (style & WS_TABSTOP) != 0;
    switch (c.kind) {
      case Kind::Label:
        EXPECT_EQ((style & WS_BORDER) != 0, c.border);
        break;
      case Kind::TextBox:
        EXPECT_EQ((style & ES_MULTILINE), 0u);
        EXPECT_EQ((style & ES_PASSWORD) != 0, c.password);
        if (c.password) {
          EXPECT_EQ(::SendMessageW(h, EM_GETPASSWORDCHAR, 0, 0), L'*');
        }
        if (c.max_length > 0) {
          EXPECT_EQ(::SendMessageW(h, EM_GETLIMITTEXT, 0, 0), c.max_length);
        }
        EXPECT_TRUE(tab_stop);
        break;
      case Kind::MultiLineTextBox:
        EXPECT_NE(style & ES_MULTILINE, 0u);
        EXPECT_NE(style & WS_VSCROLL, 0u);
        EXPECT_EQ(style & ES_WANTRETURN, 0u);
        EXPECT_TRUE(tab_stop);
        break;
      case Kind::CheckBox:
        EXPECT_EQ(::SendMessageW(h, BM_GETCHECK, 0, 0), c.value != 0 ? BST_CHECKED : BST_UNCHECKED);
        EXPECT_TRUE(tab_stop);
        break;
      case Kind::OptionButton: {
        const bool checked = ::SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED;
        EXPECT_EQ(checked, c.value != 0);
        // One tab stop per group: the selected button; the group starts at its first.
        EXPECT_EQ(tab_stop, checked);
        const std::size_t frame = static_cast<std::size_t>(c.container[5] - '0');
        EXPECT_EQ((style & WS_GROUP) != 0, !first_option_seen_in[frame]);
        first_option_seen_in[frame] = true;
        break;
      }
      case Kind::Button:
        EXPECT_TRUE(tab_stop);
        break;
      case Kind::Picture:
        EXPECT_NE(style & SS_NOTIFY, 0u);
        EXPECT_NE(::SendMessageW(h, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
        break;
      case Kind::Frame:
        EXPECT_FALSE(tab_stop);
        break;
    }
    // Frames lie under every other control, so the members they hold show on top.
    if (c.kind == Kind::Frame) {
      for (HWND below = ::GetWindow(h, GW_HWNDNEXT); below != nullptr;
           below = ::GetWindow(below, GW_HWNDNEXT)) {
        EXPECT_EQ(wintest::class_of(below), L"Button");
        EXPECT_EQ(::GetWindowLongPtrW(below, GWL_STYLE) & BS_TYPEMASK, BS_GROUPBOX);
      }
    }
  }
}

}  // namespace wintest
