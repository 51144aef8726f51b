#include "qt/builder.h"

#include <QButtonGroup>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <algorithm>
#include <map>
#include <ranges>

#include "qt/convert.h"
#include "qt/edit_box.h"
#include "qt/widgets.h"

namespace ui {
namespace {

// Password boxes show "*" whatever the style would choose.
class StarPasswordStyle final : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* ret) const override {
    if (hint == SH_LineEdit_PasswordCharacter) return '*';
    return QProxyStyle::styleHint(hint, option, widget, ret);
  }
};

QColor to_qcolor(Rgb c) { return QColor(c.r, c.g, c.b); }

void set_background(QWidget* w, Rgb colour) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, to_qcolor(colour));
  p.setColor(QPalette::Base, to_qcolor(colour));
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

void set_foreground(QWidget* w, Rgb colour) {
  QPalette p = w->palette();
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    p.setColor(QPalette::Active, role, to_qcolor(colour));
    p.setColor(QPalette::Inactive, role, to_qcolor(colour));
  }
  w->setPalette(p);
}

// The raster fonts of the original snap to a size whose cell fits the control; a scalable
// substitute is shrunk the same way, so no caption is cut at its foot.
void fit_font_to_height(QWidget* w, int available) {
  QFont f = w->font();
  const qreal height = QFontMetricsF(f).height();
  if (available <= 0 || height <= available) return;
  const qreal pixels = f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF() * 96.0 / 72.0;
  f.setPixelSize(std::max(6, static_cast<int>(pixels * available / height)));
  w->setFont(f);
}

// A box that takes at most `characters` characters shows them all: the font narrows until that
// many of its widest half-width characters fit.
void fit_font_to_width(QLineEdit* box, int characters) {
  if (characters <= 0) return;
  const QString widest(characters, QLatin1Char('W'));
  QFont f = box->font();
  const int room = box->width() - 10;  // frame and text margins
  for (int guard = 0; guard < 20 && QFontMetricsF(f).horizontalAdvance(widest) > room; ++guard) {
    const qreal pixels = f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF() * 96.0 / 72.0;
    f.setPixelSize(static_cast<int>(pixels) - 1);
  }
  box->setFont(f);
}

