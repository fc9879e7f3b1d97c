// The row body's markup and the paging bar, alone.
#include <gtest/gtest.h>

#include "engine/css/selection.h"
#include "engine/dom/states.h"
#include "engine/testing/test_page.h"
#include "messages/message_nav.h"
#include "messages/message_row.h"
#include "messages/message_selection.h"

namespace {

// Checks three pieces of the message list apart from the main page: the markup made from a message
// body, the paging bar, and the row selection. The markup and selection tests compare returned
// values directly. The paging test loads a small page, applies updates to its .nav element and
// reads the outcome back from the child elements.
TEST(MessageBodyMarkup, EscapesThenLinksWebAddressesOnly) {
  struct Case {
    std::u16string body;
    std::string markup;
  };
  const Case cases[] = {
      {u"a<b>&c", "a&lt;b&gt;&amp;c"},
      {u"go http://x.cn/?a=1&b=2 now",
       "go \n\n<a external href=\"http://x.cn/?a=1&amp;b=2\">http://x.cn/?a=1&amp;b=2</a> now"},
      {u"https://y.cn", "\n\n<a external href=\"https://y.cn\">https://y.cn</a>"},
      {u"file:///etc/passwd telnet://h ftp://f notes://n gopher://g ms-help://m",
       "file:///etc/passwd telnet://h ftp://f notes://n gopher://g ms-help://m"},
      {u"au0000bu0000", "ab"},
      {u" ", "&nbsp;"},
      {u"", ""},
      {u"\"q\"", "&quot;q&quot;"},
  };
  for (const Case& c : cases) EXPECT_EQ(TeGui::message_body_markup(c.body), c.markup);
}

class NavTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(page.load(R"(<html><body><div><div .nav><a .first></a><a .prev></a><span .range></span>
      <span .total></span><a .next></a><a .last></a></div></div></body></html>)"));
  }
  void apply(int total, int count, int size, int number) {
    TeGui::nav_update({total, count, size, number}).apply(page.find(".nav"));
  }
  // Joins both texts and the links that are not disabled. The space before the links stays even
  // when none is enabled, so a single page ends in a blank: "1-7 7 ".
  std::string shown() {
    std::string links;
    for (const char* link : {".first", ".prev", ".next", ".last"})
      if (!page.find(link).has_state(engine::dom::kStateDisabled)) links += link;
    return page.find(".range").text() + " " + page.find(".total").text() + " " + links;
  }
  engine::testing::TestPage page;
};

TEST_F(NavTest, RangesAndLinksByPage) {
  struct Case {
    int total, count, size, page;
    std::string shown;
  };
  // Page 3 of size 20 starts at 2 * 20 + 1 = 41, and its 5 rows end it at 45. Page 1 of 3 offers
  // no .last, while page 1 of 10 does.
  const Case cases[] = {
      {45, 20, 20, 1, "1-20 45 .next"},
      {45, 20, 20, 2, "21-40 45 .prev.next"},
      {45, 5, 20, 3, "41-45 45 .first.prev"},
      {100, 10, 10, 1, "1-10 100 .next.last"},
      {12, 10, 0, 0, "1-10 12 .next"},  // a missing page size counts as 10, page 0 as 1
      {7, 7, 7, 1, "1-7 7 "},           // search results
  };
  // The cases share one page, so each update must also enable links an earlier one disabled, as
  // .next between the third and fourth.
  for (const Case& c : cases) {
    apply(c.total, c.count, c.size, c.page);
    EXPECT_EQ(shown(), c.shown) << c.total << "/" << c.page;
    EXPECT_FALSE(page.find(".nav").has_state(engine::dom::kStateDisabled));
  }
  apply(0, 0, 20, 1);
  EXPECT_TRUE(page.find(".nav").has_state(engine::dom::kStateDisabled));
}

TEST(MessageSelection, RangesStayInsideTheRows) {
  TeGui::message_selection selection;
  selection.press(9, false, 10);
  selection.press(12, false, 10);  // past the rows: nothing
  EXPECT_EQ(selection.checked(10), std::vector<int>{9});
  EXPECT_EQ(selection.checked(5), std::vector<int>{});  // fewer rows now
  // The identity mapping keeps every index, so row 9 is lost only because 5 rows remain.
  selection.reapply([](int index) { return index; }, 5);
  EXPECT_EQ(selection.anchor(), -1);
  selection.press(2, true, 5);  // no anchor: this row alone
  EXPECT_EQ(selection.checked(5), std::vector<int>{2});
}

}  // namespace
