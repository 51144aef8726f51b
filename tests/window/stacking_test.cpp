// Which of two overlapping controls shows, without a toolkit: a label lies beneath every
// windowed control it reaches, and otherwise the later in the table lies above.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window/stacking.h"
#include "window/tables.h"

namespace {

using ui::ControlDef;
using ui::FormDef;
using ui::Kind;

std::string shown(const ui::Overlap& o) {
  return ui::object_name(*o.beneath) + " under " + ui::object_name(*o.above) + " at " +
         std::to_string(o.shared.left) + "," + std::to_string(o.shared.top) + " " +
         std::to_string(o.shared.width) + "x" + std::to_string(o.shared.height);
}

// The order in which overlaps() yields the pairs is kept, so the tests that compare whole lists
// pin down the order too.
std::vector<std::string> overlaps_of(const FormDef& form, int dpi) {
  std::vector<std::string> seen;
  for (const ui::Overlap& o : ui::overlaps(form, dpi)) seen.push_back(shown(o));
  return seen;
}

// left and top are in twips and count from the container when one is named, otherwise from the
// form.
ControlDef control(Kind kind, const char* name, int left, int top, int width, int height,
                   const char* container = nullptr) {
  return {.kind = kind,
          .name = name,
          .container = container,
          .left = left,
          .top = top,
          .width = width,
          .height = height};
}

// lbl_before ends at pixel 20 and txt_after starts at 285 / 15 = 19, so they share a strip 1 wide
// and 10 high. lbl_after comes later than txt_before and still lies beneath it, while two labels
// or two windowed controls go by table order.
TEST(Stacking, ALabelLiesBeneathEveryWindowedControlAndOtherwiseTheLaterAbove) {
  // At 96 dpi a pixel is 15 twips.
  ControlDef hidden = control(Kind::TextBox, "txt_hidden", 300, 1500, 300, 300);
  // lbl_under_hidden is 21 pixels wide and this box starts at 20, so they would overlap by one;
  // the pair must be missing because the box is not visible.
  hidden.visible = false;
  // Controls in Frame1 add its offset: the label starts at (1500 + 120) / 15 = 108 and the option
  // button ends at 124, which gives 16. The touching pair meets at pixel 80 and shares nothing,
  // and the frame itself must not appear in the list.
  const FormDef form{
      .name = "frm",
      .caption = "",
      .controls =
          {
              control(Kind::Label, "lbl_before", 0, 0, 300, 150),
              control(Kind::TextBox, "txt_after", 285, 0, 300, 300),
              control(Kind::TextBox, "txt_before", 0, 600, 300, 300),
              control(Kind::Label, "lbl_after", 285, 600, 300, 150),
              control(Kind::Label, "lbl_one", 0, 1200, 300, 150),
              control(Kind::Label, "lbl_two", 270, 1200, 300, 150),
              control(Kind::Button, "cmd", 900, 0, 300, 300),
              control(Kind::CheckBox, "chk", 1170, 150, 300, 300),
              control(Kind::Label, "lbl_touching", 900, 600, 300, 150),
              control(Kind::TextBox, "txt_touching", 1200, 600, 300, 300),
              control(Kind::Label, "lbl_under_hidden", 0, 1500, 315, 150),
              hidden,
              {.kind = Kind::Frame,
               .name = "Frame1",
               .left = 1500,
               .top = 1500,
               .width = 1500,
               .height = 900},
              control(Kind::Label, "lbl_in_frame", 120, 300, 600, 150, "Frame1"),
              control(Kind::OptionButton, "opt_in_frame", 60, 240, 300, 300, "Frame1"),
          },
  };
  EXPECT_EQ(overlaps_of(form, 96), (std::vector<std::string>{
                                       "lbl_before under txt_after at 19,0 1x10",
                                       "lbl_after under txt_before at 19,40 1x10",
                                       "lbl_one under lbl_two at 18,80 2x10",
                                       "cmd under chk at 78,10 2x10",
                                       "lbl_in_frame under opt_in_frame at 108,120 16x10",
                                   }));
  // The places follow the DPI, the frame's offset included.
  EXPECT_EQ(overlaps_of(form, 144)[4], "lbl_in_frame under opt_in_frame at 162,180 24x15");
}

TEST(Stacking, TheMainWindowsLabelsLieBeneathTheBoxesAndButtonsTheyReach) {
  const std::vector<std::string> pairs{
      "Label2(0) under txt_script",        "Label2(3) under txt_pass",
      "opt_midoku(0) under opt_midoku(1)", "opt_midoku(1) under txt_midoku",
      "Label2(4) under chk_midoku",
  };
  // Edges are rounded to pixels at each DPI, so a narrow overlap could appear or vanish with the
  // scale; the same five pairs in the same order must hold at all four.
  for (int dpi : {96, 120, 144, 192}) {
    SCOPED_TRACE(dpi);
    std::vector<std::string> seen;
    for (const ui::Overlap& o : ui::overlaps(ui::FRM_MAIN, dpi)) {
      seen.push_back(ui::object_name(*o.beneath) + " under " + ui::object_name(*o.above));
    }
    EXPECT_EQ(seen, pairs);
  }
  // Where スクリプト名 reaches over the left edge of the box that has the focus at the start.
  EXPECT_EQ(overlaps_of(ui::FRM_MAIN, 96)[0], "Label2(0) under txt_script at 268,344 1x17");
  EXPECT_EQ(overlaps_of(ui::FRM_MAIN, 144)[0], "Label2(0) under txt_script at 402,516 2x26");
  EXPECT_TRUE(ui::overlaps(ui::FRM_HELP, 96).empty());
}

TEST(Stacking, NoControlOfTheTablesReachesAcrossAFrameThatDoesNotHoldIt) {
  // Frames are left out of the rule; a control laid across one would need them in it.
  for (const FormDef* form : {&ui::FRM_MAIN, &ui::FRM_HELP}) {
    for (const ControlDef& frame : form->controls) {
      if (frame.kind != Kind::Frame) continue;
      const ui::Rect f = ui::place_in_window(*form, frame, 96);
      for (const ControlDef& c : form->controls) {
        // A frame is not compared with itself nor with what it holds. The null check comes first
        // because comparing a std::string with a null pointer is undefined.
        if (&c == &frame || (c.container != nullptr && ui::object_name(frame) == c.container)) {
          continue;
        }
        const ui::Rect r = ui::place_in_window(*form, c, 96);
        // Edges are exclusive, so a control that ends exactly where the frame starts counts as
        // apart.
        const bool apart = r.right() <= f.left || f.right() <= r.left || r.bottom() <= f.top ||
                           f.bottom() <= r.top;
        EXPECT_TRUE(apart) << ui::object_name(c) << " across " << ui::object_name(frame);
      }
    }
  }
}

}  // namespace
