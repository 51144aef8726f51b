// The fair floor for start-up: the main window as one would write it by hand in plain Qt. The
// same kinds and number of widgets at the same places, the same texts, fonts and colours, the
// same font substitutions and Qt translation; no table, no builder, no settings file. Ends once
// the window has painted.
//   qt_plain_probe --counts FILE  builds the window, writes how many widgets of each kind it
//                                 holds to FILE and exits unshown, so the bench can hold the
//                                 floor against the window table.

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QFont>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTranslator>
#include <map>
#include <string>

#include "probe.h"

namespace {

QString u(const char8_t* text) { return QString::fromUtf8(reinterpret_cast<const char*>(text)); }

// As a program with Japanese Windows font names must, before the first text is laid out.
void substitute_fonts() {
  const QStringList gothic{"IPAGothic",        "IPAexGothic", "Noto Sans Mono CJK JP",
                           "Noto Sans CJK JP", "VL Gothic",   "TakaoGothic"};
  const QStringList pgothic{"IPAPGothic", "IPAexGothic", "Noto Sans CJK JP", "VL PGothic",
                            "TakaoPGothic"};
  const QStringList mincho{"IPAMincho", "IPAexMincho", "Noto Serif CJK JP", "TakaoMincho"};
  QFont::insertSubstitutions(u(u8"ＭＳ ゴシック"), gothic);
  QFont::insertSubstitutions(u(u8"ＭＳ Ｐゴシック"), pgothic);
  QFont::insertSubstitutions(u(u8"ＭＳ 明朝"), mincho);
  QFont::insertSubstitutions(QStringLiteral("Terminal"), gothic);
  QFont::insertSubstitutions(QStringLiteral("System"), gothic);
}

QFont font(const char8_t* family, double points) {
  QFont f(u(family));
  f.setPointSizeF(points);
  return f;
}

void colour(QWidget* w, QPalette::ColorRole role, const QColor& c) {
  QPalette p = w->palette();
  p.setColor(role, c);
  w->setPalette(p);
}

template <class T>
T* place(T* w, int x, int y, int width, int height) {
  w->setGeometry(x, y, width, height);
  return w;
}

// The table's kind a widget stands for: a group box is a frame, a label with a pixmap a picture.
// The parts of a widget are not looked into, only a frame's members; anything else is "Other",
// which no table has, so an extra widget of a kind not listed here still shows.
const char* kind_of(const QWidget* w) {
  if (qobject_cast<const QGroupBox*>(w) != nullptr) return "Frame";
  if (const auto* label = qobject_cast<const QLabel*>(w)) {
    return label->pixmap().isNull() ? "Label" : "Picture";
  }
  if (qobject_cast<const QLineEdit*>(w) != nullptr) return "TextBox";
  if (qobject_cast<const QPlainTextEdit*>(w) != nullptr ||
      qobject_cast<const QTextEdit*>(w) != nullptr) {
    return "MultiLineTextBox";
  }
  if (qobject_cast<const QCheckBox*>(w) != nullptr) return "CheckBox";
  if (qobject_cast<const QRadioButton*>(w) != nullptr) return "OptionButton";
  if (qobject_cast<const QPushButton*>(w) != nullptr) return "Button";
  return "Other";
}

// Hidden widgets count too: the program makes them as well.
void count(const QWidget* parent, std::map<std::string, int>& counts) {
  for (const QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const char* kind = kind_of(w);
    ++counts[kind];
    if (std::string(kind) == "Frame") count(w, counts);
  }
}

bool write_counts(const QWidget* window, const QString& path) {
  std::map<std::string, int> counts;
  count(window, counts);
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  for (const auto& [kind, n] : counts) {
    const std::string line = kind + " " + std::to_string(n) + "\n";
    if (out.write(line.data(), static_cast<qint64>(line.size())) < 0) return false;
  }
  return out.flush();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QTranslator translator;
  if (translator.load(QStringLiteral("qtbase_ja"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(&translator);
  }
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/vsm/velmora.png")));
  substitute_fonts();

  QDialog w;
  w.setWindowTitle(u(u8"Velmora 番外編 Osterlinスクリプトメーカー for Nifterm"));
  w.resize(509, 401);
  w.setFont(font(u8"ＭＳ ゴシック", 9));
  colour(&w, QPalette::Window, Qt::white);
  w.setAutoFillBackground(true);

  auto* frame1 = place(new QGroupBox(u(u8"     読み込む新聞データの指定"), &w), 0, 4, 509, 177);
  auto* frame2 = place(new QGroupBox(u(u8"スクリプトの仕様"), &w), 0, 184, 509, 65);
  auto* frame3 = place(new QGroupBox(u(u8"読み込みの仕様"), &w), 0, 252, 509, 53);

  place(new QLineEdit(QStringLiteral("osterlin"), &w), 268, 340, 69, 27)->setMaxLength(8);
  place(new QLabel(u(u8"スクリプト名"), &w), 168, 344, 101, 17);
  auto* lsc = place(new QLabel(QStringLiteral(".lsc"), &w), 340, 340, 33, 17);
  lsc->setFont(font(u8"System", 13.5));
  lsc->setEnabled(false);
  place(new QPushButton(u(u8"ｽｸﾘﾌﾟﾄ生成(&G)"), &w), 396, 340, 113, 29)->setDefault(true);
  place(new QPushButton(u(u8"終了(&X)"), &w), 396, 372, 113, 29);
  auto* copyright =
      place(new QLabel(QStringLiteral("(C) Velmora Software"), &w), 160, 380, 233, 17);
  copyright->setFont(font(u8"System", 13.5));
  copyright->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  colour(copyright, QPalette::WindowText, Qt::blue);
  place(new QPushButton(u(u8"ﾍﾙﾌﾟ(&H)"), &w), 396, 308, 113, 29);
  place(new QLabel(u(u8"Nifty のID"), &w), 4, 308, 73, 17);
  auto* id = place(new QLineEdit(&w), 80, 308, 73, 27);
  id->setFont(font(u8"Terminal", 13.5));
  id->setMaxLength(8);
  place(new QLabel(u(u8"Nifty のﾊﾟｽﾜｰﾄﾞ"), &w), 160, 308, 113, 17);
  auto* pass = place(new QLineEdit(&w), 268, 308, 121, 27);
  pass->setFont(font(u8"Terminal", 13.5));
  pass->setEchoMode(QLineEdit::Password);
  place(new QPushButton(u(u8"Niftermの位置(&N)"), &w), 4, 340, 149, 29);
  auto* where = place(new QLabel(&w), 4, 372, 149, 29);
  where->setFont(font(u8"ＭＳ ゴシック", 9.75));
  where->setFrameStyle(QFrame::Box | QFrame::Plain);

  auto* emblem = place(new QLabel(frame1), 8, 0, 29, 25);
  emblem->setPixmap(QPixmap(QStringLiteral(":/vsm/emblem.png")));
  emblem->setScaledContents(true);
  auto* mn150 = place(new QCheckBox(u(u8"毎日150文字新聞用"), frame1), 348, 0, 157, 18);
  colour(mn150, QPalette::WindowText, Qt::red);
  mn150->setVisible(false);
  const char8_t* news[] = {u8"ホットニュース", u8"スポーツ速報",   u8"総合",
                           u8"政治",           u8"経済",           u8"国際",
                           u8"社会",           u8"スポーツ",       u8"人事・訃報",
                           u8"コラム",         u8"マルチメディア", u8"パソコンマガジン",
                           u8"企業情報",       u8"天気",           u8"トクトク情報",
                           u8"占い・宝くじ",   u8"ランキング",     u8"レジャー"};
  const int lefts[] = {20, 180, 352};
  for (int i = 0; i < 18; ++i) {
    place(new QCheckBox(u(news[i]), frame1), lefts[i / 6], 32 + 24 * (i % 6), i == 11 ? 153 : 141,
          18);
  }

  place(new QRadioButton(u(u8"新聞のデータを読み込み後、Niftermの巡回等を実行する"), frame2), 8, 20,
        493, 18)
      ->setChecked(true);
  place(new QRadioButton(u(u8"新聞のデータのみを読み込み接続を切る"), frame2), 8, 40, 409, 18);

  place(new QRadioButton(u(u8"未読全て読み込み"), frame3), 8, 24, 157, 18);
  place(new QRadioButton(u(u8"件数指定"), frame3), 160, 24, 89, 18)->setChecked(true);
  place(new QLineEdit(QStringLiteral("1"), frame3), 248, 20, 41, 27);
  place(new QLabel(u(u8"件"), frame3), 292, 24, 21, 17);
  auto* unread = place(new QCheckBox(u(u8"読み込み後未読０にする"), frame3), 312, 24, 193, 18);
  unread->setFont(font(u8"ＭＳ 明朝", 12));
  colour(unread, QPalette::WindowText, Qt::blue);
  unread->setChecked(true);

  const QStringList args = QCoreApplication::arguments();
  if (args.size() == 3 && args[1] == QStringLiteral("--counts")) {
    return write_counts(&w, args[2]) ? 0 : 1;
  }

  w.show();
  return bench::quit_after_first_paint(&w);
}
