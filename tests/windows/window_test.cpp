// The native windows against their tables and in use: every control as built, the keyboard
// through the dialog manager, the runs a user makes, and the real modal boxes.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../test_support.h"
#include "settings/text.h"
#include "win32/builder.h"
#include "win32/convert.h"
#include "win32/dialogs.h"
#include "win32/help_window.h"
#include "win32/main_window.h"
#include "win32/placement.h"
#include "win32/program.h"
#include "window/refusal.h"
#include "window/tables.h"
#include "window_support.h"

namespace fs = std::filesystem;
using namespace ui;
using namespace ui::win32;
using test::sj;
using wintest::post_key;

namespace {

// The tests drive the real main and help windows on the test's own thread and compare what the
// system reports with the form tables. Program start-up runs once for the whole run; after that
// each fixture test gets a temporary directory, blank settings and a recorder in place of message
// boxes. Tests of tables and values just construct the window, while the others call open() and
// then post input that pump() carries through the dialog manager. Real modal boxes run their own
// loop inside pump(), so a watcher has to be set up beforehand to answer and close them.
class Environment final : public ::testing::Environment {
 public:
  void SetUp() override { init_program(); }
};
// Registered during static initialisation, before the tests start. googletest takes ownership of
// the object and deletes it, so it must not be deleted here.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new Environment);

std::wstring w(const char* utf8) { return from_utf8(utf8); }

class WindowTest : public ::testing::Test {
 protected:
  // Settings is global, so it is blanked here to keep one test's choices out of the next. The
  // empty nifterm.exe makes the directory look like a real installation to the code under test.
  WindowTest() : nifterm(home.path() / "nifterm") {
    Settings = SettingsRecord{};
    fs::create_directory(nifterm);
    test::write_file(nifterm / "nifterm.exe", "");
    record_messages();
  }
  // The handler is taken away first because its lambda holds this fixture. The queue is drained
  // after the window has gone, without dispatching, so that a leftover WM_QUIT or key cannot reach
  // the next test.
  ~WindowTest() override {
    platform::set_message_handler(nullptr);
    set_file_dialog(nullptr);
    window.reset();
    MSG m;
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  void record_messages() {
    platform::set_message_handler([this](const std::string& t) { messages.push_back(t); });
  }
  std::string nifterm_dir() const { return home.dir() + "nifterm\\"; }
  // Writes a settings file of a single line. Tests call it before open(), because loading is what
  // reads it; without it the load counts as a first start.
  void write_ini(const std::string& nifterm_line) {
    test::write_file(ini(), "NIFTERM = " + nifterm_line + "\r\n");
  }
  fs::path ini() const { return home.path() / "TALVENKO.INI"; }

  // The order matters: the end callback is in place before loading, and loading points the program
  // at the temporary directory, so no settings outside it are touched. The final pump lets the
  // start-up messages settle, the first focus among them.
  void open() {
    window = std::make_unique<MainWindow>();
    window->on_end([this] { ++end_requests; });
    window->load([this] { set_app_dir(home.dir()); });
    window->show();
    pump();
  }
  HWND main() const { return window->hwnd(); }
  // The name must be in the built form: the result of find() is used without a null check, so a
  // misspelt name crashes the test instead of failing it.
  HWND control(const std::string& name) const { return window->built().find(name)->hwnd; }

  // Runs what is waiting as the program's loop would; WM_QUIT is counted, not kept.
  void pump() {
    // The inner loop runs until the queue is empty; the further rounds pick up messages that
    // arrive just after it looked empty.
    for (int round = 0; round < 3; ++round) {
      MSG m;
      while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
          ++quits;
          continue;
        }
        // Tab, Enter, Escape and access keys are handled by IsDialogMessageW. A message it has
        // taken must not be dispatched again, or the key would act twice.
        if (!::IsDialogMessageW(main(), &m)) {
          ::TranslateMessage(&m);
          ::DispatchMessageW(&m);
        }
      }
    }
  }
  // The focus is asked for again before each press, since the previous one may have moved it; this
  // is what lets key(VK_TAB, 4) walk four controls on.
  void key(UINT vk, int times = 1) {
    for (int i = 0; i < times; ++i) {
      post_key(::GetFocus(), vk);
      pump();
    }
  }
  // The letter is used as a virtual-key code, which equals the ASCII code for capitals alone: 'N'
  // is 0x4E, the N key, while 'n' would be another key altogether.
  void alt(char letter) {
    post_key(::GetFocus(), static_cast<UINT>(letter), true);
    pump();
  }
  // Posts finished characters, so the result does not depend on the keyboard layout. They are
  // queued before pumping and so go to the box that has the focus at the call.
  void type(const std::wstring& text) {
    for (wchar_t c : text) ::PostMessageW(::GetFocus(), WM_CHAR, c, 1);
    pump();
  }
  // Goes from the focused window to its control id and back to the table name. With no focus, or
  // with it outside the form, the answer is "(none)", which makes a readable failure.
  std::string focused() const {
    const int id = ::GetDlgCtrlID(::GetFocus());
    const BuiltControl* c = const_cast<BuiltForm&>(window->built()).find(id);
    return c != nullptr ? c->name : "(none)";
  }

