// vsm_screenshot OUTDIR: renders the main window, the help window, the picker (Qt's file dialog)
// and every kind of message the program shows to PNG files without a display, with the fonts
// and the Qt translation the program uses. Set QT_SCALE_FACTOR=2 for the high-DPI pictures;
// screen.png shows the two windows where they open on the screen.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/lookup.h"
#include "platform/message.h"
#include "qt/builder.h"
#include "qt/convert.h"
#include "qt/dialogs.h"
#include "qt/help_window.h"
#include "qt/main_window.h"
#include "qt/program.h"
#include "settings/settings.h"
#include "window/logic.h"
#include "window/refusal.h"

namespace {

void settle() {
  for (int i = 0; i < 20; ++i) {
    QApplication::processEvents();
    QThread::msleep(10);
  }
}

bool save(QWidget* w, const QString& path) {
  w->show();
  settle();
  const bool ok = w->grab().save(path);
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
  return ok;
}

// The screen with the windows drawn at their frames' places: what lies off it is cut.
bool save_screen(const std::vector<QWidget*>& windows, const QString& path) {
  const QScreen* s = windows.front()->screen();
  QImage image(s->geometry().size() * s->devicePixelRatio(), QImage::Format_RGB32);
  image.setDevicePixelRatio(s->devicePixelRatio());
  image.fill(QColor(40, 60, 90));
  QPainter painter(&image);
  for (QWidget* w : windows) {
    const QRect frame = w->frameGeometry().translated(-s->geometry().topLeft());
    painter.fillRect(frame, Qt::darkGray);
    painter.drawPixmap(w->geometry().topLeft() - s->geometry().topLeft(), w->grab());
  }
  painter.end();
  const bool ok = image.save(path);
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
  return ok;
}

std::string cp932(const char8_t* utf8) {
  return ui::qt::to_cp932(QString::fromUtf8(reinterpret_cast<const char*>(utf8))).value();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: vsm_screenshot OUTDIR\n");
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(out);
  if (ui::qt::install_qt_translation().isEmpty()) std::printf("no Qt translation found\n");

  // A program directory of its own, with the real help file and a few choices made.
  QTemporaryDir home;
  QFile::copy(QStringLiteral(VSM_SOURCE_DIR "/resources/TRESKALO.TXT"),
              home.filePath(QStringLiteral("TRESKALO.TXT")));
  const std::string dir = ui::qt::to_cp932(QDir::toNativeSeparators(home.path())).value();
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/vsm/velmora.png")));

  std::vector<std::string> said;  // every message, in the order the program gave them
  platform::set_message_handler([&](const std::string& text) { said.push_back(text); });

  // A settings file an editor saved in UTF-8, with a script name that CP932 cannot hold: the
  // start-up tells it.
  QFile ini(home.filePath(QStringLiteral("TALVENKO.INI")));
  ini.open(QIODevice::WriteOnly);
  ini.write("\xEF\xBB\xBFSCRIPTNAME = caf\xC3\xA9\r\n");
  ini.close();

  ui::qt::MainWindow frm_main;
  frm_main.load([&] { set_app_dir(dir); });
  Settings.news_selected[1] = 1;
  Settings.news_selected[3] = 1;
  Settings.nifty_id = "ABC01234";
  Settings.nifty_password = "secret";
  // Longer than its box: the box shows the end.
  Settings.nifterm_dir = cp932(u8"C:\\Program Files\\通信ソフト\\ソフト表\\Nifterm Ver3\\");
  frm_main.apply_settings();
  bool ok = save(&frm_main, out + QStringLiteral("/main.png"));

  ui::qt::HelpWindow help(&frm_main);
  help.load();
  ok = save(&help, out + QStringLiteral("/help.png")) && ok;
  ok = save_screen({&frm_main, &help}, out + QStringLiteral("/screen.png")) && ok;
  help.hide();

  QFile(home.filePath(QStringLiteral("nifterm.exe"))).open(QIODevice::WriteOnly);
  QDir(home.path()).mkdir(ui::qt::qs("通信ソフト"));  // a folder, for its type
  std::unique_ptr<QFileDialog> picker(ui::qt::make_file_dialog(
      &frm_main,
      {ui::qt::qs("Nifterm.EXE を選択して下さい"),
       QStringLiteral("Nifterm (nifterm.exe)|nifterm.exe"), QStringLiteral("EXE"), home.path()}));
  ok = save(picker.get(), out + QStringLiteral("/picker.png")) && ok;
  picker->hide();

  // The messages, as the program's own handlers give them: the emblem, a count out of range
  // with a Nifterm folder that is not there (the one set above), a script that is read-only, a
  // script made, a refused paste.
  ui::control_clicked(frm_main, "Image1");
  ui::qt::control<QLineEdit>(&frm_main, "txt_midoku")->setText(QStringLiteral("99999"));
  ui::control_clicked(frm_main, "cmd_go(0)");
  QFile script(home.filePath(QStringLiteral("osterlin.lsc")));
  script.open(QIODevice::WriteOnly);
  script.close();
  script.setPermissions(QFileDevice::ReadOwner);
  Settings.nifterm_dir = dir + platform::kDirSeparator;
  frm_main.apply_settings();
  ui::control_clicked(frm_main, "cmd_go(0)");
  script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  script.remove();
  ui::control_clicked(frm_main, "cmd_go(0)");
  said.push_back(ui::refusal_message({.line_breaks = 1, .outside_cp932 = 1, .several = true}));

  std::vector<std::string> kinds;
  for (const std::string& text : said) {
    if (std::find(kinds.begin(), kinds.end(), text) == kinds.end()) kinds.push_back(text);
  }
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    std::unique_ptr<QMessageBox> box(
        ui::qt::make_message_box(&frm_main, ui::qt::from_cp932(kinds[i])));
    ok = save(box.get(), out + QStringLiteral("/message-%1.png").arg(i + 1)) && ok;
    box->hide();
  }
  return ok ? 0 : 1;
}
