// The built windows held against their definitions.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>
#include <utility>

#include "qt/builder.h"
#include "qt/help_window.h"
#include "qt/wayland.h"
#include "qt/widgets.h"
#include "window/controls.h"
#include "window/fonts.h"
#include "window/path_label.h"
#include "window/tables.h"
#include "window_support.h"

namespace {

using test::q;
using ui::ControlDef;
using ui::FormDef;
using ui::Kind;

// Tries the widget classes in turn, since Qt has no common accessor for the text of a button,
// label, box or frame. The text comes back as the widget stores it, so it can be compared with the
// definition's. A widget of none of these classes gives a null string, which compares equal to an
// empty caption.
QString caption_of(const QWidget* w) {
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
  if (auto* f = qobject_cast<const ui::qt::Frame*>(w)) return f->title();
  if (auto* t = qobject_cast<const QPlainTextEdit*>(w)) return t->toPlainText();
  return {};
}

// Walks from the definition to the widgets: each control defined must exist and agree, but a
// widget that the definition lacks goes unnoticed. The function has to return void because
// ASSERT_NE leaves it by a plain return; a missing control therefore ends the check of the
// controls after it too.
void expect_matches(const FormDef& form, const QWidget* window) {
  EXPECT_EQ(window->objectName(), QString::fromUtf8(form.name));
  EXPECT_EQ(window->windowTitle(), QString::fromUtf8(form.caption));
  // Where Qt draws the title bar (Wayland), wide enough for the title it cannot cut with "...".
  const int title_room = ui::qt::own_title_bar_width(window->windowTitle());
  // The definitions count 15 units to a pixel, so a client width of 3000 is 200 pixels. The title
  // can only widen the window: with a title room of 240 the same form would be 240 wide, its
  // height unchanged.
  EXPECT_EQ(window->size(),
            QSize(std::max(form.client_width / 15, title_room), form.client_height / 15));
  for (const ControlDef& c : form.controls) {
    // The object name carries the index of a control that is one of several, as in "cmd_go(0)", so
    // controls that share a name are still found one by one.
    const std::string name = ui::object_name(c);
    SCOPED_TRACE(name);
    const auto* w = window->findChild<QWidget*>(QString::fromStdString(name));
    ASSERT_NE(w, nullptr);
    // Qt's geometry is relative to the parent widget, so a control in a frame is compared by its
    // place within that frame, not within the window.
    EXPECT_EQ(w->geometry(), QRect(c.left / 15, c.top / 15, c.width / 15, c.height / 15));
    // A control without a container must be a direct child of the window.
    const QString container = c.container ? QString::fromUtf8(c.container) : window->objectName();
    EXPECT_EQ(w->parentWidget()->objectName(), container);
    if (c.kind != Kind::Picture) {
      EXPECT_EQ(caption_of(w), QString::fromUtf8(c.text));
    }
    // The windows are checked without being shown, when isVisible() would be false throughout.
    // isVisibleTo() tells whether the control would appear once its window does.
    EXPECT_EQ(w->isVisibleTo(window), c.visible);
    EXPECT_EQ(w->isEnabled(), !c.disabled);
    EXPECT_EQ(w->property("tabIndex").toInt(), c.tab_index);
    // A control that shows a path has to be announced by that very text. For the others it is
    // enough here that some name is set; TabOrderTest holds several of them to their exact
    // wording.
    if (ui::shows_path(c)) {
      EXPECT_EQ(w->accessibleName(), caption_of(w));  // the path, whatever it is
    } else {
      EXPECT_FALSE(w->accessibleName().isEmpty());
    }
    if (c.font != nullptr) {
      EXPECT_EQ(w->font().family(), QString::fromUtf8(c.font));
    }
    if (auto* box = qobject_cast<const QLineEdit*>(w)) {
      // 32767 is the limit a QLineEdit has when none is set, so a max_length of 0 in the
      // definition means the builder left the default alone.
      EXPECT_EQ(box->maxLength(), c.max_length > 0 ? c.max_length : 32767);
      EXPECT_EQ(box->echoMode(), c.password ? QLineEdit::Password : QLineEdit::Normal);
    }
    // Push buttons are QAbstractButtons too but cannot be checked, so they are passed over here.
    if (auto* b = qobject_cast<const QAbstractButton*>(w); b && b->isCheckable()) {
      EXPECT_EQ(b->isChecked(), c.value != 0);
    }
  }
}

TEST(FormTest, MainWindowIsBuiltAsDefined) {
  test::qt_app();
  ui::qt::MainWindow w;  // before its load handler: the controls hold their initial values
  expect_matches(ui::FRM_MAIN, &w);
}

TEST(FormTest, HelpWindowIsBuiltAsDefined) {
  test::qt_app();
  ui::qt::HelpWindow w;
  expect_matches(ui::FRM_HELP, &w);
  EXPECT_EQ(w.minimumSize(), w.maximumSize());  // the user cannot resize it
}

// Each control's font is of the kind the window layer chooses for its face, as on the Win32
// face: ".lsc" and 「(C) Velmora Software」 ("System") a fixed-pitch gothic.
TEST(FormTest, EveryControlsFontIsOfItsFacesKind) {
  test::qt_app();
  // Plain widgets filled by build_form are enough, since fonts are set by the builder and not by
  // the window classes.
  QWidget main, help;
  ui::qt::build_form(ui::FRM_MAIN, &main);
  ui::qt::build_form(ui::FRM_HELP, &help);
  int checked = 0;
  for (const auto& [form, window] :
       {std::pair{&ui::FRM_MAIN, &main}, std::pair{&ui::FRM_HELP, &help}}) {
    for (const ControlDef& c : form->controls) {
      // A control's own face goes before the form's. Where neither is given there is no face to
      // derive a kind from, and the control is skipped.
      const char* face = c.font != nullptr ? c.font : form->font;
      if (face == nullptr || c.kind == Kind::Picture) continue;
      SCOPED_TRACE(ui::object_name(c));
      const auto* w = ui::qt::control<QWidget>(window, c.name, c.index);
      ASSERT_NE(w, nullptr);
      // Of fixed pitch: an "i" as wide as a "W".
      const QFontMetrics m(w->font());
      const bool fixed =
          m.horizontalAdvance(QLatin1Char('i')) == m.horizontalAdvance(QLatin1Char('W'));
      EXPECT_EQ(fixed, ui::font_kind(face).pitch == ui::Pitch::fixed)
          << face << " drawn in " << QFontInfo(w->font()).family().toStdString();
      ++checked;
    }
  }
  // Guards against a pass that proves nothing: if the skips above took out too many controls, the
  // loops would have little left to compare.
  EXPECT_GT(checked, 40);
}

TEST(FormTest, OptionButtonsAreOneGroupExactlyWhereTheWindowLayerSaysSo) {
  // Options in a frame and options outside any; the window layer's groups, not the widgets'
  // parents, decide which clear each other.
  const FormDef form{
      .name = "frm_test",
      .caption = "",
      .width = 3000,
      .height = 3000,
      .client_width = 3000,
      .client_height = 3000,
      .controls = {{.kind = Kind::Frame, .name = "fra_a", .width = 1500, .height = 1500},
                   {.kind = Kind::OptionButton,
                    .name = "opt_a",
                    .index = 0,
                    .container = "fra_a",
                    .tab_index = 0},
                   {.kind = Kind::OptionButton,
                    .name = "opt_a",
                    .index = 1,
                    .container = "fra_a",
                    .tab_index = 1},
                   {.kind = Kind::OptionButton, .name = "opt_loose", .index = 0, .tab_index = 2},
                   {.kind = Kind::OptionButton, .name = "opt_loose", .index = 1, .tab_index = 3}},
  };
  QWidget window;
  ui::qt::build_form(form, &window);
  // The pointers refer into form.controls, which is const and outlives them.
  std::vector<const ControlDef*> options;
  for (const ControlDef& c : form.controls) {
    if (c.kind == Kind::OptionButton) options.push_back(&c);
  }
  auto button = [&](const ControlDef* c) {
    return window.findChild<QAbstractButton*>(QString::fromStdString(ui::object_name(*c)));
  };
  for (const ControlDef* a : options) {
    // Goes through both orders of every pair: four options make twelve runs, within the frame,
    // outside it and across the two.
    for (const ControlDef* b : options) {
      if (a == b) continue;
      SCOPED_TRACE(ui::object_name(*a) + " then " + ui::object_name(*b));
      // Each run starts from whatever the one before left selected. This click makes a the
      // selected button first, so that its state after the next click depends on b alone.
      button(a)->click();
      button(b)->click();
      // Within one group the click on b clears a, as with opt_a(0) then opt_a(1). Across groups a
      // must stay checked.
      EXPECT_EQ(button(a)->isChecked(), ui::option_group(*a) != ui::option_group(*b));
      // Each group is one tab stop, its selected button.
      EXPECT_EQ(button(b)->focusPolicy(), Qt::StrongFocus);
      if (ui::option_group(*a) == ui::option_group(*b)) {
        EXPECT_EQ(button(a)->focusPolicy(), Qt::ClickFocus);
      }
    }
  }
}

TEST(FormTest, EveryCaptionFitsItsControlAndJapaneseTextHasAFont) {
  test::qt_app();
  ui::qt::MainWindow w;
  for (const ControlDef& c : ui::FRM_MAIN.controls) {
    const std::string name = ui::object_name(c);
    SCOPED_TRACE(name);
    const auto* widget = ui::qt::control<QWidget>(&w, c.name, c.index);
    const QFontMetrics m(widget->font());
    // Measures the caption in its shown form, not the raw text of the definition, so that only
    // what is drawn counts towards the width.
    const QString text = ui::qt::shown_caption(c.text);
    for (QChar ch : text) EXPECT_TRUE(m.inFont(ch)) << QString(ch).toStdString();
    EXPECT_LE(m.height(), widget->height());
    // Only labels without a border are held to their width here; other controls are checked for
    // height and characters.
    if (c.kind == Kind::Label && !c.border) {
      EXPECT_LE(m.horizontalAdvance(text), widget->width());
    }
    if (c.kind == Kind::TextBox && c.max_length > 0) {
      // The worst case for a box with a limit is that many W's, and 8 pixels of its width must
      // remain beside them. With a limit of 8 and a W of 10 pixels, the box has to be at least 88
      // wide.
      EXPECT_LE(m.horizontalAdvance(QString(c.max_length, QLatin1Char('W'))), widget->width() - 8);
    }
  }
}

class TabOrderTest : public ::testing::Test, public test::UiFixture {
 protected:
  // Notes the focus before each press, so the first entry is where the focus starts and the effect
  // of the last press is not recorded. If the focus is lost, the list ends early with "(none)",
  // which shows in the comparison where the chain broke.
  std::vector<std::string> tab_through(int presses) {
    std::vector<std::string> seen;
    for (int i = 0; i < presses; ++i) {
      QWidget* focus = QApplication::focusWidget();
      seen.push_back(focus != nullptr ? focus->objectName().toStdString() : "(none)");
      if (focus == nullptr) break;
      QTest::keyClick(focus, Qt::Key_Tab);
    }
    return seen;
  }
};

TEST_F(TabOrderTest, TabFollowsTheTabIndexesAndAnOptionGroupIsOneStop) {
  start();
  show();
  // The list has 31 entries: 4 here, the 18 news boxes and 9 more. It ends with txt_script again,
  // so it also proves that Tab wraps round to the start. Each option group appears once, by its
  // selected button.
  std::vector<std::string> expected = {"txt_script", "cmd_go(0)", "cmd_go(1)", "opt_type(0)"};
  for (int i = 1; i <= 18; ++i) expected.push_back(ui::object_name("chk_news", i));
  for (const char* n : {"cmd_go(2)", "txt_id", "txt_pass", "opt_midoku(1)", "txt_midoku",
                        "chk_midoku", "cmd_nifterm", "lbl_nifterm", "txt_script"}) {
    expected.push_back(n);
  }
  EXPECT_EQ(tab_through(static_cast<int>(expected.size())), expected);

  // The arrow keys move within the group, and the group's stop moves with the selection.
  get<QWidget>("opt_type", 0)->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  EXPECT_TRUE(get<QAbstractButton>("opt_type", 1)->isChecked());
  // Starts again from the stop before the group, so that Tab has to enter it from outside and find
  // the newly selected button.
  get<QWidget>("cmd_go", 1)->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), "opt_type(1)");
}

