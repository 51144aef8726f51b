#include "qt/program.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "qt/dialogs.h"

namespace ui::qt {

namespace {
constexpr const char* kQtTranslation = "qtbase_ja.qm";
}

QString qt_translation_file(const QString& app_dir) {
  // A portable folder carries its own copy; Qt's is the one for the Qt the program runs on.
  for (const QString& dir : {QDir(app_dir).filePath(QStringLiteral("translations")),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
    const QString file = QDir(dir).filePath(QString::fromLatin1(kQtTranslation));
    if (QFileInfo::exists(file)) return file;
  }
  return {};
}

QString install_qt_translation() {
  // What Qt takes from the system in the default locale's language (the file types' names from
  // the MIME database) is Japanese too, whatever the desktop's language.
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  const QString name = QStringLiteral("vsm_qt_translation");
  if (auto* loaded = qApp->findChild<QTranslator*>(name)) return loaded->filePath();
  const QString file = qt_translation_file(QCoreApplication::applicationDirPath());
  auto* translator = new QTranslator(qApp);
  translator->setObjectName(name);
  if (file.isEmpty() || !translator->load(file) ||
      !QCoreApplication::installTranslator(translator)) {
    delete translator;
    return {};
  }
  return translator->filePath();
}

std::unique_ptr<MainWindow> start_program(const std::function<void()>& compute_paths) {
  install_qt_translation();
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/vsm/velmora.png")));
  QGuiApplication::setDesktopFileName(QStringLiteral(VSM_APP_ID));
  install_message_box();
  auto frm_main = std::make_unique<MainWindow>();
  frm_main->load(compute_paths);
  frm_main->show();
  return frm_main;
}

}  // namespace ui::qt
