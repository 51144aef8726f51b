// The control rules every face follows (window/controls.h), and the headless face holding them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window/controls.h"
#include "window/headless.h"
#include "window/logic.h"
#include "window/tables.h"

namespace {

using ui::Tick;

// A greyed tick alone cannot say which number it stands for, so check_value takes that number as
// its second argument and gives it back: 7 shows as greyed and returns as 7, while 0 and 1 have
// ticks of their own. Negative numbers and fractions are greyed as well.
TEST(CheckBoxRule, ANumberShowsAsItsTickAndComesBackUnchanged) {
  struct Case {
    double value;
    Tick shown;
  } cases[] = {
      {0, Tick::none},    {1, Tick::ticked},   {2, Tick::greyed},     {7, Tick::greyed},
      {-1, Tick::greyed}, {0.5, Tick::greyed}, {32767, Tick::greyed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(ui::tick_for(c.value), c.shown);
    EXPECT_EQ(ui::check_value(ui::tick_for(c.value), c.value), c.value);
  }
  // A greyed tick that no number was put in for stands for 2.
  EXPECT_EQ(ui::check_value(Tick::greyed, ui::kGreyedValue), 2);
}

TEST(CheckBoxRule, AClickGivesTheUsersOwnValuesAndClearsAGreyedTickLikeATick) {
  struct Case {
    Tick before, after;
    double value_after;
  } cases[] = {
      {Tick::none, Tick::ticked, 1},
      {Tick::ticked, Tick::none, 0},
      {Tick::greyed, Tick::none, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.before));
    EXPECT_EQ(ui::after_click(c.before), c.after);
    // The 7 plays the number kept from before the click. No click in the table leaves a greyed
    // tick, so the 7 must not come through: a greyed box gives 0 afterwards, not 7.
    EXPECT_EQ(ui::check_value(ui::after_click(c.before), 7), c.value_after);
  }
}

// Keeps the order of the list, so the comparisons below check order as well as membership. A
// control with an index is named with it, as in "opt_a(0)".
std::vector<std::string> names(const std::vector<const ui::ControlDef*>& controls) {
  std::vector<std::string> n;
  for (const ui::ControlDef* c : controls) n.push_back(ui::object_name(*c));
  return n;
}

TEST(OptionGroups, AreTheFramesThatHoldThemAndTheWindowForTheRest) {
  using ui::Kind;
  // The two groups are interleaved on purpose: opt_loose(0) stands between the two opt_a buttons,
  // so members have to be gathered by container and not by neighbourhood. The check box shares the
  // frame but must stay out of its group.
  const ui::FormDef form{
      .name = "frm_test",
      .caption = "",
      .controls = {{.kind = Kind::Frame, .name = "fra_a"},
                   {.kind = Kind::OptionButton, .name = "opt_a", .index = 0, .container = "fra_a"},
                   {.kind = Kind::OptionButton, .name = "opt_loose", .index = 0},
                   {.kind = Kind::OptionButton, .name = "opt_a", .index = 1, .container = "fra_a"},
                   {.kind = Kind::CheckBox, .name = "chk_x", .container = "fra_a"},
                   {.kind = Kind::OptionButton, .name = "opt_loose", .index = 1}},
  };
  // Each group is listed once although it has two buttons, and the empty name stands for the
  // window itself.
  EXPECT_EQ(ui::option_groups(form), (std::vector<std::string>{"fra_a", ""}));
  EXPECT_EQ(names(ui::option_group_members(form, "fra_a")),
            (std::vector<std::string>{"opt_a(0)", "opt_a(1)"}));
  EXPECT_EQ(names(ui::option_group_members(form, "")),
            (std::vector<std::string>{"opt_loose(0)", "opt_loose(1)"}));
  EXPECT_TRUE(ui::option_group_members(form, "fra_b").empty());
}

TEST(OptionGroups, OfTheMainWindowAreItsTwoFrames) {
  const auto groups = ui::option_groups(ui::FRM_MAIN);
  ASSERT_EQ(groups.size(), 2u);
  for (const std::string& group : groups) {
    SCOPED_TRACE(group);
    const auto members = names(ui::option_group_members(ui::FRM_MAIN, group));
    // An assertion that stops the test, since members[0] and members[1] are read below.
    ASSERT_EQ(members.size(), 2u);
    // Selecting one option of the group on the headless face clears the other, and only it.
    ui::HeadlessForm form;
    // Both groups are set to 0 first, so a value the form began with cannot pass for an effect of
    // the selections below.
    for (const std::string& other : groups) {
      for (const auto* c : ui::option_group_members(ui::FRM_MAIN, other)) {
        form.set_value(ui::object_name(*c), 0);
      }
    }
    // Both options are set to 1 in turn without clearing the first by hand; its 0 afterwards can
    // only come from the form.
    form.set_value(members[0], 1);
    form.set_value(members[1], 1);
    EXPECT_EQ(form.value(members[0]), 0);
    EXPECT_EQ(form.value(members[1]), 1);
    for (const std::string& other : groups) {
      if (other == group) continue;
      for (const auto* c : ui::option_group_members(ui::FRM_MAIN, other)) {
        EXPECT_EQ(form.value(ui::object_name(*c)), 0) << ui::object_name(*c);
      }
    }
  }
}

TEST(HeadlessFace, CheckBoxesKeepEveryNumberTheyAreGiven) {
  ui::HeadlessForm form;
  // One form takes all the values in turn, so each must replace the one before it. For -3 the tick
  // is greyed and the box still gives -3.
  for (double value : {0.0, 1.0, 2.0, 7.0, -3.0}) {
    form.set_value("chk_news(3)", value);
    EXPECT_EQ(form.value("chk_news(3)"), ui::check_value(ui::tick_for(value), value));
  }
}

TEST(HeadlessFace, ALabelGivesBackTheBytesPutIn) {
  ui::HeadlessForm form;
  // The byte FD lies outside ASCII and a backslash ends the text, so a label that converted or
  // trimmed what it was given would show up in the comparison.
  const std::string bytes("C:\\ \xFD\\");
  form.set_text("lbl_nifterm", bytes);
  EXPECT_EQ(form.text("lbl_nifterm"), bytes);
}

}  // namespace
