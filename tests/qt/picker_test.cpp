// Choosing Nifterm's location in the file dialog.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <memory>

#include "qt/program.h"
#include "qt/widgets.h"
#include "settings/settings.h"
#include "window_support.h"

namespace fs = std::filesystem;

namespace {

using test::q;
using test::sj;

// Presses the button that asks for Nifterm's program, with the dialog's answer prepared
// beforehand. The fixture records what was asked and hands back the answer, so no dialog opens in
// the tests that use pick().
class PickerTest : public ::testing::Test, public test::UiFixture {
 protected:
  // The answer is queued first because the click uses it up. No value means that the user
  // cancelled, while an empty string is still a choice and goes through the normal path, as the
  // EmptyPath case shows.
  void pick(const std::optional<QString>& answer) {
    answers.push_back(answer);
    get<QPushButton>("cmd_nifterm")->click();
  }
  QString label() { return get<QLabel>("lbl_nifterm")->text(); }
  // The form in which Settings holds a path. value() throws if CP932 cannot express it, so the
  // scratch directory's own path must be one that it can.
  std::string native(const fs::path& p) { return platform::utf8_to_cp932(p.string()).value(); }
  const std::string sep{platform::kDirSeparator};
};

// Neither file exists: the choice is handled as text alone. The first request names no starting
// directory because none is set yet. The second is made before its own answer is applied, so it
// carries the directory of the first choice.
TEST_F(PickerTest, ChoiceKeepsTheDirectoryAndTheSecondOpeningStartsThere) {
  start();
  const fs::path dir = home.path() / "NIFTERM";
  pick(q(dir / "nifterm.exe"));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].title, q(u8"Nifterm.EXE を選択して下さい"));
  EXPECT_EQ(requests[0].filter, "Nifterm (nifterm.exe)|nifterm.exe");
  EXPECT_EQ(requests[0].default_suffix, "EXE");
  EXPECT_TRUE(requests[0].initial_dir.isEmpty());

  const std::string expected = native(dir) + sep;
  EXPECT_EQ(Settings.nifterm_dir, expected);
  EXPECT_EQ(label(), q(dir) + QString::fromStdString(sep));
  EXPECT_NE(test::read_file(ini()).find("NIFTERM = " + expected + "\r\n"), std::string::npos);

  pick(q(home.path() / "other" / "x.exe"));
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].initial_dir, q(dir) + QString::fromStdString(sep));
  EXPECT_TRUE(messages.empty());
}

TEST_F(PickerTest, CancelChangesNothing) {
  start();
  pick(q(home.path() / "a" / "nifterm.exe"));
  const std::string before = test::read_file(ini());
  const std::string dir = Settings.nifterm_dir;
  // Removed after the first choice has written it, so that a save made by the cancelled one would
  // show as a new file.
  fs::remove(ini());
  pick(std::nullopt);
  EXPECT_EQ(Settings.nifterm_dir, dir);
  EXPECT_EQ(label().toStdString(), platform::cp932_to_utf8(dir).value());
  EXPECT_FALSE(fs::exists(ini()));
  EXPECT_TRUE(messages.empty());
}