TEST_F(TabOrderTest, ControlsWithoutTabStopNeverTakeTheFocus) {
  start();
  show();
  for (const ControlDef& c : ui::FRM_MAIN.controls) {
    if (!ui::takes_keyboard_focus(c)) {
      SCOPED_TRACE(ui::object_name(c));
      QWidget* w = ui::qt::control<QWidget>(&*window, c.name, c.index);
      EXPECT_EQ(w->focusPolicy(), Qt::NoFocus);
      // The policy alone does not rule out code that sets the focus on a click, so a real click is
      // tried as well.
      QTest::mouseClick(w, Qt::LeftButton);
      EXPECT_NE(QApplication::focusWidget(), w);
    }
  }
  EXPECT_EQ(get<QWidget>("chk_mn150")->isVisible(), false);
}

TEST_F(TabOrderTest, ScreenReaderNamesComeFromTheCaptionOrTheLabelBeside) {
  start();
  // A text box has no caption of its own, so its name comes from the label beside it; the buttons
  // below use their captions.
  EXPECT_EQ(get<QWidget>("txt_id")->accessibleName(), q(u8"Nifty のID"));
  EXPECT_EQ(get<QWidget>("txt_pass")->accessibleName(), q(u8"Nifty のﾊﾟｽﾜｰﾄﾞ"));
  EXPECT_EQ(get<QWidget>("txt_script")->accessibleName(), q(u8"スクリプト名"));
  EXPECT_EQ(get<QWidget>("cmd_go", 0)->accessibleName(), q(u8"ｽｸﾘﾌﾟﾄ生成(G)"));
  EXPECT_EQ(get<QWidget>("chk_news", 3)->accessibleName(), q(u8"総合"));
  EXPECT_EQ(get<QLabel>("Label2", 2)->buddy(), get<QWidget>("txt_id"));
  // The Nifterm folder's stop reads the folder itself, & and all.
  window->set_text("lbl_nifterm", "/home/a&b/nifterm/");
  EXPECT_EQ(get<QWidget>("lbl_nifterm")->accessibleName(), q(u8"/home/a&b/nifterm/"));
  EXPECT_EQ(get<QWidget>("lbl_nifterm")->focusPolicy(), Qt::StrongFocus);
}