QWidget* make_widget(const ControlDef& c, QWidget* parent) {
  const QString text = qs(c.text);
  switch (c.kind) {
    case Kind::Frame: {
      return new Frame(text, parent);
    }
    case Kind::Label: {
      // A bordered label shows a path: its end matters most, on one line.
      QLabel* w = c.border ? new ElidedLabel(text, parent) : new QLabel(text, parent);
      w->setTextFormat(Qt::PlainText);
      w->setAlignment((c.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
      if (c.border) {
        w->setFrameStyle(QFrame::Box | QFrame::Plain);
        w->setLineWidth(1);
      }
      return w;
    }
    case Kind::TextBox: {
      auto* w = new QLineEdit(text, parent);
      if (c.max_length > 0) w->setMaxLength(c.max_length);
      w->setValidator(new Cp932Validator(w));
      if (c.password) {
        auto* style = new StarPasswordStyle;
        style->setParent(w);
        w->setStyle(style);
        w->setEchoMode(QLineEdit::Password);
      }
      return w;
    }
    case Kind::MultiLineTextBox: {
      auto* w = new QPlainTextEdit(text, parent);
      w->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      w->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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

bool takes_focus(const ControlDef& c) {
  switch (c.kind) {
    case Kind::TextBox:
    case Kind::MultiLineTextBox:
    case Kind::CheckBox:
    case Kind::OptionButton:
    case Kind::Button:
      return c.visible && !c.disabled;
    default:
      return false;
  }
}

// An option group is one tab stop: the selected button; the arrow keys move within it.
void keep_one_tab_stop(QWidget* container) {
  for (auto* b : container->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly)) {
    b->setFocusPolicy(b->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
  }
}

QString accessible_name(const FormDef& form, const ControlDef& c) {
  if (c.accessible_name != nullptr) return qs(c.accessible_name);
  if (c.named_by == nullptr) return shown_caption(c.text);
  for (const ControlDef& other : form.controls) {
    if (object_name(other) == c.named_by) return shown_caption(other.text);
  }
  return {};
}

}  // namespace

QString shown_caption(const char* text) { return qs(text).remove(QLatin1Char('&')); }

void install_font_substitutions() {
  const QStringList gothic{"IPAGothic",        "IPAexGothic", "Noto Sans Mono CJK JP",
                           "Noto Sans CJK JP", "VL Gothic",   "TakaoGothic"};
  const QStringList pgothic{"IPAPGothic", "IPAexGothic", "Noto Sans CJK JP", "VL PGothic",
                            "TakaoPGothic"};
  const QStringList mincho{"IPAMincho", "IPAexMincho", "Noto Serif CJK JP", "TakaoMincho"};
  QFont::insertSubstitutions(qs("ＭＳ ゴシック"), gothic);
  QFont::insertSubstitutions(qs("ＭＳ Ｐゴシック"), pgothic);
  QFont::insertSubstitutions(qs("ＭＳ 明朝"), mincho);
  // Terminal and System are the fixed-pitch screen fonts of Japanese Windows. One gothic face
  // serves all three: every further face costs start-up time.
  QFont::insertSubstitutions(QStringLiteral("Terminal"), gothic);
  QFont::insertSubstitutions(QStringLiteral("System"), gothic);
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
  const QSize client(to_pixels(form.client_width), to_pixels(form.client_height));
  if (form.resizable) {
    window->resize(client);
  } else {
    window->setFixedSize(client);
  }
  if (form.back) set_background(window, *form.back);
  if (form.font != nullptr) window->setFont(font_for(form.font, form.font_size));

  std::map<std::string, QWidget*> containers;
  std::vector<std::pair<int, QWidget*>> tab_stops;
  for (const ControlDef& c : form.controls) {
    QWidget* parent = c.container != nullptr ? containers.at(c.container) : window;
    QWidget* w = make_widget(c, parent);
    const std::string name = object_name(c);
    w->setObjectName(QString::fromStdString(name));
    w->setGeometry(to_pixels(c.left), to_pixels(c.top), to_pixels(c.width), to_pixels(c.height));
    w->setProperty("tabIndex", c.tab_index);
    if (c.font != nullptr) w->setFont(font_for(c.font, c.font_size));
    fit_font_to_height(w, text_room(c.kind, to_pixels(c.height), 6));
    if (auto* box = qobject_cast<QLineEdit*>(w)) fit_font_to_width(box, c.max_length);
    if (c.fore) set_foreground(w, *c.fore);
    if (c.back) set_background(w, *c.back);
    if (c.disabled) w->setEnabled(false);
    if (!c.visible) w->setVisible(false);
    w->setAccessibleName(accessible_name(form, c));
    if (c.kind == Kind::Frame) containers[name] = w;
    if (takes_focus(c)) {
      tab_stops.emplace_back(c.tab_index, w);
    } else if (c.kind != Kind::Frame && c.kind != Kind::Label && c.kind != Kind::Picture) {
      w->setFocusPolicy(Qt::NoFocus);
    }
  }

  for (QWidget* container : containers | std::views::values) {
    keep_one_tab_stop(container);
    for (auto* b : container->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly)) {
      QObject::connect(b, &QRadioButton::toggled, container,
                       [container] { keep_one_tab_stop(container); });
    }
  }
  std::stable_sort(tab_stops.begin(), tab_stops.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 1; i < tab_stops.size(); ++i) {
    QWidget::setTabOrder(tab_stops[i - 1].second, tab_stops[i].second);
  }
  if (!tab_stops.empty()) tab_stops.front().second->setFocus();

  // Text boxes name their neighbouring label's buddy, so the label's text reads as theirs.
  for (const ControlDef& c : form.controls) {
    if (c.named_by == nullptr) continue;
    auto* label = window->findChild<QLabel*>(QString::fromUtf8(c.named_by));
    if (label != nullptr) {
      label->setBuddy(window->findChild<QWidget*>(QString::fromStdString(object_name(c))));
    }
  }
}

}  // namespace ui
