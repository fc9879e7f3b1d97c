// Boxes of text side by side in a horizontal flow (a conversation's
// bubbles): a box as wide as its text, never wider than the row leaves it
// nor than its own max-width, and as tall as its wrapped text.
#include <gtest/gtest.h>

#include "layout_support.h"

namespace engine::testing {
namespace {

class RowsAtWidth : public ::testing::TestWithParam<int> {};

TEST_P(RowsAtWidth, TextBoxesStayInsideTheirRow) {
  ASSERT_TRUE(pin_test_fonts()) << "the Noto CJK fonts are missing";
  const int width = GetParam();
  LaidOutPage laid_out(read_fixture("layout/rows.html"), width, 600);
  const layout::Rect column = laid_out.box("#column", layout::BoxArea::content);
  ASSERT_EQ(column.width, width - 16);
  const int most = column.width * 3 / 4 + 1;  // max-width 75% (of the content), rounded either way
  for (const char* row : {"#in", "#out", "#short", "#cjk", "#floor"}) {
    SCOPED_TRACE(row);
    const layout::Rect box = laid_out.box(row);
    EXPECT_EQ(box.x, column.x);
    EXPECT_EQ(box.width, column.width);
    for (const dom::Element& child : laid_out.page.find(row).children()) {
      const layout::Rect child_box = laid_out.layout.box(child).value_or(layout::Rect{});
      EXPECT_GE(child_box.x, column.x);
      EXPECT_LE(child_box.right(), column.right());
      EXPECT_LE(child_box.bottom(), box.bottom()) << "the row cuts its child";
    }
  }
  for (const char* bubble : {"#in > div + div", "#out > div + div", "#cjk > div + div"}) {
    SCOPED_TRACE(bubble);
    const layout::Rect box = laid_out.box(bubble);
    const layout::Rect text = laid_out.box(bubble, layout::BoxArea::content);
    EXPECT_LE(text.width, most) << "max-width: 75% not applied";
    EXPECT_GE(box.width, most - 30) << "a long text fills its box";
    EXPECT_GE(text.height, 2 * 16) << "the text wraps in its box";
  }
  // The user's own: the free room goes before the mark, the text ends at the right.
  EXPECT_EQ(laid_out.box("#out > div + div").right(), column.right());
  EXPECT_EQ(laid_out.box("#short > div + div").right(), column.right());
  EXPECT_LT(laid_out.box("#short > div + div").width, 60);
  EXPECT_EQ(laid_out.box("#short > .mark").right() + 4, laid_out.box("#short > div + div").x);
  // Two texts stand side by side; a percentage min-width holds.
  EXPECT_EQ(laid_out.box("#pair > div + div").x, laid_out.box("#pair > div").right());
  EXPECT_GE(laid_out.box("#floor > div").width, column.width / 2);
}

INSTANTIATE_TEST_SUITE_P(Widths, RowsAtWidth, ::testing::Values(350, 700));

}  // namespace
}  // namespace engine::testing