  // Must stay declared before nifterm, whose initialiser takes its path from it.
  test::TempDir home;
  const fs::path nifterm;
  std::vector<std::string> messages;
  std::unique_ptr<MainWindow> window;
  // The two ways out are counted apart: closing through the frame posts WM_QUIT and raises quits,
  // while the program's own end command calls on_end and raises end_requests.
  int quits = 0;
  int end_requests = 0;
};

// ---- the controls as built -------------------------------------------------------------

struct Expected {
  const wchar_t* cls;
  DWORD type;  // the BS_/SS_ type bits, or 0 for an edit
};

// Check boxes are expected as BS_3STATE, not the automatic kind, so the system does not cycle them
// on a click; the program decides the next value and grey cannot be reached by clicking. An
// unknown kind falls through to an empty class name, which matches no window.
Expected expected_class(Kind kind, const ControlDef& c) {
  switch (kind) {
    case Kind::Frame:
      return {L"Button", BS_GROUPBOX};
    case Kind::Label:
      return {L"Static", static_cast<DWORD>(c.centred ? SS_CENTER : SS_LEFT)};
    case Kind::TextBox:
    case Kind::MultiLineTextBox:
      return {L"Edit", 0};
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

// Checks the client area first and then each control in table order. A failed ASSERT leaves this
// function but not the calling test.
void check_against_table(const FormDef& form, HWND window, const BuiltForm& built) {
  const UINT dpi = dpi_of(window);
  // Optional: a run meant for a certain DPI sets the variable, and the check then fails if the
  // window came up at another. Unset, any DPI is accepted.
  if (const char* want = std::getenv("VSM_EXPECT_DPI")) {
    EXPECT_EQ(dpi, static_cast<UINT>(std::atoi(want))) << "the run's DPI";
  }
  // There are 1440 twips to the inch, so 1440 twips are 96 pixels at 96 DPI and 144 at 144 DPI.
  // MulDiv rounds to the nearest pixel.
  auto px = [dpi](int twips) { return ::MulDiv(twips, static_cast<int>(dpi), 1440); };
  RECT client{};
  ::GetClientRect(window, &client);
  EXPECT_EQ(client.right, px(form.client_width)) << form.name;
  EXPECT_EQ(client.bottom, px(form.client_height)) << form.name;
  EXPECT_EQ(text_of(window), w(form.caption));

  // One flag for each frame digit from 0 to 7, raised once the first option button of that frame
  // has been met.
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
    // The type bits of the two classes differ in width, so each needs its own mask; the button
    // mask would cut off part of a static's type.
    const DWORD type_mask = std::wstring(e.cls) == L"Static" ? SS_TYPEMASK : BS_TYPEMASK;
    // Zero is a real type for a push button or a left-aligned label, so those are still compared.
    // For an edit the same low bits hold ES_ styles and are checked further down.
    if (e.type != 0 || std::wstring(e.cls) != L"Edit") {
      EXPECT_EQ(style & type_mask, e.type);
    }

    // Positions in a frame are relative to it, so the frame's own are added. Each part is rounded
    // by itself: at 144 DPI, 5 + 5 twips give 1 + 1 = 2 pixels, where rounding the sum would give
    // 1.
    int left = px(c.left), top = px(c.top);
    if (c.container != nullptr) {
      for (const ControlDef& f : form.controls) {
        if (object_name(f) == c.container) {
          left += px(f.left);
          top += px(f.top);
        }
      }
    }
    // GetWindowRect answers in screen coordinates. Mapping two points converts both corners to the
    // client coordinates that the table is written in.
    RECT r{};
    ::GetWindowRect(h, &r);
    ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.right - r.left, px(c.width));
    EXPECT_EQ(r.bottom - r.top, px(c.height));

    // The style bit is read because IsWindowVisible would also depend on the parent, which need
    // not be shown yet.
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
        // A length of zero in the table means that it sets no limit, so the system's default is
        // not compared.
        if (c.max_length > 0) {
          EXPECT_EQ(::SendMessageW(h, EM_GETLIMITTEXT, 0, 0), c.max_length);
        }
        EXPECT_TRUE(tab_stop);
        break;
      case Kind::MultiLineTextBox:
        EXPECT_NE(style & ES_MULTILINE, 0u);
        EXPECT_NE(style & WS_VSCROLL, 0u);
        // Without this style, Enter in the box goes to the dialog's default button instead of
        // starting a new line. The help window relies on it to close.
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
        // The frame's digit is the sixth character of the container's name, so "Frame2" gives 2.
        // An option button therefore needs a container, and one whose digit fits the array of
        // flags.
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
      // Walks down the z-order from the frame. Whatever lies beneath it must be another group box,
      // or the frame would cover that control.
      for (HWND below = ::GetWindow(h, GW_HWNDNEXT); below != nullptr;
           below = ::GetWindow(below, GW_HWNDNEXT)) {
        EXPECT_EQ(wintest::class_of(below), L"Button");
        EXPECT_EQ(::GetWindowLongPtrW(below, GWL_STYLE) & BS_TYPEMASK, BS_GROUPBOX);
      }
    }
  }
}

