/*
 * Turns a form's table of controls into live Qt widgets inside a given window. build_form first
 * gives the window its size, palette and font, then walks the table once, making each widget and
 * applying its place, font, colours and focus. Later passes tie option buttons into groups, chain
 * the tab order and link labels to the boxes they name. Groups and labels find their widgets by
 * object name, so these passes depend on the walk having named every widget. Fonts are fitted with
 * Qt's own metrics, while the choice of size is left to the window layer.
 */
#include "qt/builder.h"

#include <QButtonGroup>
#include <QFontMetricsF>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "qt/convert.h"
#include "qt/edit_box.h"
#include "qt/wayland.h"
#include "qt/widgets.h"
#include "window/colours.h"
#include "window/controls.h"
#include "window/font_fit.h"
#include "window/fonts.h"
#include "window/path_label.h"

namespace ui::qt {
namespace {

QColor to_qcolor(Rgb c) { return QColor(c.r, c.g, c.b); }

// The whole palette of a window on the table's ground: a ground alone would leave a dark
// desktop's light text on it.
QPalette table_palette(Rgb ground) {
  const TableLook& look = kTableLook;
  QPalette p;
  const std::pair<QPalette::ColorRole, Rgb> roles[] = {
      {QPalette::Window, ground},
      {QPalette::WindowText, look.text},
      {QPalette::Base, look.box},
      {QPalette::AlternateBase, look.button},
      {QPalette::Text, look.text},
      {QPalette::PlaceholderText, look.grey_text},
      {QPalette::Button, look.button},
      {QPalette::ButtonText, look.button_text},
      {QPalette::BrightText, look.light},
      {QPalette::Light, look.light},
      {QPalette::Midlight, look.midlight},
      {QPalette::Mid, look.mid},
      {QPalette::Dark, look.dark},
      {QPalette::Shadow, look.shadow},
      {QPalette::Highlight, look.highlight},
      {QPalette::HighlightedText, look.highlighted_text},
      {QPalette::ToolTipBase, look.box},
      {QPalette::ToolTipText, look.text},
      {QPalette::Link, look.highlight},
      {QPalette::LinkVisited, look.highlight},
  };
  for (const auto& [role, colour] : roles) p.setColor(role, to_qcolor(colour));
  // setColor without a group fills all groups, so the disabled greys must come after the loop
  // above or it would overwrite them.
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    p.setColor(QPalette::Disabled, role, to_qcolor(look.grey_text));
  }
  return p;
}

// Labels and frames paint their ground from Window, text boxes from Base, so both are set. A plain
// child widget paints no ground of its own until auto-fill is on.
void set_background(QWidget* w, Rgb colour) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, to_qcolor(colour));
  p.setColor(QPalette::Base, to_qcolor(colour));
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

// The Disabled group is left alone, so a control with its own text colour still turns grey when it
// is disabled.
void set_foreground(QWidget* w, Rgb colour) {
  QPalette p = w->palette();
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    p.setColor(QPalette::Active, role, to_qcolor(colour));
    p.setColor(QPalette::Inactive, role, to_qcolor(colour));
  }
  w->setPalette(p);
}

// The font's size as font_fit.h chooses it, measured in Qt's own metrics; a font that fits at
// the table's size is left as the table gave it.
void fit_font(const FormDef& form, const ControlDef& c, QWidget* w) {
  // The widget's size and font must be final by now, since both feed the choice below.
  const int start = table_font_pixels(form, c, kLogicalDpi);
  const int fitted = fitted_font_pixels(
      form, c, w->width(), w->height(), kLogicalDpi,
      [base = w->font()](int pixels, const std::string& sample) {
        // Each trial size is set on a copy, so the widget does not change while it is measured.
        // The extents are rounded up: a text 40.2 pixels wide counts as 41 and is not taken to fit
        // into 40.
        QFont f = base;
        f.setPixelSize(pixels);
        const QFontMetricsF m(f);
        return TextExtent{
            static_cast<int>(std::ceil(m.height())),
            static_cast<int>(std::ceil(m.horizontalAdvance(QString::fromStdString(sample))))};
      });
  if (fitted == start) return;
  QFont f = w->font();
  f.setPixelSize(fitted);
  w->setFont(f);
}

