// The main page's tab strip is the engine's own "tabs" control: the program
// registers nothing under that name, so a click switches the panels.
#include <gtest/gtest.h>

#include "testing/gui_bench.h"
#include "views/page_ids.h"

namespace TeGui {
namespace {

TEST(MainPageTabs, ATabClickShowsItsPanelAndHidesTheOther) {
  testing::GuiBench bench;
  ASSERT_TRUE(bench.load_page(PAGE_MAIN));
  engine::dom::Element messages = bench.find("#message-ctrl");
  engine::dom::Element contacts = bench.find("#contact-ctrl");
  EXPECT_NE(bench.page().style(messages, "display"), "none");
  EXPECT_EQ(bench.page().style(contacts, "display"), "none");

  bench.click("li[panel=contacts]");
  EXPECT_EQ(bench.page().style(messages, "display"), "none");
  EXPECT_NE(bench.page().style(contacts, "display"), "none");
  EXPECT_TRUE(bench.find("li[panel=contacts]").has_attribute("selected"));
  EXPECT_FALSE(bench.find("li[panel=messages]").has_attribute("selected"));

  bench.click("li[panel=messages]");
  EXPECT_NE(bench.page().style(messages, "display"), "none");
  EXPECT_EQ(bench.page().style(contacts, "display"), "none");
}

}  // namespace
}  // namespace TeGui