TEST_F(WindowTest, EveryMainControlIsBuiltAsItsTableSays) {
  window = std::make_unique<MainWindow>();
  check_against_table(FRM_MAIN, main(), window->built());
}

// An earlier control must have the shared area cut out of its window region, so that the later one
// shows there whatever the painting order.
TEST_F(WindowTest, WhereControlsOverlapTheLaterOneShows) {
  window = std::make_unique<MainWindow>();
  const UINT dpi = dpi_of(main());
  int overlaps = 0;
  for (const ControlDef& a : FRM_MAIN.controls) {
    for (const ControlDef& b : FRM_MAIN.controls) {
      // The address comparison takes each pair once, with b later in the table. A hidden b covers
      // nothing, and frames are meant to lie under their members.
      if (&b <= &a || a.kind == Kind::Frame || b.kind == Kind::Frame || !b.visible) continue;
      const RECT ra = control_rect(FRM_MAIN, a, dpi), rb = control_rect(FRM_MAIN, b, dpi);
      RECT shared{};
      if (!::IntersectRect(&shared, &ra, &rb)) continue;
      SCOPED_TRACE(object_name(a) + " under " + object_name(b));
      ++overlaps;
      // GetWindowRgn copies into an existing region, so an empty one is made first and deleted by
      // the test afterwards.
      HRGN region = ::CreateRectRgn(0, 0, 0, 0);
      ASSERT_NE(::GetWindowRgn(control(object_name(a)), region), ERROR);
      // A window region is measured from the control's own corner: with the control at 100 and the
      // overlap starting at 130, the point asked about is 30.
      EXPECT_FALSE(::PtInRegion(region, shared.left - ra.left, shared.top - ra.top));
      // One of the top corners must remain, which rules out a region that passes the line above by
      // being empty. The right edge is exclusive, hence the width less one.
      EXPECT_TRUE(::PtInRegion(region, 0, 0) || ::PtInRegion(region, ra.right - ra.left - 1, 0));
      ::DeleteObject(region);
    }
  }
  EXPECT_GT(overlaps, 0);  // opt_midoku(0) reaches under opt_midoku(1), Label2(3) under txt_pass
}

TEST_F(WindowTest, EveryHelpControlIsBuiltAsItsTableSays) {
  window = std::make_unique<MainWindow>();
  HelpWindow help(main());
  // The built form of the help window is reached through its children.
  HWND text = ::GetDlgItem(help.hwnd(), control_id(FRM_HELP, "txt_help"));
  ASSERT_NE(text, nullptr);
  const UINT dpi = dpi_of(help.hwnd());
  auto px = [dpi](int twips) { return ::MulDiv(twips, static_cast<int>(dpi), 1440); };
  for (const ControlDef& c : FRM_HELP.controls) {
    SCOPED_TRACE(object_name(c));
    HWND h = ::GetDlgItem(help.hwnd(), control_id(FRM_HELP, object_name(c)));
    ASSERT_NE(h, nullptr);
    RECT r{};
    ::GetWindowRect(h, &r);
    ::MapWindowPoints(nullptr, help.hwnd(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, px(c.left));
    EXPECT_EQ(r.top, px(c.top));
    EXPECT_EQ(r.right - r.left, px(c.width));
    EXPECT_EQ(r.bottom - r.top, px(c.height));
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(h, GWL_STYLE));
    const Expected e = expected_class(c.kind, c);
    EXPECT_EQ(wintest::class_of(h), e.cls);
    if (c.kind == Kind::MultiLineTextBox) {
      EXPECT_NE(style & ES_MULTILINE, 0u);
      EXPECT_NE(style & WS_VSCROLL, 0u);
      EXPECT_EQ(style & ES_WANTRETURN, 0u);
    } else {
      EXPECT_EQ(style & BS_TYPEMASK, e.type);
      EXPECT_EQ(text_of(h), w(c.text));
    }
  }
  RECT client{};
  ::GetClientRect(help.hwnd(), &client);
  EXPECT_EQ(client.right, px(FRM_HELP.client_width));
  EXPECT_EQ(client.bottom, px(FRM_HELP.client_height));
  // The low word of the answer is the default button's id; the high word is just a flag that there
  // is one.
  EXPECT_EQ(LOWORD(::SendMessageW(help.hwnd(), DM_GETDEFID, 0, 0)),
            control_id(FRM_HELP, "cmd_close"));
}

