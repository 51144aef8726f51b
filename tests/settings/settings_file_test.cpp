#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/fault.h"
#include "settings/settings.h"
#include "settings/text.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// The file written on a first start, byte for byte. The whole-number keys leave a place for the
// sign, so 0 follows two blanks while -32768 follows one; MN150 is written without that place.
const std::string kDefaultFile =
    "MN150 = 0\r\n"
    "ZAURUS = \r\n"
    "NIFTERM = \r\n"
    "NEWSDATA01 =  0\r\nNEWSDATA02 =  0\r\nNEWSDATA03 =  0\r\nNEWSDATA04 =  0\r\n"
    "NEWSDATA05 =  0\r\nNEWSDATA06 =  0\r\nNEWSDATA07 =  0\r\nNEWSDATA08 =  0\r\n"
    "NEWSDATA09 =  0\r\nNEWSDATA10 =  0\r\nNEWSDATA11 =  0\r\nNEWSDATA12 =  0\r\n"
    "NEWSDATA13 =  0\r\nNEWSDATA14 =  0\r\nNEWSDATA15 =  0\r\nNEWSDATA16 =  0\r\n"
    "NEWSDATA17 =  0\r\nNEWSDATA18 =  0\r\n"
    "MAINICHI = \r\n"
    "SCRIPTTYPE =  0\r\n"
    "MIDOKU =  1\r\n"
    "MIDOKUNUM =  1\r\n"
    "MIDOKURC =  1\r\n"
    "SCRIPTNAME = osterlin\r\n";

// load() does not reset the record first, so fields without a line in the text keep their earlier
// values; a test that needs the defaults assigns a fresh SettingsRecord before it.
class SettingsFileTest : public ::testing::Test, public test::CoreFixture {
 protected:
  fs::path ini() const { return home.path() / "TALVENKO.INI"; }
  // Loads `text` as the settings file over the current record.
  void load(const std::string& text) {
    test::write_file(ini(), text);
    load_settings();
  }
};

