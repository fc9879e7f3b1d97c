// The main page's tab strip is the engine's own "tabs" control: the program
// registers nothing under that name, so a click switches the panels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/paint/render.h"
#include "testing/gui_bench.h"
#include "views/page_ids.h"

namespace TeGui {
namespace {

// Renders the page as the window would show it; with KILVO_GUI_SHOTS set,
// the image is also written there to be looked at.
std::string render(testing::GuiBench& bench, const std::string& name) {
  std::string png = engine::paint::render_to_png(bench.page().view(), 350, 600);
  if (const char* folder = std::getenv("KILVO_GUI_SHOTS"))
    std::ofstream(std::string(folder) + "/" + name, std::ios::binary) << png;
  return png;
}

TEST(MainPageTabs, ATabClickShowsItsPanelAndHidesTheOther) {
  testing::GuiBench bench;
  ASSERT_TRUE(bench.load_page(PAGE_MAIN));
  engine::dom::Element messages = bench.find("#message-ctrl");
  engine::dom::Element contacts = bench.find("#contact-ctrl");
  EXPECT_NE(bench.page().style(messages, "display"), "none");
  EXPECT_EQ(bench.page().style(contacts, "display"), "none");
  const std::string messages_shown = render(bench, "main-page-messages.png");

  bench.click("li[panel=contacts]");
  EXPECT_EQ(bench.page().style(messages, "display"), "none");
  EXPECT_NE(bench.page().style(contacts, "display"), "none");
  EXPECT_TRUE(bench.find("li[panel=contacts]").has_attribute("selected"));
  EXPECT_FALSE(bench.find("li[panel=messages]").has_attribute("selected"));
  const std::string contacts_shown = render(bench, "main-page-contacts.png");
  ASSERT_FALSE(contacts_shown.empty());
  EXPECT_NE(contacts_shown, messages_shown) << "the switch shows on screen";

  bench.click("li[panel=messages]");
  EXPECT_NE(bench.page().style(messages, "display"), "none");
  EXPECT_EQ(bench.page().style(contacts, "display"), "none");
}

}  // namespace
}  // namespace TeGui