// The path and the expected directory are functions because the table is built before any fixture
// exists; each test passes in its own scratch directory.
struct PathCase {
  const char* name;
  std::function<QString(const fs::path& home)> chosen;
  std::function<std::string(const fs::path& home)> expected;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class PickerPathTest : public PickerTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(PickerPathTest, CutsAfterTheLastSeparator) {
  start();
  pick(GetParam().chosen(home.path()));
  EXPECT_EQ(Settings.nifterm_dir, GetParam().expected(home.path()));
  EXPECT_EQ(label(), QString::fromStdString(platform::cp932_to_utf8(Settings.nifterm_dir).value()));
  EXPECT_TRUE(messages.empty());
}

// The table's functions belong to no fixture, so they cannot use PickerTest's sep and native() and
// have these instead.
const char kSep = platform::kDirSeparator;
std::string cp(const fs::path& p) { return platform::utf8_to_cp932(p.string()).value(); }

// The directory is what stands up to and including the last separator. For a root of "/" the
// choice "/nifterm.exe" leaves "/", and an empty path leaves nothing. The file name itself plays
// no part, as TwoByteFileName picks a file called 表ソ and still gets its directory.
INSTANTIATE_TEST_SUITE_P(
    Cases, PickerPathTest,
    ::testing::Values(
        PathCase{"Root", [](const fs::path&) { return QDir::rootPath() + "nifterm.exe"; },
                 [](const fs::path&) {
                   // Qt writes paths with forward slashes, while Settings holds the platform's own
                   // separator.
                   return ui::qt::to_cp932(QDir::toNativeSeparators(QDir::rootPath())).value();
                 }},
        // The second bytes of ソ and 表 are the backslash's code.
        PathCase{"TwoByteDirectory",
                 [](const fs::path& h) { return q(h / u8"ソフト表" / "nifterm.exe"); },
                 [](const fs::path& h) { return cp(h / u8"ソフト表") + kSep; }},
        PathCase{"TwoByteFileName", [](const fs::path& h) { return q(h / u8"表") + q(u8"ソ"); },
                 [](const fs::path& h) { return cp(h) + kSep; }},
        PathCase{"EmptyPath", [](const fs::path&) { return QString(); },
                 [](const fs::path&) { return std::string(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PickerTest, PathThatCp932CannotHoldLeavesTheDirectory) {
  start();
  // A good choice first, so that a directory left alone can be told from one that was emptied.
  pick(q(home.path() / "ok" / "nifterm.exe"));
  const std::string dir = Settings.nifterm_dir;
  pick(q(home.path() / u8"한국" / "nifterm.exe"));
  EXPECT_EQ(Settings.nifterm_dir, dir);
  EXPECT_EQ(label(), QString::fromStdString(platform::cp932_to_utf8(dir).value()));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find(sj(u8"扱えない文字")), std::string::npos);
}

// Choosing the location saves Settings without collecting the controls, so the id in the box is
// not yet in the file and its line has an empty value. The exit button collects first, and only
// then does the encoded id appear.
TEST_F(PickerTest, SavesSettingsAsTheyStandWithoutReadingTheControls) {
  start();
  get<QLineEdit>("txt_id")->setText("NEWID");
  pick(q(home.path() / "n" / "nifterm.exe"));
  const std::string file = test::read_file(ini());
  std::string encoded_new = "NEWID";
  encoded_new = text_codec(encoded_new, 0);
  EXPECT_NE(file.find("MAINICHI = \r\n"), std::string::npos);
  get<QPushButton>("cmd_go", 1)->click();
  EXPECT_NE(test::read_file(ini()).find("MAINICHI = " + encoded_new + "\r\n"), std::string::npos);
}

// The real dialog: its filter finds Nifterm's program file in any letter case.
TEST_F(PickerTest, RealDialogFilterIgnoresLetterCase) {
  // The count of three expected below relies on a file system that keeps names apart which differ
  // only in letter case.
  for (const char* name : {"NIFTERM.EXE", "Nifterm.Exe", "nifterm.exe", "other.exe"}) {
    test::write_file(home.path() / name, "");
  }
  // The part of the filter before the bar is the name shown to the user, the part after it the
  // pattern. The dialog's nameFilters() therefore returns only the first part.
  ui::qt::FileDialogRequest request{q(u8"Nifterm.EXE を選択して下さい"),
                                    "Nifterm (nifterm.exe)|nifterm.exe", "EXE", q(home.path())};
  std::unique_ptr<QFileDialog> dialog(ui::qt::make_file_dialog(nullptr, request));
  EXPECT_EQ(dialog->windowTitle(), request.title);
  EXPECT_EQ(dialog->defaultSuffix(), "EXE");
  EXPECT_EQ(dialog->nameFilters(), QStringList{"Nifterm (nifterm.exe)"});
  dialog->show();
  auto* view = dialog->findChild<QAbstractItemView*>("listView");
  ASSERT_NE(view, nullptr);
  QStringList shown;
  // Gathers the names that could be chosen now. Disabled rows are left out, so a file shown but
  // greyed would not count as found. Sorting makes the result independent of the view's order;
  // capitals sort before small letters, hence the order expected below.
  auto collect = [&] {
    shown.clear();
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row) {
      const QModelIndex i = view->model()->index(row, 0, root);
      if (view->model()->flags(i) & Qt::ItemIsEnabled) shown << i.data().toString();
    }
    shown.sort();
    return shown.size();
  };
  // The file system model fills its rows in the background, so the list is gathered again until
  // all three names are there.
  EXPECT_TRUE(test::wait_for([&] { return collect() == 3; }));
  EXPECT_EQ(shown, (QStringList{"NIFTERM.EXE", "Nifterm.Exe", "nifterm.exe"}));
}

// Qt's own texts are Japanese: the picker's labels, buttons and tooltips, and the text boxes'
// context menu.
TEST_F(PickerTest, QtsOwnTextsAreJapanese) {
  // The translation must be in place before the dialog is made, because its widgets take their
  // texts as they are built.
  ASSERT_FALSE(ui::qt::install_qt_translation().isEmpty());
  std::unique_ptr<QFileDialog> dialog(ui::qt::make_file_dialog(nullptr, {}));
  dialog->show();
  const auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
  ASSERT_NE(buttons, nullptr);
  const std::pair<const char*, QString> shown[] = {
      {"Look in", dialog->findChild<QLabel*>("lookInLabel")->text()},
      {"File name", dialog->findChild<QLabel*>("fileNameLabel")->text()},
      {"Files of type", dialog->findChild<QLabel*>("fileTypeLabel")->text()},
      {"Open", buttons->button(QDialogButtonBox::Open)->text()},
      {"Cancel", buttons->button(QDialogButtonBox::Cancel)->text()},
      {"Back", dialog->findChild<QToolButton*>("backButton")->toolTip()},
      {"Detail View", dialog->findChild<QToolButton*>("detailModeButton")->toolTip()},
  };
  // Kana or one of the common Chinese characters. One such character in a text is enough, since
  // access key letters may stand beside it.
  const QRegularExpression japanese(QStringLiteral("[\\x{3040}-\\x{30FF}\\x{4E00}-\\x{9FFF}]"));
  for (const auto& [english, text] : shown) {
    EXPECT_TRUE(text.contains(japanese)) << english << ": " << text.toStdString();
  }
  start();
  // Qt leaves the deletion of this menu to the caller.
  std::unique_ptr<QMenu> menu(get<QLineEdit>("txt_id")->createStandardContextMenu());
  for (const QAction* action : menu->actions()) {
    if (action->isSeparator()) continue;
    EXPECT_TRUE(action->text().contains(japanese)) << action->text().toStdString();
  }
}

// The column of the file types in a file dialog's details.
int type_column(const QTreeView& details) {
  // Looks for the header under its translated name, through the same context that Qt's model uses,
  // so it works in any language. It returns -1 if no column has that name.
  const QAbstractItemModel* model = details.model();
  for (int c = 0; c < model->columnCount(); ++c) {
    if (model->headerData(c, Qt::Horizontal) ==
        QCoreApplication::translate("QFileSystemModel", "Type")) {
      return c;
    }
  }
  return -1;
}

// The file types in the real dialog's details: Japanese words for a folder and for Nifterm's
// program, in a column that shows them whole, though an earlier dialog left it narrow.
TEST_F(PickerTest, RealDialogNamesTheTypesInJapaneseAndWhole) {
  ASSERT_FALSE(ui::qt::install_qt_translation().isEmpty());
  {  // Qt keeps a dialog's columns in its settings for the next one, as an earlier run would.
    // The inner block matters: Qt stores the state of a file dialog when it is destroyed, so this
    // one has to be gone before the dialog under test is made.
    QFileDialog earlier;
    earlier.setOption(QFileDialog::DontUseNativeDialog);
    earlier.setViewMode(QFileDialog::Detail);
    auto* details = earlier.findChild<QTreeView*>("treeView");
    ASSERT_NE(details, nullptr);
    ASSERT_GE(type_column(*details), 0);
    // A section whose size follows its contents or the view ignores resizeSection(), so it is made
    // freely adjustable first.
    details->header()->setSectionResizeMode(QHeaderView::Interactive);
    details->header()->resizeSection(type_column(*details), 40);
  }
  fs::create_directory(home.path() / "sub");
  test::write_file(home.path() / "nifterm.exe", "");
  std::unique_ptr<QFileDialog> dialog(ui::qt::make_file_dialog(
      nullptr, {q(u8"Nifterm.EXE を選択して下さい"), "Nifterm (nifterm.exe)|nifterm.exe", "EXE",
                q(home.path())}));
  dialog->show();
  auto* view = dialog->findChild<QTreeView*>("treeView");
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->isVisible());
  const int column = type_column(*view);
  const QAbstractItemModel* model = view->model();
  // Gives an empty string both when the file has no row yet and when its type is not known yet, so
  // the wait below can treat the two alike. The root is fetched anew each time.
  const auto type_of = [&](const QString& name) {
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < model->rowCount(root); ++row) {
      if (model->index(row, 0, root).data().toString() == name) {
        return model->index(row, column, root).data().toString();
      }
    }
    return QString();
  };
  // What the item delegate needs to draw a text without eliding it.
  const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
  const auto needed = [&](const QString& text) {
    return view->fontMetrics().horizontalAdvance(text) + 2 * margin;
  };
  const QStringList names{"sub", "nifterm.exe"};
  // Waits for the width as well as the types, since the column can only be fitted once they are
  // known. If the wait runs out, the checks below name the file and the type concerned.
  test::wait_for([&] {  // the types come from the model's own thread
    return std::all_of(names.begin(), names.end(), [&](const QString& name) {
      const QString type = type_of(name);
      return !type.isEmpty() && view->header()->sectionSize(column) >= needed(type);
    });
  });
  const QRegularExpression japanese(QStringLiteral("[\\x{3040}-\\x{30FF}\\x{4E00}-\\x{9FFF}]"));
  for (const QString& name : names) {
    const QString type = type_of(name);
    SCOPED_TRACE(name.toStdString() + ": " + type.toStdString());
    EXPECT_TRUE(type.contains(japanese));
    EXPECT_GE(view->header()->sectionSize(column), needed(type));
  }
}

// The file beside the program comes first; without one, Qt's own.
TEST(QtTranslationTest, TheCopyBesideTheProgramComesFirst) {
  QTemporaryDir with_copy;
  // With no directory to look in, the function falls back on Qt's own file. That file then serves
  // as the content of the copy, so the test needs no translation file of its own.
  const QString system = ui::qt::qt_translation_file(QString());
  ASSERT_FALSE(system.isEmpty());
  QDir(with_copy.path()).mkdir("translations");
  const QString copy = with_copy.filePath("translations/qtbase_ja.qm");
  ASSERT_TRUE(QFile::copy(system, copy));
  QTemporaryDir without_copy;
  EXPECT_EQ(ui::qt::qt_translation_file(with_copy.path()), copy);
  EXPECT_EQ(ui::qt::qt_translation_file(without_copy.path()), system);
}

// A path too long for its box shows its end, on one line, and is there whole for the mouse
// and for a screen reader.
TEST_F(PickerTest, LongPathShowsItsEndAndKeepsTheWholeAsTooltip) {
  // Two paths through the same label: the root, which fits and must be shown unshortened, and one
  // with a directory name of 120 letters, which must be cut. The directories need not exist, as
  // only the text is used.
  start();
  const QString long_dir = q(home.path() / std::string(120, 'd') / "tail_dir");
  for (const QString& chosen : {QDir::rootPath() + "nifterm.exe", long_dir + "/nifterm.exe"}) {
    SCOPED_TRACE(chosen.toStdString());
    pick(chosen);
    const QString full = ui::qt::from_cp932(Settings.nifterm_dir);
    auto* label = qobject_cast<ui::qt::ElidedLabel*>(get<QLabel>("lbl_nifterm"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), full);
    EXPECT_EQ(label->toolTip(), full);
    EXPECT_EQ(label->accessibleName(), full);
    EXPECT_EQ(window->text("lbl_nifterm"), Settings.nifterm_dir);
    EXPECT_FALSE(label->wordWrap());
    // text() gives the whole path even when it is cut, so what is really displayed has to be asked
    // for separately. For the long path it starts with the ellipsis U+2026, which means that the
    // front was dropped and the last directory can still be read.
    const QString shown = label->shown_text();
    EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width());
    if (chosen.startsWith(long_dir)) {
      EXPECT_TRUE(shown.startsWith(QChar(0x2026))) << shown.toStdString();
      EXPECT_TRUE(shown.endsWith("tail_dir" + QString::fromStdString(sep)));
    } else {
      EXPECT_EQ(shown, full);
    }
  }
}

}  // namespace
