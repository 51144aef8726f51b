// The rules that both faces share, without a toolkit: where a window opens, what a path label
// shows, the size a control's font is drawn at, and which handler a click runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "test_support.h"
#include "window/font_fit.h"
#include "window/fonts.h"
#include "window/headless.h"
#include "window/logic.h"
#include "window/path_label.h"
#include "window/placement.h"
#include "window/tables.h"

namespace {

using ui::Point;
using ui::Rect;

// ---- where a window opens ----------------------------------------------------------------

TEST(Placement, TwipsBecomePixelsAtTheDpiRoundedToTheNearest) {
  // An inch is 1440 twips, so a pixel is 15 twips at 96 dpi and 10 at 144. The rows of 7 and 8
  // twips sit either side of half a pixel: 0.47 goes to 0, 0.53 to 1.
  struct Case {
    int twips, dpi, want;
  } cases[] = {
      {3810, 96, 254}, {3810, 144, 381}, {1830, 144, 183}, {7, 96, 0},
      {8, 96, 1},      {1440, 120, 120}, {0, 144, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ui::pixels_at(c.twips, c.dpi), c.want) << c.twips << " twips at " << c.dpi;
  }
}

// The axes are handled separately. A frame past the far edge moves back by just the excess: 400 +
// 500 ends at 900, so the left becomes 300. When the frame is larger than the area, the left or
// top edge wins and the far side is cut off.
TEST(Placement, AWindowIsKeptInsideTheAreaMovedNoMoreThanNeeded) {
  const Rect area{0, 0, 800, 600};
  const Rect below_a_bar{0, 40, 800, 560};
  struct Case {
    const char* what;
    Rect frame;
    Rect area;
    Point want;
  } cases[] = {
      {"fits where it is", {100, 50, 500, 400}, area, {100, 50}},
      {"fits exactly", {0, 0, 800, 600}, area, {0, 0}},
      {"off the left edge", {-30, 50, 500, 400}, area, {0, 50}},
      {"off the top edge", {100, -7, 500, 400}, area, {100, 0}},
      {"off the right edge", {400, 50, 500, 400}, area, {300, 50}},
      {"off the bottom edge", {100, 300, 500, 400}, area, {100, 200}},
      {"off the bottom right corner", {700, 500, 500, 400}, area, {300, 200}},
      {"under a bar at the top", {100, 10, 500, 400}, below_a_bar, {100, 40}},
      {"wider than the area", {100, 50, 900, 400}, area, {0, 50}},
      {"taller than the area", {100, 50, 500, 650}, area, {100, 0}},
      {"taller than the area, below a bar", {100, 300, 500, 650}, below_a_bar, {100, 40}},
      {"larger both ways, the area off the corner",
       {0, 0, 500, 400},
       {100, 50, 400, 300},
       {100, 50}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ui::kept_inside(c.frame, c.area), c.want) << c.what;
  }
}

// The main window gets half the spare room, rounded down: (1024 - 515) / 2 = 254, and 40 + (728 -
// 430) / 2 = 189 below a bar. The help window's place does not come from its size but from the DPI
// and the screen. Both are then kept inside the work area.
TEST(Placement, TheMainWindowIsCentredInTheWorkAreaAndTheHelpWindowAtItsPlace) {
  const Rect screen{0, 0, 1024, 768};
  struct Case {
    const char* what;
    const ui::FormDef& form;
    // At 144 dpi the help window's place would be 381,183, but a frame of 770 x 570 in 1024 x 740
    // leaves room only for 254,170. On the second screen the place counts from that screen's
    // corner: 1024 + 254 = 1278.
    Rect screen, work;
    ui::Size outer;
    int dpi;
    Point want;
  } cases[] = {
      {"main, room enough", ui::FRM_MAIN, screen, screen, {515, 430}, 96, {254, 169}},
      {"main, centred in the work area, not the screen",
       ui::FRM_MAIN,
       screen,
       {0, 40, 1024, 728},
       {515, 430},
       96,
       {254, 189}},
      // 800 x 600 at 144 dpi: centring alone would put the title bar at y = -25.
      {"main, taller than the screen",
       ui::FRM_MAIN,
       {0, 0, 800, 600},
       {0, 0, 800, 600},
       {766, 651},
       144,
       {17, 0}},
      {"main, larger than a work area off the corner",
       ui::FRM_MAIN,
       screen,
       {100, 50, 400, 300},
       {515, 430},
       96,
       {100, 50}},
      {"help, room enough", ui::FRM_HELP, screen, {0, 0, 1024, 740}, {515, 380}, 96, {254, 122}},
      {"help, moved left", ui::FRM_HELP, screen, {0, 0, 600, 740}, {515, 380}, 96, {85, 122}},
      {"help at 144 dpi, pushed in both ways",
       ui::FRM_HELP,
       screen,
       {0, 0, 1024, 740},
       {770, 570},
       144,
       {254, 170}},
      {"help on a screen to the right of the first",
       ui::FRM_HELP,
       {1024, 0, 1280, 1024},
       {1024, 0, 1280, 1024},
       {515, 380},
       96,
       {1278, 122}},
      {"help, taller than the work area",
       ui::FRM_HELP,
       screen,
       {0, 0, 640, 360},
       {515, 380},
       96,
       {125, 0}},
      {"help, larger both ways than a work area off the corner",
       ui::FRM_HELP,
       screen,
       {100, 50, 400, 300},
       {515, 380},
       96,
       {100, 50}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ui::opening_place(c.form, c.screen, c.work, c.outer, c.dpi), c.want) << c.what;
  }
}

// ---- what a path label shows -------------------------------------------------------------

// A font where ASCII takes 10 pixels, every other character 20 ("…" too) and the second half of
// a surrogate pair nothing, so a tail that split a pair would look narrower than it is.
int width_of(std::u16string_view text) {
  int w = 0;
  for (char16_t c : text) {
    // Only the second half is skipped; the first half falls through and counts 20 for the pair, so
    // an ellipsis, a pair and "cd" measure 20 + 20 + 20 = 60.
    if (c >= 0xDC00 && c <= 0xDFFF) continue;
    w += c < 0x80 ? 10 : 20;
  }
  return w;
}

// The ellipsis takes 20 of the width and the tail gets the rest: 50 leaves 30 for "def", 49 only
// has room for "ef". At 29 no tail fits and the ellipsis stands alone. Cutting a pair in half
// would measure 20 + 0 + 20 = 40 and pass as a longer tail that fits in 50.
TEST(PathLabel, ShowsTheWholePathOrTheLongestTailThatFitsAfterAnEllipsis) {
  struct Case {
    const char* what;
    std::u16string text;
    int width;
    std::u16string want;
  } cases[] = {
      {"empty", u"", 0, u""},
      {"fits exactly", u"abc", 30, u"abc"},
      {"one pixel short", u"abcdef", 49, u"…ef"},
      {"the tail fills the width", u"abcdef", 50, u"…def"},
      {"not even one character fits", u"abc", 29, u"…"},
      {"the end of a long Nifterm folder", u"C:\\Program Files\\Nifterm Ver3\\", 150,
       u"…Nifterm Ver3\\"},
      {"Japanese names", u"C:\\通信ソフト\\ソフト表\\", 100, u"…フト表\\"},
      {"a surrogate pair is never split", u"abc\U0001F600cd", 50, u"…cd"},
      {"a surrogate pair kept whole", u"abc\U0001F600cd", 60, u"…\U0001F600cd"},
      {"a surrogate pair at the end", u"abc\U0001F600", 40, u"…\U0001F600"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ui::elide_front(c.text, c.width, width_of), c.want) << c.what;
  }
}

TEST(PathLabel, TheBorderedLabelOfTheMainWindowShowsAPath) {
  std::vector<std::string> paths;
  for (const ui::ControlDef& c : ui::FRM_MAIN.controls) {
    if (ui::shows_path(c)) paths.push_back(ui::object_name(c));
  }
  for (const ui::ControlDef& c : ui::FRM_HELP.controls) EXPECT_FALSE(ui::shows_path(c));
  EXPECT_EQ(paths, std::vector<std::string>{"lbl_nifterm"});
}

// ---- the size of a control's font ----------------------------------------------------------

// A font whose line is 5/4 of its pixel size and whose characters are 3/5 of it wide, rounded
// up as a face's measure is; every call is counted.
struct FakeFont {
  int calls = 0;
  ui::TextExtent operator()(int pixels, const std::string& sample) {
    ++calls;
    const int n = static_cast<int>(sample.size());
    // Integer arithmetic that rounds up. At 13 pixels a line is (65 + 3) / 4 = 17 and eight
    // characters are (312 + 4) / 5 = 63.
    return {(pixels * 5 + 3) / 4, (n * pixels * 3 + 4) / 5};
  }
};

// Every face the windows name has its kind chosen, none left to the default; the screen faces
// of Japanese Windows and the window's gothic are all fixed pitch.
TEST(Fonts, EveryFaceOfTheTablesHasAChosenKind) {
  for (const ui::FormDef* form : {&ui::FRM_MAIN, &ui::FRM_HELP}) {
    std::vector<const char*> faces{form->font};
    for (const ui::ControlDef& c : form->controls) {
      if (c.font != nullptr) faces.push_back(c.font);
    }
    for (const char* face : faces) {
      SCOPED_TRACE(face);
      EXPECT_TRUE(std::ranges::any_of(
          ui::stand_ins(), [&](const ui::StandIn& s) { return std::string_view(s.face) == face; }));
    }
  }
  struct Case {
    const char* face;
    ui::Pitch pitch;
    ui::Design design;
  };
  for (const Case& c : {Case{"ＭＳ ゴシック", ui::Pitch::fixed, ui::Design::gothic},
                        Case{"Terminal", ui::Pitch::fixed, ui::Design::gothic},
                        Case{"System", ui::Pitch::fixed, ui::Design::gothic},
                        Case{"ＭＳ 明朝", ui::Pitch::fixed, ui::Design::mincho},
                        Case{"Tahoma", ui::Pitch::proportional, ui::Design::gothic}}) {
    SCOPED_TRACE(c.face);
    EXPECT_EQ(ui::font_kind(c.face).pitch, c.pitch);
    EXPECT_EQ(ui::font_kind(c.face).design, c.design);
    EXPECT_FALSE(ui::stand_in_families(ui::font_kind(c.face)).empty());
  }
  EXPECT_STREQ(ui::stand_in_families({ui::Pitch::fixed, ui::Design::gothic}).front(), "IPAGothic");
}

// The expected sizes are the largest that fit. The tall label starts at 18 pixels with a line of
// 23; scaling by 17 / 23 gives 13, whose line is exactly 17. The button's 11, with a line of 14,
// means that its frame takes 6 of the 20 pixels, since 12 would need 15. The box of eight
// characters is bound by its width: 13 needs 63 pixels, 14 needs 68.
TEST(FontFit, TheTablesSizeShrinksUntilALineAndABoxsCharactersFit) {
  // Controls that set no font_size take these 9 points, 12 pixels at 96 dpi. The last row starts
  // there and stops at 6 although eight characters still need 29 pixels in a box 20 wide: the
  // floor outranks the fit.
  const ui::FormDef form{.name = "f", .caption = "", .font = "F", .font_size = 9, .controls = {}};
  using ui::Kind;
  struct Case {
    const char* what;
    ui::ControlDef c;
    int width, height, dpi, want;
  } cases[] = {
      {"a label that fits at the window's size",
       {.kind = Kind::Label, .name = "a"},
       100,
       17,
       96,
       12},
      {"a label whose own font is too tall: in proportion, then by pixels",
       {.kind = Kind::Label, .name = "a", .font = "G", .font_size = 13.5},
       100,
       17,
       96,
       13},
      {"a button loses its frame's height", {.kind = Kind::Button, .name = "a"}, 100, 20, 96, 11},
      {"a box's limit of eight characters",
       {.kind = Kind::TextBox, .name = "a", .font = "G", .font_size = 13.5, .max_length = 8},
       73,
       27,
       96,
       13},
      {"the same box at 144 dpi",
       {.kind = Kind::TextBox, .name = "a", .font = "G", .font_size = 13.5, .max_length = 8},
       110,
       41,
       144,
       19},
      {"a box without a limit fits its height only",
       {.kind = Kind::TextBox, .name = "a", .font = "G", .font_size = 13.5},
       20,
       27,
       96,
       16},
      {"never below six pixels",
       {.kind = Kind::TextBox, .name = "a", .max_length = 8},
       20,
       27,
       96,
       6},
  };
  for (const Case& c : cases) {
    FakeFont font;
    EXPECT_EQ(ui::fitted_font_pixels(form, c.c, c.width, c.height, c.dpi, std::ref(font)), c.want)
        << c.what;
  }
}

// A point is 1/72 inch, so the size is points * dpi / 72. The sizes are exact in binary, so 9.75 *
// 144 / 72 is a true 19.5 and goes up to 20.
TEST(FontFit, ATablesPointSizeBecomesPixelsRoundedToTheNearest) {
  const ui::FormDef form{.name = "f", .caption = "", .font = "F", .font_size = 9, .controls = {}};
  const struct {
    double points;
    int dpi;
    int pixels;
  } cases[] = {
      {9, 96, 12},     {13.5, 96, 18},  {12, 96, 16},  {9.75, 96, 13},  // 13.0
      {9.75, 144, 20}, {13.5, 120, 23}, {12, 120, 20}, {9, 144, 18},    // 19.5, 22.5: up
      {9.75, 120, 16}, {13.5, 144, 27},                                 // 16.25: down
  };
  for (const auto& c : cases) {
    const ui::ControlDef control{
        .kind = ui::Kind::Label, .name = "a", .font = "G", .font_size = c.points};
    EXPECT_EQ(ui::table_font_pixels(form, control, c.dpi), c.pixels)
        << c.points << " pt at " << c.dpi << " dpi";
  }
  // A control without a size of its own takes the window's.
  EXPECT_EQ(ui::table_font_pixels(form, {.kind = ui::Kind::Label, .name = "a"}, 144), 18);
}

// In 5 x 5 pixels a measured font would shrink to the floor of six. The full 12, 18 and 27 show
// that the size was left alone, and the count of 0 that the font was not even asked.
TEST(FontFit, FramesPicturesAndTheHelpTextKeepTheTablesSizeUnmeasured) {
  const ui::FormDef form{.name = "f", .caption = "", .font = "F", .font_size = 9, .controls = {}};
  using ui::Kind;
  struct Case {
    ui::ControlDef c;
    int dpi, want;
  } cases[] = {
      {{.kind = Kind::Frame, .name = "a"}, 96, 12},
      {{.kind = Kind::Picture, .name = "a"}, 96, 12},
      {{.kind = Kind::MultiLineTextBox, .name = "a", .font = "G", .font_size = 13.5}, 96, 18},
      {{.kind = Kind::MultiLineTextBox, .name = "a", .font = "G", .font_size = 13.5}, 144, 27},
  };
  for (const Case& c : cases) {
    FakeFont font;
    // std::ref hands over this very object, so the calls are counted here even where the callee
    // copies its callable.
    EXPECT_EQ(ui::fitted_font_pixels(form, c.c, 5, 5, c.dpi, std::ref(font)), c.want)
        << static_cast<int>(c.c.kind);
    EXPECT_EQ(font.calls, 0);
  }
}

// ---- which handler a click runs ----------------------------------------------------------

class ClickDispatch : public ::testing::Test, public test::NiftermFixture {
 protected:
  // The callback points the program at the fixture's home folder while the form loads. Messages
  // raised by loading are dropped, so that a test sees only those of its own clicks.
  void SetUp() override {
    ui::main_load(form, [this] { set_app_dir(home.dir()); });
    messages.clear();
  }
  ui::HeadlessForm form;
};

TEST_F(ClickDispatch, EachButtonAndTheEmblemRunTheirHandler) {
  struct Case {
    const char* control;
    std::vector<std::string> messages;
    int end_requests, help_openings, file_requests;
  };
  const std::vector<Case> cases = {
      {"cmd_go(0)", {test::sj(u8"スクリプトは正常に作成されました")}, 0, 0, 0},
      {"cmd_go(1)", {}, 1, 0, 0},
      {"cmd_go(2)", {}, 0, 1, 0},
      {"cmd_nifterm", {}, 0, 0, 1},
      {"Image1", {test::sj(u8"困ったときはVelmoraシリーズを！")}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    // The recorders accumulate, so they are emptied before each click; otherwise the help opening
    // of cmd_go(2) would still count in the row of cmd_nifterm.
    messages.clear();
    form.end_requests = form.help_openings = 0;
    form.file_requests.clear();
    EXPECT_TRUE(ui::control_clicked(form, c.control));
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(form.end_requests, c.end_requests);
    EXPECT_EQ(form.help_openings, c.help_openings);
    EXPECT_EQ(form.file_requests.size(), static_cast<std::size_t>(c.file_requests));
  }
  EXPECT_TRUE(std::filesystem::exists(script()));
}

// The names include near misses: an index too high or below zero, a missing index, a different
// case, the empty name. A miss must answer false and leave messages, requests, settings and script
// untouched.
TEST_F(ClickDispatch, AControlWithoutAHandlerDoesNothing) {
  const std::string before = test::read_file(ini());
  for (const char* name : {"cmd_go(3)", "cmd_go", "cmd_go(-1)", "image1", "chk_news(1)",
                           "opt_type(0)", "Frame1", "lbl_nifterm", "txt_id", "cmd_close", ""}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(ui::control_clicked(form, name));
  }
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(form.end_requests + form.help_openings, 0);
  EXPECT_TRUE(form.file_requests.empty());
  EXPECT_EQ(test::read_file(ini()), before);
  EXPECT_FALSE(std::filesystem::exists(script()));
}

// A button or picture added to the table without a handler would do nothing when clicked.
TEST_F(ClickDispatch, EveryButtonAndPictureOfTheMainWindowHasAHandler) {
  for (const ui::ControlDef& c : ui::FRM_MAIN.controls) {
    SCOPED_TRACE(ui::object_name(c));
    // Comparing for equality checks both directions: a button or picture must answer true and
    // every other kind false. The handlers really run, one after another on the same form.
    const bool clickable = c.kind == ui::Kind::Button || c.kind == ui::Kind::Picture;
    EXPECT_EQ(ui::control_clicked(form, ui::object_name(c)), clickable);
  }
}

}  // namespace