TEST_F(SettingsFileTest, FirstStartWritesTheDefaultsAndKeepsThem) {
  load_settings();
  EXPECT_EQ(test::read_file(ini()), kDefaultFile);
  EXPECT_EQ(Settings, SettingsRecord{});
  EXPECT_TRUE(messages.empty());
  if (!test::kWindows) {  // Windows keeps owner-only access in an access list, not mode bits
    EXPECT_EQ(fs::status(ini()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
  }
}

TEST_F(SettingsFileTest, EveryFieldSurvivesSaveAndLoad) {
  Settings.use_mn150 = 1;
  Settings.nifterm_dir = test::sj(u8"C:\\ソフト\\表計算\\");
  // Gives the slots 1, 2, 0, 1, 2, 0 and so on, so that a key stored one place off would change
  // the result.
  for (int i = 1; i <= 18; ++i) Settings.news_selected[static_cast<std::size_t>(i)] = i % 3;
  Settings.script_type = 1;
  Settings.read_mode = 0;
  Settings.read_count = -32768;
  Settings.reset_unread = 0;
  Settings.nifty_id = "  ABC12345 ";
  Settings.nifty_password = test::sj(u8" p= ass　word ");
  Settings.script_name = test::sj(u8"ｽｸﾘﾌﾟﾄ");
  save_settings();
  EXPECT_EQ(Settings.nifty_id, "ABC12345");  // the save trims the two secrets in place
  EXPECT_EQ(Settings.nifty_password, test::sj(u8"p= ass　word"));
  // Copied after the save, not before, because the save has trimmed the ID and password; an
  // earlier copy would still hold the blanks and could not match.
  const SettingsRecord saved = Settings;
  Settings = SettingsRecord{};
  load_settings();
  EXPECT_EQ(Settings, saved);
  const std::string file = test::read_file(ini());
  EXPECT_EQ(file.find("ABC12345"), std::string::npos);
  EXPECT_EQ(file.find("ass"), std::string::npos);
  EXPECT_NE(file.find("MIDOKUNUM = -32768\r\n"), std::string::npos);
  EXPECT_NE(file.find("MIDOKURC =  0\r\n"), std::string::npos);
}

// The unknown key, the empty key and the line without a separator are passed over without a
// message. A key in lower case still counts, as midokunum = 12 shows, and blanks around keys and
// values are dropped.
TEST_F(SettingsFileTest, ReaderToleratesBlanksOrderAndRepeats) {
  load(
      "   MN150=1\r\n"
      "SCRIPTTYPE =  7\r\n"
      "  SCRIPTTYPE   =   3  \r\n"  // a later line wins
      "NIFTERM =  C:\\A=B\\  \r\n"  // only the first "=" separates
      "SCRIPTNAME = ab \r\n"
      "= 5\r\n"
      "UNKNOWN = 9\r\n"
      "no separator here\r\n"
      "\r\n"
      "midokunum = 12\r\n");
  EXPECT_EQ(Settings.use_mn150, 1);
  EXPECT_EQ(Settings.script_type, 3);
  EXPECT_EQ(Settings.nifterm_dir, "C:\\A=B\\");
  EXPECT_EQ(Settings.script_name, "ab");
  EXPECT_EQ(Settings.read_count, 12);
  EXPECT_EQ(Settings.read_mode, 1);  // missing keys keep what was there
  EXPECT_EQ(Settings.reset_unread, 1);
  EXPECT_TRUE(messages.empty());
}

TEST_F(SettingsFileTest, Mn150ReadsWithAnyBlanks) {
  for (const char* line : {"MN150=1", "MN150 = 1", "MN150 =  1", "  MN150   =    1  "}) {
    Settings.use_mn150 = 0;
    load(std::string(line) + "\r\n");
    EXPECT_EQ(Settings.use_mn150, 1) << line;
  }
}

TEST_F(SettingsFileTest, Mn150TakesWhatADoubleHoldsAndKeepsItsValueBeyond) {
  // No case yields 7 by being read, so finding 7 afterwards proves that the field was left alone:
  // 1e-400 underflows to 0 and is stored, while 1e309 overflows and is not.
  constexpr double kBefore = 7;
  const struct {
    const char* value;
    double expected;
  } cases[] = {
      {"0.5", 0.5},         {"1e308", 1e308},    {"-2", -2},
      {"abc", 0},           {"1e-400", 0},        // too small is zero, as the digits say
      {"1e309", kBefore},   {"-1e309", kBefore},  // beyond a double: as a missing key
      {"1e99999", kBefore},
  };
  for (const auto& c : cases) {
    Settings.use_mn150 = kBefore;
    load(std::string("MN150 = ") + c.value + "\r\n");
    EXPECT_EQ(Settings.use_mn150, c.expected) << c.value;
  }
}

// Only keys 09 and 18 count here. One digit, three digits, a letter, 00 and 19 are all ignored,
// and comparing the whole array shows that no ignored key reached another slot.
TEST_F(SettingsFileTest, NewsKeysNeedExactlyTwoDigitsFrom01To18) {
  load(
      "NEWSDATA1 = 1\r\nNEWSDATA00 = 1\r\nNEWSDATA19 = 1\r\nNEWSDATA001 = 1\r\n"
      "NEWSDATA0A = 1\r\nNEWSDATA09 = 1\r\nNEWSDATA18 = 2\r\n");
  std::array<std::int16_t, 19> expected{};
  expected[9] = 1;
  expected[18] = 2;
  EXPECT_EQ(Settings.news_selected, expected);
}

// The value is rounded first and checked against the 16-bit range afterwards. So 32767.5 goes to
// the even 32768, which is too large, and the field keeps 5, while -32768.5 goes to -32768 and is
// stored. Text without a number counts as 0, not as out of range.
TEST_F(SettingsFileTest, NumbersRoundHalfToEvenAndOutOfRangeKeepsTheField) {
  struct Case {
    const char* value;
    std::int16_t expected;
  } const cases[] = {
      {"2.5", 2},          {"3.5", 4},       {"abc", 0},         {"", 0},
      {"  -7", -7},        {"32767", 32767}, {"-32768", -32768}, {"32767.5", 5},
      {"32768", 5},        {"-32769", 5},    {"1e9", 5},         {"99999999999999999999999", 5},
      {"-32768.5", -32768}};
  for (const Case& c : cases) {
    Settings.read_count = 5;
    load(std::string("MIDOKUNUM =") + c.value + "\r\n");
    EXPECT_EQ(Settings.read_count, c.expected) << '"' << c.value << '"';
  }
}

TEST_F(SettingsFileTest, LineEndsOfEveryKindAreAccepted) {
  // The four lines end in a line feed, a carriage return, both, and nothing at all; each must
  // still give its own value.
  load("SCRIPTTYPE = 1\nMIDOKU = 0\rMIDOKUNUM = 9\r\nSCRIPTNAME = last");
  EXPECT_EQ(Settings.script_type, 1);
  EXPECT_EQ(Settings.read_mode, 0);
  EXPECT_EQ(Settings.read_count, 9);
  EXPECT_EQ(Settings.script_name, "last");
}

std::string u8s(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// How editors save a file.
struct EditorForm {
  const char* name;
  enum Kind { utf8_marked, utf8_unmarked, utf16le, utf16be } kind;
};

void PrintTo(const EditorForm& f, std::ostream* os) { *os << f.name; }

// The text in the form, with its mark where the form has one.
std::string in_form(EditorForm::Kind kind, std::string_view utf8) {
  switch (kind) {
    case EditorForm::utf8_marked:
      return "\xEF\xBB\xBF" + std::string(utf8);
    case EditorForm::utf8_unmarked:
      return std::string(utf8);
    case EditorForm::utf16le:
    case EditorForm::utf16be:
      break;
  }
  return test::utf16_bytes(u'\uFEFF' + test::utf16(utf8), kind == EditorForm::utf16le);
}

class EditorFormTest : public SettingsFileTest, public ::testing::WithParamInterface<EditorForm> {};

// The text of a settings file as a user types it in an editor, in UTF-8.
std::string typed_file() {
  // A named variable is needed, since text_codec takes its text by reference and trims it. The ID
  // is encoded from its CP932 bytes and the result is then turned into UTF-8, as an editor would
  // convert the whole file.
  std::string id = test::sj(u8"ＩＤ名");
  std::string file = "MN150 = 1\r\n";
  file += u8s(u8"NIFTERM = C:\\ニフティ\\ソフト表\\\r\n");
  file += u8s(u8"SCRIPTNAME = 日報〜1\r\n");  // the JIS form of ～, as a Japanese Mac writes it
  file += "MIDOKUNUM = 7\r\n";
  file += "NEWSDATA03 = 1\r\n";
  file += "MAINICHI = " + platform::cp932_to_utf8(text_codec(id, 0)).value() + "\r\n";
  return file;
}

TEST_P(EditorFormTest, IsReadAsTypedAndSavedBackInCp932) {
  Settings.nifty_password = "kept";
  load(in_form(GetParam().kind, typed_file()));
  EXPECT_EQ(Settings.use_mn150, 1);
  EXPECT_EQ(Settings.nifterm_dir, test::sj(u8"C:\\ニフティ\\ソフト表\\"));
  EXPECT_EQ(Settings.script_name, test::sj(u8"日報～1"));
  EXPECT_EQ(Settings.read_count, 7);
  EXPECT_EQ(Settings.news_selected[3], 1);
  EXPECT_EQ(Settings.nifty_id, test::sj(u8"ＩＤ名"));
  EXPECT_EQ(Settings.nifty_password, "kept");
  EXPECT_TRUE(messages.empty()) << platform::cp932_to_utf8_shown(messages.front());
  EXPECT_TRUE(settings_lines_not_taken().empty());
  save_settings();
  const std::string saved = test::read_file(ini());
  EXPECT_EQ(saved.substr(0, 11), "MN150 = 1\r\n");
  EXPECT_NE(saved.find("NIFTERM = " + test::sj(u8"C:\\ニフティ\\ソフト表\\") + "\r\n"),
            std::string::npos);
  EXPECT_NE(saved.find("SCRIPTNAME = " + test::sj(u8"日報～1") + "\r\n"), std::string::npos);
}

// A value CP932 cannot hold is not replaced by the stand-in its field shows: the line stays in
// the file as the editor wrote it, in the editor's form, until the user gives the field a value.
TEST_P(EditorFormTest, KeepsTheLinesItCannotTakeUntilTheirFieldsAreGivenValues) {
  const bool wide =
      GetParam().kind == EditorForm::utf16le || GetParam().kind == EditorForm::utf16be;
  std::string file = in_form(GetParam().kind, typed_file() + u8s(u8"ZAURUS = \u00e9t\u00e9\r\n"));
  std::string broken_value = "<FF>1";
  if (GetParam().kind == EditorForm::utf8_marked) {
    file +=
        "SCRIPTTYPE = \xFF"
        "1\r\n";  // a line that is no UTF-8 at all
  } else if (wide) {
    std::u16string units = u"SCRIPTTYPE = ";
    units += GetParam().kind == EditorForm::utf16le ? u'\xD800' : u'\xDC00';  // half a pair
    units += u"1\r\n";
    file += test::utf16_bytes(units, GetParam().kind == EditorForm::utf16le);
    broken_value = GetParam().kind == EditorForm::utf16le ? "<U+D800>1" : "<U+DC00>1";
  } else {
    broken_value.clear();  // a broken line would make an unmarked file no UTF-8 at all
  }
  Settings.nifty_password = "kept";
  load(file);
  EXPECT_EQ(Settings.nifty_password, "kept");
  EXPECT_EQ(Settings.script_type, 0);
  EXPECT_EQ(Settings.read_count, 7);
  std::vector<SettingsLineNotTaken> expected = {{"ZAURUS", "<U+00E9>t<U+00E9>"}};
  if (!broken_value.empty()) expected.push_back({"SCRIPTTYPE", broken_value});
  auto not_taken = [] {
    std::vector<std::pair<std::string, std::string>> lines;
    for (const auto& l : settings_lines_not_taken()) lines.emplace_back(l.key, l.value);
    return lines;
  };
  std::vector<std::pair<std::string, std::string>> expected_pairs;
  for (const auto& l : expected) expected_pairs.emplace_back(l.key, l.value);
  EXPECT_EQ(not_taken(), expected_pairs);
  EXPECT_TRUE(messages.empty());  // the window tells, once it shows the stand-ins

  // Saved, and read again over other values: the same lines stay, and are told again.
  save_settings();
  const std::string saved = test::read_file(ini());
  const std::string mark =
      wide ? (GetParam().kind == EditorForm::utf16le ? "\xFF\xFE" : "\xFE\xFF") : "\xEF\xBB\xBF";
  EXPECT_EQ(saved.rfind(mark, 0), 0u);
  const std::string kept_line =
      wide ? test::utf16_bytes(test::utf16(u8s(u8"ZAURUS = \u00e9t\u00e9\r\n")),
                               GetParam().kind == EditorForm::utf16le)
           : u8s(u8"ZAURUS = \u00e9t\u00e9\r\n");
  EXPECT_NE(saved.find(kept_line), std::string::npos);
  const SettingsRecord once = Settings;
  Settings.nifty_password = "other";
  Settings.script_type = 5;
  load_settings();
  EXPECT_EQ(Settings.nifty_password, "other");
  EXPECT_EQ(Settings.nifterm_dir, once.nifterm_dir);
  EXPECT_EQ(Settings.script_name, once.script_name);
  EXPECT_EQ(Settings.nifty_id, once.nifty_id);
  EXPECT_EQ(not_taken(), expected_pairs);
  save_settings();
  EXPECT_EQ(test::read_file(ini()), saved);

  // Once the user gives the fields values, they are written, in the program's own form, and the
  // lines they replaced do not come back.
  Settings.nifty_password = "new";
  Settings.script_type = 1;
  save_settings();
  const std::string replaced = test::read_file(ini());
  EXPECT_EQ(replaced.substr(0, 11), "MN150 = 1\r\n");
  std::string password = "new";
  EXPECT_NE(replaced.find("ZAURUS = " + text_codec(password, 0) + "\r\n"), std::string::npos);
  EXPECT_NE(replaced.find("SCRIPTTYPE =  1\r\n"), std::string::npos);
  Settings.nifty_password = "kept";
  Settings.script_type = 0;
  save_settings();
  EXPECT_EQ(test::read_file(ini()).find(kept_line), std::string::npos);
  EXPECT_TRUE(messages.empty());
}

// A file whose every key line holds what CP932 cannot is still the program's: it is not refused
// as another program's, its line is listed for the window to tell, and the save keeps it.
TEST_P(EditorFormTest, AFileWhoseEveryKeyLineCp932CannotHoldIsStillOurs) {
  // Unmarked, é alone would be CP932 (C3 A9 is ﾃｩ); the kana after it is no CP932 there.
  load(in_form(GetParam().kind, u8s(u8"ZAURUS = \u00e9t\u00e9\u3042\r\n")));
  EXPECT_TRUE(messages.empty()) << platform::cp932_to_utf8_shown(messages.front());
  EXPECT_EQ(settings_lines_not_taken().size(), 1u);
  save_settings();
  EXPECT_TRUE(messages.empty()) << platform::cp932_to_utf8_shown(messages.back());
  Settings.script_name = "other";
  load_settings();
  EXPECT_EQ(Settings.script_name, "osterlin");
  EXPECT_EQ(settings_lines_not_taken().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Forms, EditorFormTest,
                         ::testing::Values(EditorForm{"Utf8WithMark", EditorForm::utf8_marked},
                                           EditorForm{"Utf8WithoutMark", EditorForm::utf8_unmarked},
                                           EditorForm{"Utf16LittleEndian", EditorForm::utf16le},
                                           EditorForm{"Utf16BigEndian", EditorForm::utf16be}),
                         [](const auto& info) { return std::string(info.param.name); });

// A settings file saved as UTF-8 by an editor is read as if typed: the JIS forms as CP932's
// characters, and a character CP932 cannot hold exactly leaves its field as it was.
TEST_F(SettingsFileTest, AFileInUtf8TakesTheJisFormsAsTypedButNotTheYenSign) {
  const std::filesystem::path ini = home.path() / "TALVENKO.INI";
  test::write_file(ini,
                   "\xEF\xBB\xBFSCRIPTNAME = a\xE3\x80\x9C"
                   "b\r\n");  // a〜b
  load_settings();
  EXPECT_EQ(Settings.script_name,
            "a\x81\x60"
            "b");
  Settings = SettingsRecord{};
  test::write_file(ini,
                   "\xEF\xBB\xBFSCRIPTNAME = a\xC2\xA5"
                   "b\r\n");  // a¥b
  load_settings();
  EXPECT_EQ(Settings.script_name, SettingsRecord{}.script_name);
}

// What CP932 cannot hold, and a folder that its CP932 text would name a look-alike of: the
// field keeps its value, the line is listed as the file holds it, and a save keeps it whole.
TEST_F(SettingsFileTest, ValuesCp932CannotHoldAreListedAndKeptAsTheFileHoldsThem) {
  struct Case {
    const char* name;
    std::string line;  // UTF-8
    std::string key;
    std::string shown;  // CP932
  } const cases[] = {
      {"a letter with an accent", u8s(u8"SCRIPTNAME = caf\u00e9"), "SCRIPTNAME", "caf<U+00E9>"},
      {"a character beyond 16 bits", u8s(u8"SCRIPTNAME = x\U0001F600 "), "SCRIPTNAME",
       "x<U+1F600>"},
      {"a folder in decomposed form, as a Mac gives it",
       u8s(u8"NIFTERM =  C:\\Cafe\u0301\\\u30c6\u3099\u30fc\u30bf\\"), "NIFTERM",
       test::sj(u8"C:\\Cafe") + "<U+0301>" + test::sj(u8"\\テ") + "<U+3099>" +
           test::sj(u8"ータ\\")},
      {"a folder with the JIS form of a wave dash", u8s(u8"NIFTERM = C:\\a\u301cb\\"), "NIFTERM",
       "C:\\a<U+301C>b\\"},
      {"an encoded ID", u8s(u8"MAINICHI = \u00c5"), "MAINICHI", "<U+00C5>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings = SettingsRecord{};
    // Marked, as Notepad saves it: unmarked, a file whose only such character is é would be
    // the program's own CP932 (C3 A9 is ﾃｩ).
    const std::string file =
        "\xEF\xBB\xBF" + u8s(u8"SCRIPTTYPE = 1\r\n") + c.line + u8s(u8"\r\nMN150 = 1\r\n");
    load(file);
    EXPECT_EQ(Settings.script_type, 1);
    EXPECT_EQ(Settings.use_mn150, 1);
    EXPECT_EQ(Settings.script_name, "osterlin");
    EXPECT_EQ(Settings.nifterm_dir, "");
    EXPECT_EQ(Settings.nifty_id, "");
    const auto lines = settings_lines_not_taken();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].key, c.key);
    EXPECT_EQ(lines[0].value, c.shown) << platform::cp932_to_utf8_shown(lines[0].value);
    save_settings();
    const std::string saved = test::read_file(ini());
    EXPECT_EQ(saved.rfind("\xEF\xBB\xBFMN150 = 1\r\n", 0), 0u);
    EXPECT_NE(saved.find("\r\n" + c.line + "\r\n"), std::string::npos);
    EXPECT_NE(saved.find("SCRIPTTYPE =  1\r\n"), std::string::npos);
    EXPECT_TRUE(messages.empty());
  }
  // A folder written with CP932's own character is taken: its CP932 text names it.
  Settings = SettingsRecord{};
  load("\xEF\xBB\xBF" + u8s(u8"NIFTERM = C:\\a\uff5eb\\\r\n"));
  EXPECT_EQ(Settings.nifterm_dir, test::sj(u8"C:\\a～b\\"));
  EXPECT_TRUE(settings_lines_not_taken().empty());
}

// Kept lines are written in the editor's form; a value typed since that the form cannot hold is
// not written in another, nor is the kept line dropped for it: the save is refused and told.
TEST_F(SettingsFileTest, AValueTheKeptFormCannotHoldRefusesTheSave) {
  const std::string file = "\xEF\xBB\xBF" + u8s(u8"SCRIPTNAME = caf\u00e9\r\n");
  load(file);
  ASSERT_EQ(settings_lines_not_taken().size(), 1u);
  // A byte that is no CP932 character, such as the codec makes of some two-byte characters.
  Settings.nifterm_dir = "C:\\\x85\x40\\";
  save_settings();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find(test::sj(u8"「Niftermの位置」の値はその文字コードで書けない")),
            std::string::npos)
      << platform::cp932_to_utf8_shown(messages[0]);
  EXPECT_EQ(test::read_file(ini()), file);
}

// DOS editors end a file with Ctrl-Z: it is no part of the last line's value.
TEST_F(SettingsFileTest, ACtrlZEndingTheFileIsItsEnd) {
  load("MIDOKUNUM = 7\r\nSCRIPTNAME = mine\x1A");
  EXPECT_EQ(Settings.script_name, "mine");
  EXPECT_EQ(Settings.read_count, 7);
  load("SCRIPTNAME = dos\r\n\x1A");
  EXPECT_EQ(Settings.script_name, "dos");
  save_settings();
  EXPECT_TRUE(messages.empty()) << platform::cp932_to_utf8_shown(messages.front());
  EXPECT_NE(test::read_file(ini()).find("SCRIPTNAME = dos\r\n"), std::string::npos);
  load(test::utf16_bytes(u"\uFEFFSCRIPTNAME = wide\x1A", true));
  EXPECT_EQ(Settings.script_name, "wide");
  // One within the text is a character of it, and refused as the control character it is.
  load(
      "SCRIPTNAME = a\x1A"
      "b\r\n");
  EXPECT_EQ(Settings.script_name,
            "a\x1A"
            "b");
}

// Some CP932 text is also valid UTF-8, so the bytes alone do not settle the encoding of a file
// without a mark. These files must be read as the CP932 that save_settings() writes, or names
// would change at the next start.
TEST_F(SettingsFileTest, TheProgramsOwnCp932FilesStayCp932) {
  std::string kana_id = test::sj(u8"ﾃｱ");  // C3 A1: valid UTF-8 (á) as well
  std::string kanji_id = test::sj(u8"ＩＤ名");
  const std::string kana_code = text_codec(kana_id, 0);
  const std::string kanji_code = text_codec(kanji_id, 0);
  struct Case {
    const char* name;
    std::string line;
    std::string SettingsRecord::*field;
    std::string expected;
  } const cases[] = {
      {"folder ending in 5C bytes", "NIFTERM = " + test::sj(u8"C:\\ソフト表\\"),
       &SettingsRecord::nifterm_dir, test::sj(u8"C:\\ソフト表\\")},
      {"half-width katakana", "SCRIPTNAME = " + test::sj(u8"ｽｸﾘﾌﾟﾄ"), &SettingsRecord::script_name,
       test::sj(u8"ｽｸﾘﾌﾟﾄ")},
      {"katakana that is also UTF-8", "SCRIPTNAME = " + test::sj(u8"ﾃｱ"),
       &SettingsRecord::script_name, test::sj(u8"ﾃｱ")},
      {"encoded katakana", "MAINICHI = " + kana_code, &SettingsRecord::nifty_id, test::sj(u8"ﾃｱ")},
      {"encoded kanji", "MAINICHI = " + kanji_code, &SettingsRecord::nifty_id,
       test::sj(u8"ＩＤ名")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings = SettingsRecord{};
    // The lines around the tested one are plain ASCII. Reading 4 from the line after it shows that
    // a last byte of 5C or a half-width character did not swallow the line end.
    load("MN150 = 1\r\n" + c.line + "\r\nMIDOKUNUM = 4\r\n");
    EXPECT_EQ(Settings.*c.field, c.expected) << platform::cp932_to_utf8_shown(Settings.*c.field);
    EXPECT_EQ(Settings.read_count, 4);
    EXPECT_TRUE(messages.empty());
  }
}

TEST_F(SettingsFileTest, AFileWithNothingOfOursIsKeptAndToldNeverReplaced) {
  const std::string ascii = "MIDOKUNUM = 7\r\nSCRIPTNAME = mine\r\n";
  struct Case {
    const char* name;
    std::string file;
  } const cases[] = {
      {"another program's file", "[Settings]\r\nWindowWidth=640\r\nRecent=C:\\a.txt\r\n"},
      {"UTF-16 without its mark", test::utf16_bytes(test::utf16(ascii), true)},
      {"UTF-32",
       [&] {
         // Each character becomes four bytes, low byte first. With its mark FF FE 00 00 the file
         // begins like little-endian UTF-16, so the first two bytes alone would mislead the
         // reader.
         std::string out;
         for (char c : ascii) out += std::string(1, c) + std::string(3, '\0');
         return "\xFF\xFE" + std::string(2, '\0') + out;
       }()},
      {"bytes of no text", std::string("\x00\x01\x02\xFF\x80\n\x00", 7)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    Settings = SettingsRecord{};
    load(c.file);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(
        messages[0].rfind(test::sj(u8"設定ファイル「") + ini_path + test::sj(u8"」には、"), 0), 0u)
        << platform::cp932_to_utf8_shown(messages[0]);
    EXPECT_EQ(Settings, SettingsRecord{});
    // The refusal is not a one-time notice: the load left one message, the first save makes it two
    // and the second three, and the file stays as it was.
    for (int press = 0; press < 2; ++press) {
      save_settings();
      ASSERT_EQ(messages.size(), 2u + static_cast<std::size_t>(press));
      EXPECT_NE(messages.back().find(test::sj(u8"上書きせずにそのまま残します")),
                std::string::npos);
    }
    EXPECT_EQ(test::read_file(ini()), c.file);
  }
  // A file with nothing in it loses nothing: it is read as empty, and saved over.
  for (const std::string& empty :
       {std::string(), std::string("\r\n  \r\n"), std::string("\xEF\xBB\xBF"),
        std::string("\xFF\xFE\r\0\n\0", 6)}) {
    // This is the same path whose saving was refused just before. Loading it again with empty
    // content lifts the refusal, and since the record still holds the defaults, the save writes
    // the default file.
    messages.clear();
    load(empty);
    save_settings();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(test::read_file(ini()), kDefaultFile);
  }
}

TEST_F(SettingsFileTest, AFileNamedInAnotherLetterCaseIsReadAndReplacedUnderItsName) {
  const fs::path lower = home.path() / "talvenko.ini";
  test::write_file(lower, "MIDOKUNUM = 7\r\n");
  // Set again once the file exists, so that the program can find the lower-case name; the save
  // must then reuse that name and not add a second file in the usual spelling.
  set_app_dir(home.dir());  // as at start-up
  load_settings();
  EXPECT_EQ(Settings.read_count, 7);
  Settings.read_count = 8;
  save_settings();
  EXPECT_TRUE(messages.empty());
  ASSERT_EQ(std::distance(fs::directory_iterator(home.path()), fs::directory_iterator()), 1);
  EXPECT_EQ(fs::directory_iterator(home.path())->path().filename(), "talvenko.ini");
  EXPECT_NE(test::read_file(lower).find("MIDOKUNUM =  8\r\n"), std::string::npos);
  if (test::kWindows) return;  // one folder cannot hold both names there
  // Where both are there, the exact name wins and the other is left alone.
  test::write_file(ini(), "MIDOKUNUM = 5\r\n");
  set_app_dir(home.dir());
  load_settings();
  EXPECT_EQ(Settings.read_count, 5);
  save_settings();
  EXPECT_NE(test::read_file(ini()).find("MIDOKUNUM =  5\r\n"), std::string::npos);
  EXPECT_NE(test::read_file(lower).find("MIDOKUNUM =  8\r\n"), std::string::npos);
}

TEST_F(SettingsFileTest, MalformedBytesNeitherCrashNorLeakIntoOtherFields) {
  std::string file = "SCRIPTNAME = a\x81\r\n";  // a lone lead byte before the line end
  file += std::string("MAINICHI = \x82", 12) + "\r\n";
  file += "NIFTERM = x\xFF\xFEy\r\n";
  file += "SCRIPTTYPE = " + std::string(10 * 1024 * 1024, '7') + "\r\n";
  file += "MIDOKU = \x80\xA0\xFD\xFE\xFF\r\n";
  file += std::string(1 << 20, '=') + "\r\n";
  load(file);
  EXPECT_EQ(Settings.script_name, "a\x81");
  EXPECT_EQ(Settings.nifterm_dir, "x\xFF\xFEy");
  EXPECT_EQ(Settings.script_type, 0);  // too large: kept
  EXPECT_EQ(Settings.read_mode, 0);    // no number: 0
  // And what was read is written back in a form that reads the same.
  save_settings();
  // Taken after the first save, which may trim the ID and password. From then on a load and a save
  // must change neither the record nor one byte of the file.
  const SettingsRecord once = Settings;
  const std::string written = test::read_file(ini());
  load_settings();
  save_settings();
  EXPECT_EQ(Settings, once);
  EXPECT_EQ(test::read_file(ini()), written);
  EXPECT_TRUE(messages.empty());
}

TEST_F(SettingsFileTest, AFileThatCannotBeWrittenIsToldOnceAndChangesNothing) {
  set_app_dir(home.dir() + "missing" + platform::kDirSeparator);
  Settings.nifty_id = "KEEP";
  save_settings();
  ASSERT_EQ(messages.size(), 1u);
  const std::string expected =
      test::sj(u8"設定ファイル「") + ini_path + test::sj(u8"」を保存できませんでした。");
  EXPECT_EQ(messages[0].rfind(expected, 0), 0u);
  EXPECT_EQ(Settings.nifty_id, "KEEP");
  messages.clear();
  load_settings();  // missing and not creatable: one message, the defaults stay
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(Settings, [] {
    SettingsRecord r;
    r.nifty_id = "KEEP";
    return r;
  }());
}

TEST_F(SettingsFileTest, AFileThatExistsButCannotBeReadIsNeverReplaced) {
  using platform::fault::Call;
  using E = platform::ErrorCodes;
  struct Case {
    const char* name;
    Call call;
    int E::*error;
  } const cases[] = {{"refused open", Call::open_read, &E::io},
                     {"failed read", Call::read, &E::io},
                     // Told as a right to read that is missing, not one to write.
                     {"no right to open", Call::open_read, &E::access_denied}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    set_app_dir((home.path() / c.name).string() + platform::kDirSeparator);
    fs::create_directory(home.path() / c.name);
    const fs::path file = home.path() / c.name / "TALVENKO.INI";
    test::write_file(file, "MIDOKUNUM = 7\r\nSCRIPTNAME = mine\r\n");
    platform::fault::inject({c.call, 1, platform::kErrors.*c.error});
    load_settings();
    platform::fault::clear();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind(test::sj(u8"設定ファイル「") + ini_path +
                                    test::sj(u8"」を読み込めませんでした。\n") +
                                    test::reason_words(c.error, platform::Access::read),
                                0),
              0u)
        << platform::cp932_to_utf8_shown(messages[0]);
    EXPECT_NE(messages[0].find(test::sj(u8"起動し直して")), std::string::npos);
    // Every later save of it is refused with what to do, and the file keeps the user's choices.
    for (int press = 0; press < 2; ++press) {
      save_settings();
      ASSERT_EQ(messages.size(), 2u + static_cast<std::size_t>(press));
      EXPECT_NE(messages.back().find(test::sj(u8"アクセス権を直してから")), std::string::npos);
      EXPECT_NE(messages.back().find(ini_path), std::string::npos);
    }
    EXPECT_EQ(test::read_file(file), "MIDOKUNUM = 7\r\nSCRIPTNAME = mine\r\n");
  }
  // Another settings file is still saved as usual.
  messages.clear();
  set_app_dir(home.dir());
  save_settings();
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(fs::exists(ini()));
}

TEST_F(SettingsFileTest, AFileTooLargeToReadIsKeptWithAdviceAboutItsContents) {
  test::write_file(ini(), "MIDOKUNUM = 7\r\n");
  // The error is injected, so the file can stay small. A file that is too large calls for
  // different advice from an unreadable one: look at its contents, not at its access rights.
  platform::fault::inject({platform::fault::Call::read, 1, platform::kErrors.too_large});
  load_settings();
  platform::fault::clear();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find(test::sj(u8"ファイルの中身を確かめるか")), std::string::npos)
      << platform::cp932_to_utf8_shown(messages[0]);
  EXPECT_EQ(messages[0].find(test::sj(u8"アクセス権")), std::string::npos);
  save_settings();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_NE(messages[1].find(test::sj(u8"中身を確かめるか")), std::string::npos);
  EXPECT_EQ(test::read_file(ini()), "MIDOKUNUM = 7\r\n");
}

// The file holds one setting per line, so a line break in a value could start a line of its own: a
// script name of pw, CR LF, MN150 = 1 would come back with MN150 switched on. All four text fields
// are tried with all six values, and the file must stay unchanged each time.
TEST_F(SettingsFileTest, AControlCharacterInATextIsRefusedAndNothingIsWritten) {
  struct Case {
    std::string SettingsRecord::*field;
    const char8_t* label;
  } const fields[] = {{&SettingsRecord::nifty_id, u8"Nifty のID"},
                      {&SettingsRecord::nifty_password, u8"Nifty のﾊﾟｽﾜｰﾄﾞ"},
                      {&SettingsRecord::nifterm_dir, u8"Niftermの位置"},
                      {&SettingsRecord::script_name, u8"スクリプト名"}};
  const std::string values[] = {
      "ab\ncd", "pw\r\nMN150 = 1", "\nMN150=1", std::string("a\0b", 3), "a\tb", "a\x7f"};
  test::write_file(ini(), kDefaultFile);
  for (const Case& c : fields) {
    for (const std::string& value : values) {
      messages.clear();
      Settings = SettingsRecord{};
      Settings.*c.field = value;
      save_settings();
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0].rfind(test::sj(u8"「") + test::sj(c.label) + test::sj(u8"」に"), 0), 0u)
          << platform::cp932_to_utf8_shown(messages[0]);
      EXPECT_EQ(test::read_file(ini()), kDefaultFile);
    }
  }
}

