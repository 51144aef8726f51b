#pragma once

#include <memory>

#include "ui/main_window.h"

namespace ui {

// What the program does before its event loop: the icon, the message box, the main window
// loaded and shown. The caller runs the loop while the window lives.
std::unique_ptr<MainWindow> start_program();

}  // namespace ui