// At 144 DPI the table's place is about (381, 183). A window of 770 x 570 would end at 1151 and
// 753, past 1024 and 740, so it is pushed back to 1024 - 770 = 254 and 740 - 570 = 170. That x
// equals the 96 DPI one by coincidence.
TEST(HelpPosition, StaysWhollyOnTheWorkArea) {
  const RECT monitor{0, 0, 1024, 768};
  struct Case {
    RECT work;
    SIZE outer;
    UINT dpi;
    POINT want;
  } cases[] = {
      {{0, 0, 1024, 740}, {515, 380}, 96, {254, 122}},      // room enough: the table's place
      {{0, 0, 600, 740}, {515, 380}, 96, {85, 122}},        // moved left just enough
      {{0, 0, 1024, 400}, {515, 380}, 96, {254, 20}},       // moved up just enough
      {{100, 150, 1024, 740}, {515, 380}, 96, {254, 150}},  // below a bar at the top
      {{0, 0, 1024, 740}, {770, 570}, 144, {254, 170}},     // at 144 DPI, pushed in both ways
  };
  for (const Case& c : cases) {
    const POINT p = opening_position(FRM_HELP, monitor, c.work, c.outer, c.dpi);
    EXPECT_EQ(p.x, c.want.x) << c.work.right << "x" << c.work.bottom << " @" << c.dpi;
    EXPECT_EQ(p.y, c.want.y) << c.work.right << "x" << c.work.bottom << " @" << c.dpi;
  }
}

// ---- the values behind the controls ----------------------------------------------------

TEST_F(WindowTest, CheckBoxesShowOtherValuesGreyedAndClicksGiveZeroOrOne) {
  window = std::make_unique<MainWindow>();
  HWND box = control("chk_news(2)");
  window->set_value("chk_news(2)", 2);
  EXPECT_EQ(::SendMessageW(box, BM_GETCHECK, 0, 0), BST_INDETERMINATE);
  EXPECT_EQ(window->value("chk_news(2)"), 2);
  // The first click leaves grey for 0, and later ones alternate between 1 and 0, so 2 does not
  // come back by clicking.
  const double after_clicks[] = {0, 1, 0};
  for (double want : after_clicks) {
    ::SendMessageW(box, BM_CLICK, 0, 0);
    EXPECT_EQ(window->value("chk_news(2)"), want);
  }
  // Choosing one option clears its neighbour and takes the tab stop with it; otherwise Tab would
  // land on a button that is not selected.
  window->set_value("opt_type(1)", 1);
  EXPECT_EQ(window->value("opt_type(0)"), 0);
  EXPECT_EQ(window->value("opt_type(1)"), 1);
  EXPECT_EQ(::GetWindowLongPtrW(control("opt_type(1)"), GWL_STYLE) & WS_TABSTOP, WS_TABSTOP);
  EXPECT_EQ(::GetWindowLongPtrW(control("opt_type(0)"), GWL_STYLE) & WS_TABSTOP, 0);
}

