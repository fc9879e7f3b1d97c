/*
 * Renders whole pages to PNG at a fixed size and compares them with stored golden images. Hover,
 * checked, disabled and focus states are set on the elements before rendering, so the images cover
 * state styling as well as layout.
 */
#include <gtest/gtest.h>

#include "engine/dom/states.h"
#include "engine/paint/render.h"
#include "layout_support.h"
#include "paint_support.h"

namespace engine::testing {
namespace {

TEST(LayoutPaint, TwoPaneListWithChineseAndEllipsis) {
  LaidOutPage page(read_fixture("paint/two_pane_list.html"), 480, 320);
  page.page.hover(page.page.find_all(".row")[2]);
  expect_golden_png("paint_two_pane_list.png", paint::render_to_png(page.page.view(), 480, 320));
}

TEST(LayoutPaint, ConversationWithPinnedComposer) {
  LaidOutPage page(read_fixture("paint/conversation.html"), 360, 420);
  expect_golden_png("paint_conversation.png", paint::render_to_png(page.page.view(), 360, 420));
}

TEST(LayoutPaint, FormWithEveryControl) {
  LaidOutPage page(read_fixture("paint/form.html"), 400, 380);
  page.page.find("#remember").set_state(dom::kStateChecked);
  page.page.find("#r1").set_state(dom::kStateChecked);
  page.page.find("#labelled").set_state(dom::kStateChecked);
  page.page.find("#off").set_state(dom::kStateDisabled);
  page.page.focus(page.page.find("#account"));
  expect_golden_png("paint_form.png", paint::render_to_png(page.page.view(), 400, 380));
}

TEST(LayoutPaint, RenderNeedsASize) {
  // A width of zero yields an empty string instead of an image, even with a valid height. The
  // temporary page lives until the full expression ends, so its view is valid throughout the call.
  EXPECT_TRUE(paint::render_to_png(LaidOutPage("<p>x</p>", 10, 10).page.view(), 0, 5).empty());
}

}  // namespace
}  // namespace engine::testing
