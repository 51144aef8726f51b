#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

namespace bench {

// Runs the event loop until `window` has painted once.
inline int quit_after_first_paint(QWidget* window) {
  struct Watcher final : QObject {
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint)
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
      return false;
    }
  } watcher;
  window->installEventFilter(&watcher);
  return QApplication::exec();
}

}  // namespace bench
