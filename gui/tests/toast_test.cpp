// The spam toast on its real page: the slide from below the work area, the
// ten seconds, the buttons, and a sender's number that is shown as text.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "base/window_messages.h"
#include "engine/css/selection.h"
#include "engine/layout/page_layout.h"
#include "keep_png.h"
#include "painted_image.h"
#include "status/toast_view.h"
#include "testing/gui_bench.h"

namespace TeGui::testing {
namespace {

class Toast : public ::testing::Test {
 protected:
  Toast() {
    toast.create_window(bench.frame());
    bench.pump();
    bench.on_frame_message = [this](const engine::loop::Message& m) {
      if (m.message == WM_OPEN_CONVERSATION)
        opened.push_back(*reinterpret_cast<const std::u16string*>(m.wparam));
    };
  }
  void spam(std::u16string number) {
    TeCore::Mdl::Message message;
    message.number = std::move(number);
    toast.show_spam(message);
    bench.pump();
  }
  engine::dom::Element find(std::string_view selector) { return bench.find(toast.window(), selector); }
  bool shown() { return bench.windows().is_visible(toast.window()); }
  void click(std::string_view selector) {
    auto target = find(selector);
    bench.page(toast.window()).mouse(engine::events::kMouseDown, target);
    bench.page(toast.window()).mouse(engine::events::kMouseUp, target);
    bench.pump();
  }

  GuiBench bench;
  toast_view toast{bench.windows()};
  std::vector<std::u16string> opened;
};

TEST_F(Toast, SlidesUpFromBelowTheWorkAreaInHalvingSteps) {
  std::vector<int> steps;
  for (int remaining = 100; remaining > 0;) {
    steps.push_back(toast_view::slide_step(remaining));
    remaining -= steps.back();
  }
  EXPECT_EQ(steps, (std::vector<int>{50, 25, 13, 6, 3, 2, 1}));

  // The page's own height: a minimum of 100 comes out as 100 pixels, from
  // the work area's bottom edge up, and never reaches below it (where the
  // notification area is).
  bench.page(toast.window()).root().set_style_attribute("height", "100px");
  spam(u"13800000000");
  const engine::layout::Rect work = bench.windows().work_area(toast.window());
  const int bottom = work.y + work.height - 5;
  std::vector<int> grown;
  int height = 0;
  for (int i = 0; i < 12; ++i) {
    const engine::layout::Rect rect = bench.windows().rect(toast.window());
    EXPECT_EQ(rect.y + rect.height, bottom) << "step " << i;
    EXPECT_EQ(rect.x + rect.width, work.x + work.width - 5);
    EXPECT_GE(rect.y, work.y);
    if (rect.height != height) grown.push_back(rect.height - height);
    height = rect.height;
    bench.advance(toast_view::kSlideStepMs);
  }
  EXPECT_EQ(grown, (std::vector<int>{50, 25, 13, 6, 3, 2, 1}));
  EXPECT_EQ(height, 100);
  EXPECT_TRUE(shown());
  EXPECT_NE(bench.windows().active_window(), toast.window());  // never takes the focus
  EXPECT_TRUE(toast_view::kStyle.topmost);
}

// The window is the card's size: its lowest row is the card's frame, not a
// transparent strip that shows black where nothing composites it.
TEST_F(Toast, TheWindowIsTheSizeOfItsCard) {
  spam(u"13800000000");
  bench.advance(400);
  const engine::layout::Rect rect = bench.windows().rect(toast.window());
  const auto card =
      bench.page(toast.window())
          .layout()
          .box(find("#toast-panel"), engine::layout::BoxArea::border, engine::layout::Origin::root);
  ASSERT_TRUE(card);
  EXPECT_EQ(rect.width, card->width);
  EXPECT_EQ(rect.height, card->height);
  painted_image image(engine::paint::render_to_png(bench.page(toast.window()), rect.width, rect.height));
  ASSERT_TRUE(image.ok());
  for (int x : {rect.width / 4, rect.width / 2, rect.width * 3 / 4})
    EXPECT_TRUE(image.shows(x, rect.height - 1, 0x6d8fb8))
        << "x " << x << ": " << std::hex << image.rgb(x, rect.height - 1);
}

// A notification area that reserves no room may hold the tray icon where the
// toast would be: the toast then stands above the icon, which stays in reach.
TEST_F(Toast, StandsClearOfTheTrayIcon) {
  const engine::layout::Rect work = bench.windows().work_area(toast.window());
  const engine::layout::Rect icon{work.right() - 40, work.bottom() - 24, 24, 24};
  toast.keep_clear_of([icon] { return std::optional<engine::layout::Rect>(icon); });
  spam(u"13800000000");
  bench.advance(1000);
  const engine::layout::Rect rect = bench.windows().rect(toast.window());
  EXPECT_TRUE(rect.intersected(icon).empty());
  EXPECT_EQ(rect.bottom(), icon.y - 5);
  EXPECT_EQ(rect.right(), work.right() - 5);

  // An icon elsewhere leaves the toast at the corner.
  const engine::layout::Rect top_icon{work.right() - 40, work.y, 24, 24};
  toast.keep_clear_of([top_icon] { return std::optional<engine::layout::Rect>(top_icon); });
  spam(u"13800000000");
  bench.advance(1000);
  EXPECT_EQ(bench.windows().rect(toast.window()).bottom(), work.bottom() - 5);
}

TEST_F(Toast, HidesAfterTenSecondsAndANewSpamRestartsThem) {
  spam(u"13800000000");
  bench.advance(6000);
  spam(u"13900000000");
  bench.advance(6000);
  EXPECT_TRUE(shown());
  EXPECT_EQ(find("#toast-body span").text(), "13900000000");
  bench.advance(4000);
  EXPECT_FALSE(shown());
}

TEST_F(Toast, PaintsTheSenderInItsPanel) {
  ASSERT_TRUE(engine::testing::pin_test_fonts());
  spam(u"+8613812345678");
  bench.advance(400);
  const engine::layout::Rect rect = bench.windows().rect(toast.window());
  keep_png(bench.page(toast.window()), "toast", rect.width, rect.height);
}

TEST_F(Toast, HostileSenderIsShownAsText) {
  const std::u16string number = u"<b>1\" onclick=\"x</b>'";
  spam(number);
  EXPECT_EQ(find("#toast-body span").text(), "<b>1\" onclick=\"x</b>'");
  EXPECT_EQ(find("#toast-body").attribute("thread-no"), "<b>1\" onclick=\"x</b>'");
  EXPECT_FALSE(find("#toast-body").has_attribute("onclick"));
  EXPECT_FALSE(engine::css::select_first(find("#toast-body"), "b").is_valid());
}

TEST_F(Toast, BodyOpensTheWholeNumbersConversationAndCloseHides) {
  spam(u"+8613812345678");
  click("#toast-body");
  EXPECT_EQ(opened, (std::vector<std::u16string>{u"+8613812345678"}));
  EXPECT_FALSE(shown());

  spam(u"13800000000");
  click("img[btnid=300]");
  EXPECT_FALSE(shown());
  EXPECT_EQ(opened.size(), 1u);
}

}  // namespace
}  // namespace TeGui::testing