TEST_F(WindowTest, TextsSetByTheProgramComeBackByteForByte) {
  window = std::make_unique<MainWindow>();
  // The awkward cases are a lead byte with no second byte and bytes that form no CP932 text. A
  // round trip through the wide text of the box could lose them, so text() has to return the bytes
  // that were set.
  const std::string cases[] = {"", "AB", sj(u8"表ソ"), "A\x81", "\xFF\xFE", "ABCDEFGHIJKL"};
  for (const std::string& bytes : cases) {
    window->set_text("txt_id", bytes);
    EXPECT_EQ(window->text("txt_id"), bytes);
    window->set_text("lbl_nifterm", bytes);
    EXPECT_EQ(window->text("lbl_nifterm"), bytes);
  }
  // Longer than the typing limit: shown whole.
  EXPECT_EQ(text_of(control("txt_id")), L"ABCDEFGHIJKL");
  // Once the user edits it, the box's own text counts.
  window->set_text("txt_id", "A\x81");
  ::SendMessageW(control("txt_id"), EM_SETSEL, 0, -1);
  ::SendMessageW(control("txt_id"), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"XY"));
  EXPECT_EQ(window->text("txt_id"), "XY");
}

// ---- refusals ----------------------------------------------------------------------------

TEST_F(WindowTest, BoxesRefuseWhatTheScriptCannotCarryAndKeepTheirText) {
  // Each case starts from "AB" with the caret at its end, and must leave that text and exactly one
  // message, however many characters were refused.
  open();
  HWND box = control("txt_id");
  struct Case {
    const char* what;
    std::wstring input;
    // The four routes by which text reaches an edit box. Each arrives as a different message, so
    // each has to be guarded.
    enum { typed, pasted, replaced, set_by_other } how;
    // The counts go into the message. CR and LF count separately, so one pasted line break gives
    // 2, while a surrogate pair typed as two WM_CHAR messages counts as one character.
    Refusal want;
  } cases[] = {
      {"a letter outside CP932", L"\u00E9", Case::typed, {.outside_cp932 = 1}},
      {"a pair outside the BMP", L"\U0001F600", Case::typed, {.outside_cp932 = 1}},
      {"DEL", L"\x7F", Case::typed, {.controls = 1}},
      {"Ctrl+Enter's LF", L"\n", Case::typed, {.line_breaks = 1}},
      {"a paste with a line break", L"ab\r\ncd", Case::pasted, {.line_breaks = 2, .several = true}},
      {"a paste of both kinds",
       L"a\u00E9\x01",
       Case::pasted,
       {.controls = 1, .outside_cp932 = 1, .several = true}},
      {"a replaced selection with a tab",
       L"x\ty",
       Case::replaced,
       {.controls = 1, .several = true}},
      {"text from another program", L"AB\u00E9", Case::set_by_other, {.outside_cp932 = 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    window->set_text("txt_id", "AB");
    ::SendMessageW(box, EM_SETSEL, 2, 2);
    messages.clear();
    switch (c.how) {
      case Case::typed:
        for (wchar_t ch : c.input) ::PostMessageW(box, WM_CHAR, ch, 1);
        break;
      case Case::pasted:
        ASSERT_TRUE(::OpenClipboard(main()));
        ::EmptyClipboard();
        {
          // Includes the terminating null that CF_UNICODETEXT requires: six characters take 7 * 2
          // = 14 bytes. Once SetClipboardData has accepted the block, the clipboard owns it and
          // the test must not free it.
          const std::size_t bytes = (c.input.size() + 1) * sizeof(wchar_t);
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
      // Another program's WM_SETTEXT goes straight to the box, unlike set_text(), which takes
      // whatever bytes the program gives it.
      case Case::set_by_other:
        ::SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.input.c_str()));
        break;
    }
    pump();
    EXPECT_EQ(text_of(box), L"AB");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], refusal_message(c.want));
  }
  // What CP932 holds goes in, typed or pasted, without a word.
  messages.clear();
  window->set_text("txt_id", "");
  window->set_focus("txt_id");
  type(L"a\u8868");
  ::SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"\u30BD"));
  pump();
  EXPECT_EQ(text_of(box), L"a\u8868\u30BD");
  EXPECT_TRUE(messages.empty());
}

// ---- the keyboard ----------------------------------------------------------------------

TEST_F(WindowTest, TabFollowsTheTableWithOneStopPerOptionGroupAndWraps) {
  write_ini(nifterm_dir());
  open();
  std::vector<std::string> want;
  std::vector<const ControlDef*> stops;
  for (const ControlDef& c : FRM_MAIN.controls) {
    const bool focusable = c.kind == Kind::TextBox || c.kind == Kind::CheckBox ||
                           c.kind == Kind::OptionButton || c.kind == Kind::Button;
    if (focusable && c.visible && !c.disabled) stops.push_back(&c);
  }
  // Stable, so controls with equal tab indexes keep their table order.
  std::stable_sort(stops.begin(), stops.end(),
                   [](auto* a, auto* b) { return a->tab_index < b->tab_index; });
  for (const ControlDef* c : stops) {
    // Of an option group only the selected button, as the settings left it.
    if (c->kind == Kind::OptionButton && window->value(object_name(*c)) == 0) continue;
    want.push_back(object_name(*c));
  }
  ASSERT_FALSE(want.empty());
  EXPECT_EQ(focused(), want.front());
  std::vector<std::string> seen;
  for (std::size_t i = 0; i < want.size(); ++i) {
    key(VK_TAB);
    seen.push_back(focused());
  }
  // The focus starts on the first stop, so with stops a, b, c three Tabs give b, c, a. Ending on
  // the first proves the wrap.
  std::vector<std::string> rotated(want.begin() + 1, want.end());
  rotated.push_back(want.front());
  EXPECT_EQ(seen, rotated);
}

