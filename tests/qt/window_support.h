#pragma once

// A Qt application for the GUI tests, a started main window in a fresh program directory, and
// scripted answers for the file dialog.

#include <QApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>

#include "qt/builder.h"
#include "qt/convert.h"
#include "qt/dialogs.h"
#include "qt/main_window.h"
#include "test_support.h"

namespace test {

// The application that main() made.
inline QApplication& qt_app() { return *qobject_cast<QApplication*>(QCoreApplication::instance()); }

inline QString q(const char8_t* utf8) {
  return QString::fromUtf8(reinterpret_cast<const char*>(utf8));
}
inline QString q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// Lets events run until `done` holds or `ms` milliseconds have passed; true when it holds. An
// access key presses its button after a short animation, so its effect needs this.
// The bound only ends a test that would wait for ever: a loaded machine under the sanitizers
// takes seconds for what takes milliseconds here, and a passing test never waits for it.
inline bool wait_for(const std::function<bool()>& done, int ms = 15000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    QTest::qWait(5);
  }
  return true;
}

// Types `text` into `w` as key presses that carry the characters, as an input method would.
inline void type_text(QWidget* w, const QString& text) {
  for (QChar ch : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(w, &release);
  }
}

// Drags `text` onto the middle of `w` and drops it there, as from another program.
inline void drag_over(QWidget* w, const QMimeData& data) {
  const QPoint at = w->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &enter);
  QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &move);
}

inline void drop_on(QWidget* w, const QMimeData& data) {
  QDropEvent drop(QPointF(w->rect().center()), Qt::CopyAction, &data, Qt::LeftButton,
                  Qt::NoModifier);
  QApplication::sendEvent(w, &drop);
}

inline void drop_text(QWidget* w, const QString& text) {
  QMimeData data;
  data.setText(text);
  drag_over(w, data);
  drop_on(w, data);
}

// Runs `act` on the modal window once it is open, from inside its event loop, then closes the
// window if `act` left it open. Gives up (act gets nullptr) only after some 15 s: the sanitizer
// build on a loaded machine once took more than 2 s to open the help window after its key.
inline void when_modal(std::function<void(QWidget*)> act, int tries = 3000) {
  QTimer::singleShot(5, [act = std::move(act), tries]() mutable {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr && tries > 0) {
      when_modal(std::move(act), tries - 1);
      return;
    }
    act(modal);
    if (modal != nullptr && QApplication::activeModalWidget() == modal) modal->close();
  });
}

// Waits until `w` has the keyboard. Under Wayland the compositor hands it over when it will,
// and Qt cannot wait for activation there (qWaitForWindowActive and isActiveWindow take a
// shown window for an active one).
inline bool has_keyboard(const QWidget* w) {
  return QTest::qWaitFor([w] { return QGuiApplication::focusWindow() == w->windowHandle(); }, 5000);
}

class UiFixture : public CoreFixture {
 public:
  UiFixture() {
    qt_app();
    ui::qt::set_file_dialog([this](QWidget*, const ui::qt::FileDialogRequest& r) {
      requests.push_back(r);
      std::optional<QString> answer;
      if (!answers.empty()) {
        answer = answers.front();
        answers.pop_front();
      }
      return answer;
    });
  }
  ~UiFixture() { ui::qt::set_file_dialog(nullptr); }

  std::filesystem::path ini() const { return home.path() / "TALVENKO.INI"; }

  // The main window after its load handler, with the exit button recorded instead of obeyed.
  ui::qt::MainWindow& start() {
    window.emplace();
    window->set_end_program([this] { ++end_requests; });
    window->load([this] { set_app_dir(home.dir()); });
    return *window;
  }

  // Shows the window and gives it the keyboard, as a user would see it.
  ui::qt::MainWindow& show() {
    window->show();
    window->activateWindow();
    EXPECT_TRUE(has_keyboard(&*window));
    return *window;
  }

  template <class T>
  T* get(const char* name, int index = -1) {
    T* w = ui::qt::control<T>(&*window, name, index);
    EXPECT_NE(w, nullptr) << ui::object_name(name, index);
    return w;
  }

  std::deque<std::optional<QString>> answers;  // nullopt: the user cancels
  std::vector<ui::qt::FileDialogRequest> requests;
  std::optional<ui::qt::MainWindow> window;
  int end_requests = 0;
};

}  // namespace test
