#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "qt/main_window.h"
#include "settings/settings.h"

namespace ui::qt {

// Qt's own Japanese texts (the file dialog, the text boxes' menu, the standard buttons): the
// file beside the executable (translations/qtbase_ja.qm) if there is one, else Qt's.
QString qt_translation_file(const QString& app_dir);
// Loads that file into the application and makes Japanese the default locale; the path loaded,
// or empty when none could be.
QString install_qt_translation();

// What the program does before its event loop: Qt's Japanese texts, the icon, the message box, the
// main window loaded and shown. The caller runs the loop while the window lives.
// `compute_paths` sets app_dir and ini_path (tests give a folder of their own).
std::unique_ptr<MainWindow> start_program(const std::function<void()>& compute_paths = init_paths);

}  // namespace ui::qt