TEST_F(WindowTest, AccessKeysEnterAndEscape) {
  write_ini(nifterm_dir());
  open();
  std::vector<FileRequest> requests;
  // Stands in for the real file dialog, which would wait for a user. Cancelling leaves the
  // directory as it is, so the script can still be made below.
  set_file_dialog([&](HWND, const FileRequest& r) {
    requests.push_back(r);
    return FileChoice{.cancelled = true, .path = std::nullopt};
  });
  alt('N');
  EXPECT_EQ(requests.size(), 1u);

  alt('G');
  EXPECT_EQ(messages, std::vector<std::string>{sj(u8"スクリプトは正常に作成されました")});

  // Enter presses the default button from a check box; Escape leaves the window as it is.
  messages.clear();
  window->set_focus("chk_news(5)");
  key(VK_RETURN);
  EXPECT_EQ(messages, std::vector<std::string>{sj(u8"スクリプトは正常に作成されました")});
  key(VK_ESCAPE);
  EXPECT_TRUE(::IsWindowVisible(main()));
  EXPECT_EQ(end_requests + quits, 0);

  alt('X');
  EXPECT_EQ(end_requests, 1);
}

TEST_F(WindowTest, ClosingThroughTheFrameEndsWithoutSaving) {
  write_ini(nifterm_dir());
  open();
  // Read after open(), because loading may itself write the file; a difference later can then come
  // just from closing.
  const std::string before = test::read_file(ini());
  ::SendMessageW(control("chk_news(7)"), BM_CLICK, 0, 0);
  ::SendMessageW(main(), WM_CLOSE, 0, 0);
  pump();
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(test::read_file(ini()), before);
}

// ---- runs ------------------------------------------------------------------------------

TEST_F(WindowTest, FirstStartShowsTheDefaultsAndWritesTheSettingsFile) {
  ASSERT_FALSE(fs::exists(ini()));
  open();
  EXPECT_TRUE(fs::exists(ini()));
  for (const ControlDef& c : FRM_MAIN.controls) {
    SCOPED_TRACE(object_name(c));
    if (c.kind == Kind::CheckBox || c.kind == Kind::OptionButton) {
      EXPECT_EQ(window->value(object_name(c)), c.value);
    }
  }
  // The texts as the settings file now holds them, from the table's initial values.
  EXPECT_EQ(Settings.read_count, 1);
  EXPECT_EQ(window->text("txt_midoku"), Str(Settings.read_count));
  EXPECT_EQ(window->text("txt_script"), "osterlin");
  EXPECT_EQ(window->text("txt_id"), "");
  EXPECT_EQ(focused(), "txt_script");
  RECT outer{};
  ::GetWindowRect(main(), &outer);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  ::GetMonitorInfoW(::MonitorFromWindow(main(), MONITOR_DEFAULTTOPRIMARY), &info);
  // The margins may differ by one pixel when the spare room is odd: 1024 less a 515 wide window
  // leaves 509, split into 254 and 255.
  EXPECT_LE(std::abs((outer.left - info.rcWork.left) - (info.rcWork.right - outer.right)), 1);
  EXPECT_LE(std::abs((outer.top - info.rcWork.top) - (info.rcWork.bottom - outer.bottom)), 1);
}