// The parent owns the new widget. build_form uses the result at once, so a new Kind needs a case
// here before a table may use it.
QWidget* make_widget(const ControlDef& c, QWidget* parent) {
  const QString text = qs(c.text);
  switch (c.kind) {
    case Kind::Frame: {
      return new Frame(text, parent);
    }
    case Kind::Label: {
      QLabel* w = shows_path(c) ? new ElidedLabel(text, parent) : new QLabel(text, parent);
      // QLabel otherwise guesses the format, and a text that looks like markup would be shown as
      // rich text.
      w->setTextFormat(Qt::PlainText);
      w->setAlignment((c.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
      if (c.border) {
        w->setFrameStyle(QFrame::Box | QFrame::Plain);
        w->setLineWidth(1);
      }
      return w;
    }
    case Kind::TextBox:
      return new EditBox(c, parent);
    case Kind::MultiLineTextBox: {
      auto* w = new QPlainTextEdit(text, parent);
      w->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      w->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      // Otherwise Tab would type a tab character and keyboard users could not leave the box with
      // it.
      w->setTabChangesFocus(true);
      return w;
    }
    case Kind::CheckBox: {
      auto* w = new ValueCheckBox(text, parent);
      w->setValue(c.value);
      return w;
    }
    case Kind::OptionButton: {
      auto* w = new OptionButton(text, parent);
      w->setChecked(c.value != 0);
      return w;
    }
    case Kind::Button: {
      auto* w = new QPushButton(text, parent);
      w->setDefault(c.default_button);
      return w;
    }
    case Kind::Picture:
      return new Picture(QPixmap(QStringLiteral(":/vsm/emblem.png")), parent);
  }
  return nullptr;
}

// An option group is one tab stop: the selected button; the arrow keys move within it.
void keep_one_tab_stop(const QButtonGroup* group) {
  for (QAbstractButton* b : group->buttons()) {
    // ClickFocus keeps the other buttons out of the Tab chain but still lets the mouse reach them.
    b->setFocusPolicy(b->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
  }
}

// The option groups as the window layer has them, whatever widget holds their buttons.
void group_options(const FormDef& form, QWidget* window) {
  for (const std::string& name : option_groups(form)) {
    // The window owns the group, which makes its buttons exclude each other even when they sit in
    // different parents.
    auto* group = new QButtonGroup(window);
    for (const ControlDef* option : option_group_members(form, name)) {
      group->addButton(
          window->findChild<QRadioButton*>(QString::fromStdString(object_name(*option))));
    }
    keep_one_tab_stop(group);
    // A change of choice signals twice, for the button switched off and the one switched on. Each
    // run works from the current checked states, so the last one leaves the policies right.
    QObject::connect(group, &QButtonGroup::buttonToggled, group,
                     [group] { keep_one_tab_stop(group); });
  }
}

QString accessible_name(const FormDef& form, const ControlDef& c) {
  return qs(screen_reader_name(form, c).c_str());
}

}  // namespace

// Takes out the mnemonic marks: "&Open" becomes "Open".
QString shown_caption(const char* text) { return qs(text).remove(QLatin1Char('&')); }

// Runs again for each form built; Qt skips a family already listed for a face, so the lists do not
// grow.
void install_font_substitutions() {
  for (const StandIn& s : stand_ins()) {
    QStringList families;
    for (const char* family : stand_in_families(s.kind)) families << QString::fromUtf8(family);
    QFont::insertSubstitutions(qs(s.face), families);
  }
}

QFont font_for(const char* family, double points) {
  QFont f(qs(family));
  f.setPointSizeF(points);
  return f;
}

void build_form(const FormDef& form, QWidget* window) {
  install_font_substitutions();
  window->setObjectName(QString::fromUtf8(form.name));
  window->setWindowTitle(qs(form.caption));
  // Qt's own title bar (Wayland) cuts a long title without an ellipsis: the window starts as
  // wide as its whole title needs, the controls where the table puts them.
  const QSize client(
      std::max(to_pixels(form.client_width), own_title_bar_width(window->windowTitle())),
      to_pixels(form.client_height));
  if (form.resizable) {
    window->resize(client);
  } else {
    window->setFixedSize(client);
  }
  if (const auto ground = shown_ground(form, nullptr, Colours::table)) {
    window->setPalette(table_palette(*ground));
    window->setAutoFillBackground(true);
  }
  // Controls without a font of their own inherit this one, and fit_font measures with it, so it is
  // set before the walk.
  if (form.font != nullptr) window->setFont(font_for(form.font, form.font_size));

  std::map<std::string, QWidget*> containers;
  std::vector<std::pair<int, QWidget*>> tab_stops;
  for (const ControlDef& c : form.controls) {
    // A frame must stand in the table before the controls it holds: at() throws for a container
    // not made yet.
    QWidget* parent = c.container != nullptr ? containers.at(c.container) : window;
    QWidget* w = make_widget(c, parent);
    const std::string name = object_name(c);
    w->setObjectName(QString::fromStdString(name));
    // Positions count from the parent, so a control in a frame is placed relative to that frame.
    w->setGeometry(to_pixels(c.left), to_pixels(c.top), to_pixels(c.width), to_pixels(c.height));
    w->setProperty("tabIndex", c.tab_index);
    if (c.font != nullptr) w->setFont(font_for(c.font, c.font_size));
    fit_font(form, c, w);
    if (const auto fore = shown_text(c, Colours::table)) set_foreground(w, *fore);
    // The dereference relies on shown_ground giving a colour for every control that has `back`
    // set.
    if (c.back) set_background(w, *shown_ground(form, &c, Colours::table));
    if (c.disabled) w->setEnabled(false);
    // Only hidden controls are told: the others appear with the window when it is shown.
    if (!c.visible) w->setVisible(false);
    w->setAccessibleName(accessible_name(form, c));
    if (c.kind == Kind::Frame) containers[name] = w;
    if (takes_keyboard_focus(c)) {
      if (c.kind == Kind::Label) w->setFocusPolicy(Qt::StrongFocus);
      tab_stops.emplace_back(c.tab_index, w);
    } else if (c.kind != Kind::Frame && c.kind != Kind::Label && c.kind != Kind::Picture) {
      w->setFocusPolicy(Qt::NoFocus);
    }
  }

  // This replaces the focus policy that the walk gave the grouped option buttons.
  group_options(form, window);
  // Stable, so controls with equal tab indexes keep the table's order.
  std::stable_sort(tab_stops.begin(), tab_stops.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // Links neighbours pairwise: a, b, c gives a to b, then b to c. With fewer than two stops
  // nothing is linked.
  for (std::size_t i = 1; i < tab_stops.size(); ++i) {
    QWidget::setTabOrder(tab_stops[i - 1].second, tab_stops[i].second);
  }
  if (!tab_stops.empty()) tab_stops.front().second->setFocus();

  // Text boxes name their neighbouring label's buddy, so the label's text reads as theirs.
  for (const ControlDef& c : form.controls) {
    // A second pass, because a label may stand later in the table than the box it names.
    if (c.named_by == nullptr) continue;
    auto* label = window->findChild<QLabel*>(QString::fromUtf8(c.named_by));
    if (label != nullptr) {
      label->setBuddy(window->findChild<QWidget*>(QString::fromStdString(object_name(c))));
    }
  }
}

}  // namespace ui::qt