// The second argument picks the direction, 0 to encode and 1 to decode. The caller's string is
// trimmed in place and the result has the trimmed length, so ab with two blanks on each side gives
// two bytes.
TEST(TextCodec, TrimsTheCallersTextAndKeepsItsLength) {
  std::string text = "  ab  ";
  const std::string encoded = text_codec(text, 0);
  EXPECT_EQ(text, "ab");
  EXPECT_EQ(encoded.size(), 2u);
  EXPECT_NE(encoded, "ab");
  std::string back = encoded;
  EXPECT_EQ(text_codec(back, 1), "ab");
  std::string empty = "   ";
  EXPECT_EQ(text_codec(empty, 0), "");
}

// Every character CP932 defines, alone and between others, must come back exactly and must
// never encode to something the reader would trim or split on.
TEST(TextCodec, EveryCp932CharacterSurvivesAndStaysReadable) {
  std::vector<std::string> characters;
  for (int c = 0x20; c <= 0xFF; ++c) {
    const std::string s(1, static_cast<char>(c));
    if (c != 0x7F && platform::cp932_to_utf8(s)) characters.push_back(s);
  }
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      const std::string s{static_cast<char>(lead), static_cast<char>(trail)};
      if (platform::cp932_to_utf8(s)) characters.push_back(s);
    }
  }
  ASSERT_GT(characters.size(), 7000u);  // the table is really there
  for (const std::string& ch : characters) {
    // Alone, a character touches both ends, where a blank would be trimmed; between letters it
    // does not; doubled, it follows itself. Expected values go through Trim because a blank alone
    // becomes empty.
    for (const std::string& text : {ch, "a" + ch + "b", ch + ch}) {
      std::string input = text;
      std::string encoded = text_codec(input, 0);
      ASSERT_EQ(encoded.size(), Trim(text).size());
      // A line break in the encoded text would split the line in the file, and a blank at either
      // end would be cut off on reading; either way the value would be lost.
      ASSERT_EQ(encoded.find_first_of("\r\n"), std::string::npos);
      ASSERT_EQ(encoded, Trim(encoded));
      std::string round = encoded;
      // The cast to uint8_t keeps a byte such as 0x81 from being widened as a negative number
      // where char is signed.
      ASSERT_EQ(text_codec(round, 1), Trim(text)) << std::hex << int(uint8_t(ch[0]));
    }
  }
}

TEST(TextCodec, DecodingUndoesEncodingOnArbitraryBytes) {
  std::string bytes;
  // Makes three blocks of 256 bytes. As 37 is odd, each block holds every byte value once, and i /
  // 256 shifts the next block by one: i = 1 gives 37, i = 257 gives 38. So the bytes also meet
  // different positions.
  for (int i = 0; i < 256 * 3; ++i) bytes += static_cast<char>((i * 37 + i / 256) & 0xFF);
  bytes = Trim(bytes);
  std::string copy = bytes;
  std::string encoded = text_codec(copy, 0);
  EXPECT_EQ(text_codec(encoded, 1), bytes);
}

}  // namespace