TEST_F(WindowTest, TheTypicalRunByKeyboardWritesTheGoldenScript) {
  write_ini(nifterm_dir());
  open();
  EXPECT_EQ(focused(), "txt_script");
  // The numbers of Tabs follow the tab order of the table. The focus checks after them show at
  // once where a changed table breaks the walk.
  key(VK_TAB, 4);
  EXPECT_EQ(focused(), "chk_news(1)");
  key(VK_SPACE);
  key(VK_TAB, 2);
  EXPECT_EQ(focused(), "chk_news(3)");
  key(VK_SPACE);
  key(VK_TAB, 17);
  EXPECT_EQ(focused(), "txt_id");
  type(L"AB123456");
  key(VK_TAB);
  EXPECT_EQ(focused(), "txt_pass");
  type(L"secret");
  // The password box draws stars but still returns the typed text.
  EXPECT_EQ(text_of(control("txt_pass")), L"secret");
  alt('G');
  EXPECT_EQ(messages, std::vector<std::string>{sj(u8"スクリプトは正常に作成されました")});
  EXPECT_EQ(test::read_file(nifterm / "osterlin.lsc"),
            test::read_file(fs::path(VSM_SOURCE_DIR) / "tests/golden/typical_1_and_3.lsc"));

  // The next start shows every choice again.
  window.reset();
  // With the global record blanked as well, the values seen next can come from the settings file
  // alone.
  Settings = SettingsRecord{};
  open();
  for (int i = 1; i <= 18; ++i) {
    EXPECT_EQ(window->value(object_name("chk_news", i)), i == 1 || i == 3 ? 1 : 0) << i;
  }
  EXPECT_EQ(window->text("txt_id"), "AB123456");
  EXPECT_EQ(window->text("txt_pass"), "secret");
}

TEST_F(WindowTest, AWrongNiftermDirectoryGivesBothMessagesAndTheFocusToTheButton) {
  write_ini(home.dir() + "missing\\");
  open();
  alt('G');
  EXPECT_EQ(messages, (std::vector<std::string>{sj(u8"Nifterm の位置を正しく設定して下さい"),
                                                sj(u8"スクリプトは作成されませんでした")}));
  EXPECT_EQ(focused(), "cmd_nifterm");
  // A wrong directory is reported and must not be created on the way.
  EXPECT_FALSE(fs::exists(home.path() / "missing"));
}

TEST_F(WindowTest, ThePickersChoiceAndCancel) {
  write_ini(nifterm_dir());
  open();
  // In CP932 the second byte of the first character is 0x5C, the same as a backslash. Code that
  // searches for the last separator byte by byte could cut the name there.
  const std::string other = home.dir() + sj(u8"表計算") + "\\";
  struct Case {
    const char* what;
    bool cancelled;
    std::string chosen;  // empty: CP932 cannot name the choice
    std::string label;   // lbl_nifterm afterwards
    std::vector<std::string> messages;
  };
  const std::vector<Case> cases = {
      {"cancelled", true, "", nifterm_dir(), {}},
      {"chosen", false, other + "NIFTERM.EXE", other, {}},
      {"not nameable in CP932",
       false,
       "",
       other,
       {sj(u8"選ばれたファイルの場所には、\nこのプログラムで扱えない文字が含まれています。"
           u8"\nNifterm の位置は変わりません。")}},
  };
  // The cases share one window and run in order: the last expects the label that the second one
  // left.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    std::vector<FileRequest> requests;
    set_file_dialog([&](HWND owner, const FileRequest& r) {
      EXPECT_EQ(owner, main());
      requests.push_back(r);
      FileChoice answer;
      answer.cancelled = c.cancelled;
      // An unset path on an answer that was not cancelled is how the dialog reports a choice that
      // CP932 cannot name.
      if (!c.chosen.empty()) answer.path = c.chosen;
      return answer;
    });
    ::SendMessageW(control("cmd_nifterm"), BM_CLICK, 0, 0);
    pump();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].filter, "Nifterm (nifterm.exe)|nifterm.exe");
    EXPECT_EQ(window->text("lbl_nifterm"), c.label);
    EXPECT_EQ(text_of(control("lbl_nifterm")), wide_shown(c.label));
    EXPECT_EQ(messages, c.messages);
  }
  EXPECT_NE(test::read_file(ini()).find("NIFTERM = " + other + "\r\n"), std::string::npos);
  // Each bar becomes a null and the list ends with two. The length is given because the text holds
  // nulls: 21 + 1 + 11 + 2 = 35.
  EXPECT_EQ(filter_for_dialog(L"Nifterm (nifterm.exe)|nifterm.exe"),
            std::wstring(L"Nifterm (nifterm.exe)\0nifterm.exe\0\0", 35));
}

// ---- the real modal boxes --------------------------------------------------------------