// The empty right part of a box's rectangle is the box's too, as the window's layout draws it.
TEST_F(TabOrderTest, AClickAtTheRightEndOfAButtonsRectangleActsOnIt) {
  start();
  show();
  // Counts the clicks made, so that controls skipped by mistake fail the test instead of going
  // untested.
  int clicked = 0;
  for (const ControlDef& c : ui::FRM_MAIN.controls) {
    if ((c.kind != Kind::CheckBox && c.kind != Kind::OptionButton) || !c.visible) continue;
    auto* b = ui::qt::control<QAbstractButton>(&*window, c.name, c.index);
    // A selected option button stays selected whatever is clicked; the others must change.
    if (c.kind == Kind::OptionButton && b->isChecked()) continue;
    SCOPED_TRACE(ui::object_name(c));
    const bool before = b->isChecked();
    // Two pixels in from the right edge at mid-height lies beyond a short caption, where a style's
    // own hit area may already have ended.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(b->width() - 2, b->height() / 2));
    EXPECT_NE(b->isChecked(), before);
    ++clicked;
  }
  // The news boxes, the unread box and every option button but opt_type(0), selected at start:
  // opt_midoku(1) lost its selection to the click on opt_midoku(0) before its own turn.
  EXPECT_EQ(clicked, 18 + 1 + 3);
}

TEST_F(TabOrderTest, PasswordShowsAStarForEveryCharacter) {
  start();
  auto* pass = get<QLineEdit>("txt_pass");
  QTest::keyClicks(pass, "secret");
  // The character shown for a password depends on the style unless it is set, so the star itself
  // is checked as well as the count: six for "secret".
  EXPECT_EQ(pass->displayText(), "******");
  EXPECT_EQ(pass->text(), "secret");
}

}  // namespace
