/*
 * Drives generate_script() with the shared Settings record and checks the script file it writes,
 * the refusal it reports and the text it puts into messages. The fixture supplies a home folder
 * holding the nifterm folder, in which script() names the output file. A test changes Settings or
 * the files around it, runs the generator, then reads the disk back. One group compares whole
 * scripts with golden files; the rest cover refusals, file replacement, links, name limits and
 * folder spelling. Refusal tests also look at old contents or entry counts, so that a stray write
 * or a leftover temporary shows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>

#include "platform/fault.h"
#include "script/script.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// One row of the golden table. With settings_file null, the record stands as setup left it.
struct GoldenCase {
  const char* name;  // also the golden file's base name
  // A plain function pointer, so the lambdas in the table must capture nothing.
  void (*setup)(SettingsRecord&);
  const char* settings_file = nullptr;  // read over the record after setup, as at start-up
};

// gtest finds this by argument lookup and prints the case name in failures, where it would
// otherwise dump the bytes of the struct.
void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

// Marks the given conferences and leaves the others as they are. The numbers index news_selected
// directly, with no shift: {1, 3} sets elements 1 and 3.
void select(SettingsRecord& s, std::initializer_list<int> conferences) {
  for (int i : conferences) s.news_selected[static_cast<std::size_t>(i)] = 1;
}

// A new row needs a golden file of the same name. The name also becomes part of the test name, so
// it must be unique and hold just letters, digits and underscores.
const GoldenCase kGoldenCases[] = {
    {"defaults_no_conference", [](SettingsRecord&) {}},
    {"typical_1_and_3",
     [](SettingsRecord& s) {
       s.nifty_id = "AB123456";
       s.nifty_password = "secret";
       select(s, {1, 3});
     }},
    {"all18_count3_reset",
     [](SettingsRecord& s) {
       s.nifty_id = "ZZ";
       s.nifty_password = "p";
       s.read_count = 3;
       for (int i = 1; i <= 18; ++i) s.news_selected[static_cast<std::size_t>(i)] = 1;
     }},
    {"read_all",
     [](SettingsRecord& s) {
       s.read_mode = 0;  // reset_unread stays 1: read-all never resets
       select(s, {1, 3});
     }},
    {"read_n_no_reset",
     [](SettingsRecord& s) {
       s.read_count = 2;
       s.reset_unread = 0;
       select(s, {2});
     }},
    {"count_zero",
     [](SettingsRecord& s) {
       s.read_count = 0;
       select(s, {5});
     }},
    {"count_negative",
     [](SettingsRecord& s) {
       s.read_count = -2;
       select(s, {18});
     }},
    {"mn150",
     [](SettingsRecord& s) {
       s.use_mn150 = 1;
       select(s, {4});
     }},
    {"logoff",
     [](SettingsRecord& s) {
       s.script_type = 1;
       select(s, {12});
     }},
    {"quotes",
     [](SettingsRecord& s) {
       s.nifty_id = "A\"B";
       s.nifty_password = "\"x\"";
     }},
    // Values a hand-edited file may hold: each rule asks "is 0" or "is 1", never "is 1" or
    // "is 0" the other way round.
    {"odd_values", [](SettingsRecord&) {},
     "MN150 = 0.5\r\nMIDOKU =  2\r\nMIDOKURC =  2\r\nSCRIPTTYPE = -1\r\nMIDOKUNUM =  2\r\n"
     "NEWSDATA07 =  1\r\nNEWSDATA15 =  1\r\nMAINICHI = RGG45678\r\nZAURUS = sz\r\n"},
};

// TEST_F needs a class derived from ::testing::Test; the second base brings the folders, messages
// and paths that the tests use.
class ScriptTest : public ::testing::Test, public test::NiftermFixture {};

// Adds the parameter to the same fixture, so golden cases run in the surroundings the TEST_F tests
// have.
class GoldenScriptTest : public ScriptTest, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(GoldenScriptTest, WritesTheTemplateByteForByte) {
  GetParam().setup(Settings);
  if (GetParam().settings_file != nullptr) {
    test::write_file(home.path() / "TALVENKO.INI", GetParam().settings_file);
    // Must follow setup: the file's values are laid over the record, as the order of the two steps
    // in a case demands.
    load_settings();
  }
  // Copied after any loading, so the comparisons at the end show what generate_script() itself did
  // to the record.
  const SettingsRecord before = Settings;
  ASSERT_TRUE(generate_script());
  const fs::path golden =
      fs::path(VSM_SOURCE_DIR) / "tests/golden" / (std::string(GetParam().name) + ".lsc");
  // Stops here with the path when a golden file is missing, before its contents are compared.
  ASSERT_TRUE(fs::exists(golden)) << golden;
  EXPECT_EQ(test::read_file(script()), test::read_file(golden));
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(Settings.script_name, before.script_name);
  EXPECT_EQ(Settings.nifty_id, before.nifty_id);
}

// The generator gives readable names, such as
// Cases/GoldenScriptTest.WritesTheTemplateByteForByte/mn150, in place of a running number.
INSTANTIATE_TEST_SUITE_P(Cases, GoldenScriptTest, ::testing::ValuesIn(kGoldenCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptTest, AnMn150BeyondADoubleLeavesTheNewspaperAsItWas) {
  // Stored as an infinity it would be written back as 0 but jump to the other newspaper now.
  test::write_file(ini(), "MN150 = 1e309\r\nNEWSDATA01 = 1\r\n");
  load_settings();
  ASSERT_TRUE(generate_script());
  const std::string text = test::read_file(script());
  // Both checks are needed: this one shows that a jump was written, the next that the other
  // newspaper's name appears nowhere.
  EXPECT_NE(text.find("send \"GO MZN\\r\""), std::string::npos);
  EXPECT_EQ(text.find("MN150"), std::string::npos);
}

TEST_F(ScriptTest, MissingNiftermIsRefusedBeforeAnythingIsWritten) {
  fs::remove(nifterm / "nifterm.exe");
  // A marker: if the refusal came after the file was opened for writing, "old" would be gone.
  test::write_file(script(), "old");
  ScriptRefusal why = ScriptRefusal::none;
  EXPECT_FALSE(generate_script(&why));
  EXPECT_EQ(why, ScriptRefusal::nifterm_missing);
  ASSERT_EQ(messages.size(), 1u);
  // Messages are held in CP932, so the expected UTF-8 literal goes through sj() before the
  // comparison.
  EXPECT_EQ(messages[0], test::sj(u8"Nifterm の位置を正しく設定して下さい"));
  EXPECT_EQ(test::read_file(script()), "old");
}

TEST_F(ScriptTest, AControlCharacterInASentValueIsRefusedBeforeAnythingIsWritten) {
  struct Case {
    std::string SettingsRecord::*field;
    const char8_t* label;
  } const cases[] = {{&SettingsRecord::nifty_id, u8"Nifty のID"},
                     {&SettingsRecord::nifty_password, u8"Nifty のﾊﾟｽﾜｰﾄﾞ"}};
  test::write_file(script(), "old");
  for (const Case& c : cases) {
    // A control character in the middle, at the end and at the start, so a check of one position
    // alone would not pass.
    for (const char* value : {"ab\ncd", "pw\r", "\x1b[0m"}) {
      messages.clear();
      const std::string kept = std::exchange(Settings.*c.field, value);
      EXPECT_FALSE(generate_script()) << value;
      // Put back before the assertions, since a failing ASSERT leaves the test at once; it also
      // keeps one bad field at a time.
      Settings.*c.field = kept;
      ASSERT_EQ(messages.size(), 1u);
      // rfind with position 0 matches at the start alone, so this is a prefix test: the message
      // must open with the label of the offending field.
      EXPECT_EQ(messages[0].rfind(test::sj(u8"「") + test::sj(c.label) + test::sj(u8"」に"), 0),
                0u);
      EXPECT_EQ(test::read_file(script()), "old");
    }
  }
  // nifterm.exe and the old script: six refusals have left no temporary behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(nifterm), fs::directory_iterator()), 2);
}

TEST_F(ScriptTest, NiftermIsFoundInAnyLetterCase) {
  // Without this the lower-case file would still be found on a case-sensitive file system and the
  // test would prove nothing.
  fs::remove(nifterm / "nifterm.exe");
  test::write_file(nifterm / "NIFTERM.EXE", "");
  EXPECT_TRUE(generate_script());
  EXPECT_TRUE(fs::exists(script()));
}

TEST_F(ScriptTest, ADirectoryNamedLikeNiftermDoesNotCount) {
  fs::remove(nifterm / "nifterm.exe");
  // The name matches exactly, so a lookup that asks merely whether the path exists would accept
  // it.
  fs::create_directory(nifterm / "nifterm.exe");
  ScriptRefusal why = ScriptRefusal::none;
  EXPECT_FALSE(generate_script(&why));
  EXPECT_EQ(why, ScriptRefusal::nifterm_missing);
}

TEST_F(ScriptTest, RunningTwiceReplacesTheFileWhole) {
  // Far longer than the script that follows; writing over it without cutting it off would leave a
  // tail of x.
  test::write_file(script(), std::string(100000, 'x'));
  select(Settings, {1});
  ASSERT_TRUE(generate_script());
  const std::string first = test::read_file(script());
  // Drops conference 1, which makes the second script shorter than the first and so tests
  // replacement by a smaller file once more.
  Settings.news_selected.fill(0);
  ASSERT_TRUE(generate_script());
  const std::string second = test::read_file(script());
  EXPECT_LT(second.size(), first.size());
  EXPECT_EQ(second.find('x'), std::string::npos);
  EXPECT_EQ(second.substr(second.size() - 2), "\r\n");
}

TEST_F(ScriptTest, ScriptIsOwnerOnlyAndNoTemporaryStays) {
  ASSERT_TRUE(generate_script());
  if (!test::kWindows) {  // Windows keeps owner-only access in an access list, not mode bits
    // The mask drops bits such as set-user-ID and compares the nine access bits, which must come
    // to 0600.
    EXPECT_EQ(fs::status(script()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
  }
  for (const auto& e : fs::directory_iterator(nifterm)) {
    EXPECT_TRUE(e.path().filename() == "nifterm.exe" || e.path() == script()) << e.path();
  }
}

TEST_F(ScriptTest, LargestCountEndsTheGroupLoopCleanly) {
  // The largest signed 16-bit value, 2^15 - 1: a 16-bit loop counter could not step past it to end
  // the loop.
  Settings.read_count = 32767;
  select(Settings, {1});
  ASSERT_TRUE(generate_script());
  const std::string text = test::read_file(script());
  std::size_t groups = 0;
  // Resuming at at + 1 steps off the match just counted, so no occurrence is counted twice.
  for (auto at = text.find("send \"RR\\r\""); at != std::string::npos;
       at = text.find("send \"RR\\r\"", at + 1)) {
    ++groups;
  }
  EXPECT_EQ(groups, 32767u);
  EXPECT_NE(text.find("send \"RC ALL\\r\""), std::string::npos);
}

TEST_F(ScriptTest, ASymlinkAtTheScriptNameIsWrittenThroughAndStaysALink) {
  if (test::kWindows) GTEST_SKIP() << "symbolic links need privileges on Windows";
  const fs::path target = home.path() / "scripts" / "victim.lsc";
  fs::create_directory(target.parent_path());
  test::write_file(target, "old");
  // A relative link is resolved from the folder that holds it, here nifterm, hence the step up to
  // reach scripts. The test later expects this very text, so the link may not be rewritten as an
  // absolute path.
  fs::create_symlink("../scripts/victim.lsc", script());
  ASSERT_TRUE(generate_script());
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(fs::is_symlink(script()));
  EXPECT_EQ(fs::read_symlink(script()), "../scripts/victim.lsc");
  // The temporary was made and renamed in the target's folder, and none is left anywhere.
  EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()),
            1);
  // nifterm.exe and the link. The count must come before the run below, which adds plain.lsc as a
  // third entry.
  EXPECT_EQ(std::distance(fs::directory_iterator(nifterm), fs::directory_iterator()), 2);
  // A run under an ordinary name serves as the reference: equal bytes show that the link's target
  // received the complete script.
  Settings.script_name = "plain";
  ASSERT_TRUE(generate_script());
  EXPECT_EQ(test::read_file(target), test::read_file(nifterm / "plain.lsc"));
}

TEST_F(ScriptTest, AFailedWriteIsToldAndKeepsTheOldFile) {
  // A directory in the way of the rename: the write itself succeeds, the replacement fails.
  fs::create_directory(script());
  // A directory with something in it cannot be replaced by renaming a file over it, and the file
  // later shows that nothing was cleared away to make room.
  test::write_file(script() / "inside", "old");
  ScriptRefusal why = ScriptRefusal::none;
  EXPECT_FALSE(generate_script(&why));
  EXPECT_EQ(why, ScriptRefusal::not_written);
  ASSERT_EQ(messages.size(), 1u);
  // Plain joining works because nifterm_dir ends in a separator here.
  const std::string path = Settings.nifterm_dir + "osterlin.lsc";
  const std::string expected =
      test::sj(u8"スクリプト「") + path + test::sj(u8"」を書き込めませんでした。");
  EXPECT_EQ(messages[0].rfind(expected, 0), 0u)
      << platform::cp932_to_utf8(messages[0]).value_or("?");
  EXPECT_EQ(test::read_file(script() / "inside"), "old");
  // nifterm.exe and the directory: the temporary is gone although its rename failed.
  EXPECT_EQ(std::distance(fs::directory_iterator(nifterm), fs::directory_iterator()), 2);
}

TEST_F(ScriptTest, UnusableScriptNamesAreRefusedWithoutTouchingAnything) {
  // Each refusal gives the reason that fits the name.
  const char8_t* const empty = u8"スクリプト名を入力して下さい。";
  const char8_t* const reserved = u8"は使えません";
  const char8_t* const control = u8"制御文字が含まれています";
  const char8_t* const device = u8"装置名";
  // Device names count in any letter case and up to the first dot, with a space before the dot
  // ignored: "nul .y" is refused as NUL.
  const struct {
    const char* name;
    const char8_t* reason;
  } cases[] = {
      {"", empty},        {"a/b", reserved},      {"a\\b", reserved},      {"a:b", reserved},
      {"a*b", reserved},  {"a?b", reserved},      {"a\"b", reserved},      {"a<b", reserved},
      {"a>b", reserved},  {"a|b", reserved},      {"..\\x", reserved},     {"a\tb", control},
      {"\x7f", control},  {"a\x7f", control},     {"\x1b", control},       {"CON", device},
      {"con", device},    {"Prn", device},        {"aux", device},         {"NUL", device},
      {"COM1", device},   {"com9", device},       {"LPT1", device},        {"lpt9", device},
      {"CON.x", device},  {"nul .y", device},     {"CONIN$", device},      {"conout$", device},
      {"Conin$", device}, {"conin$.txt", device}, {"CONOUT$.lsc", device}, {"conout$ .x", device},
  };
  for (const auto& c : cases) {
    // PrintToString escapes control characters, so a name such as "\x1b" is readable in a failure.
    SCOPED_TRACE(testing::PrintToString(std::string(c.name)));
    messages.clear();
    Settings.script_name = c.name;
    ScriptRefusal why = ScriptRefusal::none;
    EXPECT_FALSE(generate_script(&why));
    EXPECT_EQ(why, ScriptRefusal::unusable_value);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(test::sj(c.reason)), std::string::npos)
        << platform::cp932_to_utf8_shown(messages[0]);
  }
  // nifterm.exe is alone in its folder, and that folder alone in home: no refused name, "..\\x"
  // and "a/b" included, has produced a file in either.
  EXPECT_EQ(std::distance(fs::directory_iterator(nifterm), fs::directory_iterator()), 1);
  EXPECT_EQ(std::distance(fs::directory_iterator(home.path()), fs::directory_iterator()), 1);
}

// The character takes two bytes in CP932 and three in UTF-8, so kanji(84) with ".lsc" is 84 * 2 +
// 4 = 172 bytes in one and 84 * 3 + 4 = 256 in the other.
std::string kanji(int count) {
  std::string name;
  for (int i = 0; i < count; ++i) name += test::sj(u8"表");
  return name;
}

TEST_F(ScriptTest, ANameLongerThanTheSystemTakesIsRefusedBeforeAnythingIsWritten) {
  // The limit is 255 bytes of the UTF-8 name on Linux, 255 UTF-16 units on Windows.
  const std::string longest(255 - 4, 'a');
  Settings.script_name = longest;
  ASSERT_TRUE(generate_script()) << (messages.empty() ? "" : messages[0]);
  EXPECT_TRUE(fs::exists(nifterm / (longest + ".lsc")));
  const struct {
    std::string name;
    bool too_long;  // on every system; otherwise only where names are UTF-8 underneath
  } cases[] = {
      {std::string(256 - 4, 'a'), true},
      {std::string(300, 'b'), true},
      // 84 and 125 characters: 172 and 254 bytes in CP932, but 256 and 379 bytes in UTF-8
      // (Linux, and Windows under Wine, whose names end on a Unix file system).
      {kanji(84), !test::kWindows},
      {kanji(85), !test::kWindows},
      {kanji(125), !test::kWindows},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.size());
    messages.clear();
    Settings.script_name = c.name;
    // Counted afresh for each name, because a script made in an earlier round stays in the folder.
    const auto before = std::distance(fs::directory_iterator(nifterm), fs::directory_iterator());
    std::vector<platform::fault::Call> calls;
    platform::fault::record(&calls);
    const bool made = generate_script();
    // Comes straight after the run, before an ASSERT can leave the block and destroy calls, whose
    // address the recorder was given.
    platform::fault::clear();
    if (c.too_long) {
      EXPECT_FALSE(made);
      // Refused before anything was written, not found out at the rename.
      EXPECT_EQ(std::count(calls.begin(), calls.end(), platform::fault::Call::create), 0);
    }
    // Where too_long is false either outcome passes: a script made without a message, or a refusal
    // that gives the reason checked below.
    if (made) {
      EXPECT_TRUE(messages.empty());
      continue;
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(test::reason_words(&platform::ErrorCodes::name_too_long)),
              std::string::npos)
        << platform::cp932_to_utf8_shown(messages[0]);
    EXPECT_EQ(std::distance(fs::directory_iterator(nifterm), fs::directory_iterator()), before);
  }
}

TEST_F(ScriptTest, AFolderWithoutItsFinalSeparatorGetsTheScriptInsideIt) {
  const std::string typed = home.dir() + "nifterm";  // as hand-edited into the settings file
  Settings.nifterm_dir = typed;
  // The file that "nifterm" + "osterlin.lsc" would name if the two were joined without a
  // separator; it must keep its contents.
  test::write_file(home.path() / "niftermosterlin.lsc", "a file beside the folder");
  ASSERT_TRUE(generate_script());
  // The script's opening bytes, two slashes and one double-byte character, show that it replaced
  // whatever was at the right path.
  EXPECT_EQ(test::read_file(script()).substr(0, 4), "//\x81\xA1");
  EXPECT_EQ(test::read_file(home.path() / "niftermosterlin.lsc"), "a file beside the folder");
  // The separator is supplied for the path alone; the setting keeps the spelling the user gave it.
  EXPECT_EQ(Settings.nifterm_dir, typed);
  // The test for nifterm.exe looks in the same folder.
  fs::remove(nifterm / "nifterm.exe");
  // A decoy: joining without a separator would find this file and wrongly accept the folder.
  test::write_file(home.path() / "niftermnifterm.exe", "");
  EXPECT_FALSE(generate_script());
  // The list was not cleared in between, so a count of one also shows that the first run said
  // nothing.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], test::sj(u8"Nifterm の位置を正しく設定して下さい"));
}

TEST_F(ScriptTest, UsualNamesAreAccepted) {
  // Near misses of the refused names: COM10 and LPT0 fall outside the digits 1 to 9, CONIN lacks
  // the dollar sign and CONIN$$ has one too many.
  for (const std::string& name : std::initializer_list<std::string>{
           "osterlin", "a b", " lead", "COM10", "CONSOLE", "LPT0", "CONIN", "CONIN$$", "CONOUT",
           "x.y", test::sj(u8"ソ表"), test::sj(u8"ｽｸﾘﾌﾟﾄ")}) {
    EXPECT_EQ(script_name_problem(name), "") << platform::cp932_to_utf8(name).value_or("?");
  }
  Settings.script_name = test::sj(u8"ソ表");  // second bytes 0x5C, which are no separators
  ASSERT_TRUE(generate_script());
  // Looked up by its Unicode name, so the CP932 setting must have been converted, not passed on as
  // raw bytes.
  EXPECT_TRUE(fs::exists(nifterm / u8"ソ表.lsc"));
}

TEST_F(ScriptTest, EmptyNiftermDirMeansTheCurrentDirectory) {
  const fs::path cwd = fs::current_path();
  fs::current_path(nifterm);
  Settings.nifterm_dir.clear();
  const bool made = generate_script();
  // The current directory belongs to the whole process, so it is restored before anything is
  // checked and later tests do not inherit it.
  fs::current_path(cwd);
  EXPECT_TRUE(made);
  EXPECT_TRUE(fs::exists(script()));
}

}  // namespace
