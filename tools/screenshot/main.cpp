// vsm_screenshot OUTDIR: renders the main window, the help window and a message box to PNG
// files without a display, with the fonts the program uses. Set QT_SCALE_FACTOR=2 for the
// high-DPI pictures.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "settings/settings.h"
#include "ui/cp932.h"
#include "ui/dialogs.h"
#include "ui/help_window.h"
#include "ui/main_window.h"

namespace {

bool save(QWidget* w, const QString& path) {
  w->show();
  QApplication::processEvents();
  const bool ok = w->grab().save(path);
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
  return ok;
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

  // A program directory of its own, with the real help file and a few choices made.
  QTemporaryDir home;
  QFile::copy(QStringLiteral(VSM_SOURCE_DIR "/resources/TRESKALO.TXT"),
              home.filePath(QStringLiteral("TRESKALO.TXT")));
  const std::string dir = ui::to_cp932(QDir::toNativeSeparators(home.path())).value();
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/vsm/velmora.png")));

  ui::MainWindow frm_main;
  frm_main.load([&] { set_app_dir(dir); });
  Settings.news_selected[1] = 1;
  Settings.news_selected[3] = 1;
  Settings.nifty_id = "ABC01234";
  Settings.nifty_password = "secret";
  Settings.nifterm_dir = ui::to_cp932(ui::qs("C:\\NIFTERM\\ソフト表\\")).value();
  frm_main.apply_settings();
  bool ok = save(&frm_main, out + QStringLiteral("/main.png"));

  ui::HelpWindow help(&frm_main);
  help.load();
  ok = save(&help, out + QStringLiteral("/help.png")) && ok;
  help.hide();

  std::unique_ptr<QMessageBox> box(
      ui::make_message_box(&frm_main, ui::qs("スクリプトは正常に作成されました")));
  ok = save(box.get(), out + QStringLiteral("/message.png")) && ok;
  return ok ? 0 : 1;
}