TEST_F(WindowTest, ARealMessageBoxIsOwnedByTheMainWindow) {
  open();
  install_message_box([this] { return main(); });
  std::wstring title, text;
  // Must exist before the click: the box holds pump() in its own loop until this callback closes
  // it.
  wintest::Watcher watcher(main(), [&](HWND box) {
    title = text_of(box);
    text = text_of(::GetDlgItem(box, 0xFFFF));
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  });
  HWND image = control("Image1");
  ::PostMessageW(image, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  ::PostMessageW(image, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  pump();
  ASSERT_TRUE(watcher.found());
  EXPECT_EQ(title, L"Velmora Script Maker");
  EXPECT_EQ(text, wide_shown(sj(u8"困ったときはVelmoraシリーズを！")));
}

TEST_F(WindowTest, TheRealFileDialogTakesATypedNameAndTellsCancelApart) {
  write_ini(nifterm_dir());
  open();
  const std::string chosen = home.dir() + "chosen\\";
  fs::create_directory(home.path() / "chosen");
  test::write_file(home.path() / "chosen" / "nifterm.exe", "");
  const std::wstring typed = wide_shown(chosen) + L"nifterm.exe";
  // Cancel comes first, while the label still shows the starting directory; after a choice the
  // expected text would be different.
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancel" : "choose");
    std::wstring title;
    wintest::Watcher watcher(main(), [&](HWND dialog) {
      title = text_of(dialog);
      if (cancel) {
        ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        return;
      }
      // The name box: a combo box in the Explorer-style dialog, an edit in the older one.
      HWND name = ::GetDlgItem(dialog, 0x47C);
      if (name == nullptr) name = ::GetDlgItem(dialog, 0x480);
      ::SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()));
      ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDOK)));
    });
    ::PostMessageW(control("cmd_nifterm"), BM_CLICK, 0, 0);
    pump();
    ASSERT_TRUE(watcher.found());
    EXPECT_EQ(title, wide_shown(sj(u8"Nifterm.EXE を選択して下さい")));
    EXPECT_EQ(window->text("lbl_nifterm"), cancel ? nifterm_dir() : chosen);
    EXPECT_TRUE(messages.empty());
  }
}

TEST_F(WindowTest, TheHelpWindowIsModalFilledAndClosedByEnterFromItsBox) {
  write_ini(nifterm_dir());
  fs::copy_file(fs::path(VSM_SOURCE_DIR) / "resources/TRESKALO.TXT", home.path() / "TRESKALO.TXT");
  open();
  // Read through the program's own reader, so the length compared below allows for whatever that
  // reader does to the text.
  const std::string help_text = read_help_text(home.dir() + "TRESKALO.TXT", [](std::string&) {});
  bool owner_enabled = true;
  HWND focus_then = nullptr, help_box = nullptr;
  std::size_t length = 0;
  RECT place{};
  std::wstring title;
  const DWORD thread = ::GetCurrentThreadId();
  // The state is gathered while the help window is open, since its handles and the disabled owner
  // are gone once pump() returns.
  wintest::Watcher watcher(main(), [&](HWND help) {
    title = text_of(help);
    owner_enabled = ::IsWindowEnabled(main()) != FALSE;
    help_box = ::GetDlgItem(help, control_id(FRM_HELP, "txt_help"));
    length = static_cast<std::size_t>(::GetWindowTextLengthW(help_box));
    ::GetWindowRect(help, &place);
    // GetFocus answers for the calling thread alone; asking by the test's thread id works from
    // whichever thread runs this callback.
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    ::GetGUIThreadInfo(thread, &gui);
    focus_then = gui.hwndFocus;
    post_key(help_box, VK_RETURN);
  });
  alt('H');
  ASSERT_TRUE(watcher.found());
  EXPECT_EQ(title, w(FRM_HELP.caption));
  EXPECT_FALSE(owner_enabled);
  EXPECT_EQ(focus_then, help_box);
  EXPECT_EQ(length, wide_shown(help_text).size());
  MONITORINFO info{};
  info.cbSize = sizeof info;
  ::GetMonitorInfoW(::MonitorFromWindow(main(), MONITOR_DEFAULTTOPRIMARY), &info);
  // Uses the outer size the window really had, because borders and title bar vary with the
  // system's settings and DPI.
  const POINT want =
      opening_position(FRM_HELP, info.rcMonitor, info.rcWork,
                       {place.right - place.left, place.bottom - place.top}, dpi_of(main()));
  EXPECT_EQ(place.left, want.x);
  EXPECT_EQ(place.top, want.y);
  // Back in the main window, which takes input again.
  EXPECT_TRUE(::IsWindowEnabled(main()));
  EXPECT_EQ(wintest::owned_dialog(main()), nullptr);
  // Closing the help window must end its own loop without a WM_QUIT reaching the main one, which
  // would end the program.
  EXPECT_EQ(quits, 0);
}

}  // namespace
