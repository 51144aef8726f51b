/*
 * Moves the user's choices between the form's controls and the shared Settings record, and carries
 * out what the buttons ask. At start-up load takes the form's initial values into Settings, lets
 * the settings file override them and shows the result. A press of a cmd_go button collects the
 * form and saves it before anything else happens, so the script is made from what is on screen.
 * Text crosses between the boxes and Settings as CP932 bytes through text_of and set_text.
 */
#include "ui/main_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

#include "platform/platform.h"
#include "script/script.h"
#include "settings/text.h"
#include "ui/cp932.h"
#include "ui/form_builder.h"
#include "ui/help_window.h"
#include "ui/nifterm_picker.h"
#include "ui/refusal.h"
#include "ui/widgets.h"

namespace ui {
namespace {

using platform::jp;

// The bytes the box holds. Text put in by the program keeps its exact bytes while the user
// leaves it alone, even bytes that form no CP932 character.
std::string text_of(const QLineEdit* box) {
  // set_text leaves the original bytes in this property. They count as untouched while they still
  // decode to what the box shows, so no edit has to be tracked, and typing a change and undoing it
  // brings them back too.
  const QVariant given = box->property("cp932");
  if (given.isValid()) {
    const QByteArray bytes = given.toByteArray();
    const std::string original(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (from_cp932(original) == box->text()) return original;
  }
  // The box refuses what CP932 cannot hold; a replacement character of unreadable bytes that
  // the user kept becomes "?".
  if (auto bytes = to_cp932(box->text())) return *bytes;
  return to_cp932(QString(box->text()).replace(QChar::ReplacementCharacter, QLatin1Char('?')))
      .value_or(std::string());
}

void set_text(QLineEdit* box, const std::string& cp932, int max_length) {
  const QString text = from_cp932(cp932);
  // The limit holds for typing only; a longer value from the file is shown whole.
  box->setMaxLength(max_length > 0 ? std::max<int>(max_length, static_cast<int>(text.size()))
                                   : 32767);
  // The limit must be raised before this, since a QLineEdit cuts text beyond its maximum length.
  // With a limit of 8 and a value of 12 characters it becomes 12.
  put_text(box, text);
  box->setProperty("cp932", QByteArray(cp932.data(), static_cast<qsizetype>(cp932.size())));
}

// Gives 0 for a name the form does not define, which set_text takes as no limit of its own.
int max_length_of(const char* name) {
  for (const ControlDef& c : FRM_MAIN.controls) {
    if (std::string_view(c.name) == name) return c.max_length;
  }
  return 0;
}

// Tells the user once why the box kept its text; later refusals of the same edit are quiet.
void explain_refusal(QLineEdit* box, const Refusal& refusal) {
  if (box->property("refusalPending").toBool()) return;
  box->setProperty("refusalPending", true);
  // The zero timer puts the message off until control is back in the event loop, outside the
  // validator's signal. With the box as context, nothing runs if the box is destroyed first.
  QTimer::singleShot(0, box, [box, refusal] {
    box->setProperty("refusalPending", false);
    platform::message_box(refusal_message(refusal));
  });
}

}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QDialog(parent), end_program_([] { QCoreApplication::exit(0); }) {
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  build_form(FRM_MAIN, this);
  // Element 0 is left alone, so the indexes match those of news_selected.
  for (int i = 1; i <= 18; ++i) {
    chk_news_[static_cast<std::size_t>(i)] = control<ValueCheckBox>(this, "chk_news", i);
  }
  chk_mn150_ = control<ValueCheckBox>(this, "chk_mn150");
  chk_midoku_ = control<ValueCheckBox>(this, "chk_midoku");
  for (int i = 0; i < 2; ++i) {
    opt_type_[static_cast<std::size_t>(i)] = control<QRadioButton>(this, "opt_type", i);
    opt_midoku_[static_cast<std::size_t>(i)] = control<QRadioButton>(this, "opt_midoku", i);
  }
  txt_midoku_ = control<QLineEdit>(this, "txt_midoku");
  txt_id_ = control<QLineEdit>(this, "txt_id");
  txt_pass_ = control<QLineEdit>(this, "txt_pass");
  txt_script_ = control<QLineEdit>(this, "txt_script");
  lbl_nifterm_ = control<QLabel>(this, "lbl_nifterm");
  cmd_nifterm_ = control<QPushButton>(this, "cmd_nifterm");

  for (int i = 0; i < 3; ++i) {
    connect(control<QPushButton>(this, "cmd_go", i), &QPushButton::clicked, this,
            [this, i] { cmd_go_click(i); });
  }
  connect(cmd_nifterm_, &QPushButton::clicked, this, &MainWindow::cmd_nifterm_click);
  connect(control<Picture>(this, "Image1"), &Picture::clicked, this, &MainWindow::image1_click);
  for (QLineEdit* box : findChildren<QLineEdit*>()) {
    if (auto* v = qobject_cast<const Cp932Validator*>(box->validator())) {
      connect(v, &Cp932Validator::refused, box,
              [box](const Refusal& refusal) { explain_refusal(box, refusal); });
    }
  }
  platform::set_focus_nifterm_handler([this] { cmd_nifterm_->setFocus(Qt::OtherFocusReason); });
}

// The handler holds a pointer to this window and must not outlive it.
MainWindow::~MainWindow() { platform::set_focus_nifterm_handler(nullptr); }

// The order matters: load_settings needs the paths, and collecting before it makes the form's
// initial values the defaults for keys the file lacks, and the contents of a file written for the
// first time.
void MainWindow::load(const std::function<void()>& compute_paths) {
  dimension_news_selected();
  compute_paths();
  collect_settings();
  load_settings();
  apply_settings();
  centre_on_screen();
}

void MainWindow::collect_settings() {
  Settings.use_mn150 = chk_mn150_->value();
  for (int i = 1; i <= 18; ++i) {
    const auto index = static_cast<std::size_t>(i);
    Settings.news_selected[index] = static_cast<std::int16_t>(chk_news_[index]->value());
  }
  // Only two states survive the form: a script_type of 5 from the file checks the second button
  // and is collected as 1.
  Settings.script_type = opt_type_[0]->isChecked() ? 0 : 1;
  Settings.read_mode = opt_midoku_[0]->isChecked() ? 0 : 1;
  // An empty box reads as 0 and "2.5" as 2; only a number out of range, such as 40000, gets the
  // message and keeps the old count.
  if (const auto count = ValInt16(text_of(txt_midoku_))) {
    Settings.read_count = *count;
  } else {
    platform::message_box(jp(u8"件数は -32768 から 32767 までの数で指定して下さい。\n件数は") +
                          Str(Settings.read_count) + jp(u8" のままにします。"));
  }
  Settings.reset_unread = static_cast<std::int16_t>(chk_midoku_->value());
  // Only the ID is put in capitals; the password keeps its letter case, and the script name even
  // its outer blanks.
  Settings.nifty_id = Trim(UpperCase(text_of(txt_id_)));
  Settings.nifty_password = Trim(text_of(txt_pass_));
  Settings.script_name = text_of(txt_script_);
}

void MainWindow::apply_settings() {
  chk_mn150_->setValue(Settings.use_mn150);
  for (int i = 1; i <= 18; ++i) {
    const auto index = static_cast<std::size_t>(i);
    chk_news_[index]->setValue(Settings.news_selected[index]);
  }
  opt_type_[Settings.script_type == 0 ? 0 : 1]->setChecked(true);
  opt_midoku_[Settings.read_mode == 0 ? 0 : 1]->setChecked(true);
  // Str puts a blank before a count that is not negative, so 5 shows as " 5"; ValInt16 skips it
  // when the box is collected.
  set_text(txt_midoku_, Str(Settings.read_count), 0);
  chk_midoku_->setValue(Settings.reset_unread);
  set_text(txt_id_, Settings.nifty_id, max_length_of("txt_id"));
  set_text(txt_pass_, Settings.nifty_password, 0);
  set_text(txt_script_, Settings.script_name, max_length_of("txt_script"));
  lbl_nifterm_->setText(from_cp932(Settings.nifterm_dir));
}

void MainWindow::cmd_go_click(int index) {
  // Runs for the exit and help buttons too. A failed save does not stop the chosen action, as
  // save_settings reports only to the user.
  collect_settings();
  save_settings();
  switch (index) {
    case 0:
      platform::message_box(generate_script() ? jp(u8"スクリプトは正常に作成されました")
                                              : jp(u8"スクリプトは作成されませんでした"));
      break;
    case 1:
      end_program_();
      break;
    case 2: {
      // Lives on the stack, which works because HelpWindow turns WA_DeleteOnClose off. The text is
      // loaded before exec shows the window.
      HelpWindow help(this);
      help.load();
      help.exec();
      break;
    }
    default:
      break;
  }
}

void MainWindow::image1_click() { platform::message_box(jp(u8"困ったときはVelmoraシリーズを！")); }

void MainWindow::cmd_nifterm_click() { pick_nifterm_location(this, lbl_nifterm_); }

void MainWindow::keyPressEvent(QKeyEvent* event) {
  // Escape would reject the dialog underneath; this window closes only on purpose.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->ignore();
    return;
  }
  QDialog::keyPressEvent(event);
}

void MainWindow::centre_on_screen() {
  // The screen's own origin counts, as a second screen need not start at 0: with left 1920, width
  // 1280 and a form 640 wide, x is 1920 + 320 = 2240. With no screen at all the window stays where
  // it is.
  const QScreen* s = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
  if (s == nullptr) return;
  const QRect area = s->geometry();
  const QSize outer(to_pixels(FRM_MAIN.width), to_pixels(FRM_MAIN.height));
  move(area.left() + (area.width() - outer.width()) / 2,
       area.top() + (area.height() - outer.height()) / 2);
}

}  // namespace ui
