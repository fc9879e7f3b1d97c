// The message list over the demo account, as a new user first sees it; the
// page is kept as images for a look.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "devservice/model/model_file.h"
#include "engine/controls/controls.h"
#include "engine/css/style_engine.h"
#include "engine/layout/page_layout.h"
#include "engine/paint/render.h"
#include "message_list_fixture.h"
#include "painted_image.h"

namespace message_list_test {
namespace {

using TeGui::testing::painted_image;

// Adds the demo account to the service the base fixture sets up. Expected values are worked out
// from that account's store, not written down, so the tests hold when the demo data changes within
// the sizes they need.
class DemoAccountTest : public MessageListTest {
 protected:
  void SetUp() override {
    MessageListTest::SetUp();
    model::load_model_file(service().model(), KILVO_DEMO_JSON);
    // Comes after the load, since the account to change is the one the model file brings.
    service().model().change(u"demo", [](model::Account& account) { account.session_id = "S1"; });
  }
  // Returns a copy, so a result shows the store at the moment of the call. Call it again after a
  // delete; an earlier copy will not change.
  model::MessageStore demo_store() { return service().model().account(u"demo")->messages; }
  void keep_image(const std::string& name) {
    std::filesystem::create_directories(KILVO_ARTIFACTS);
    const std::string png = engine::paint::render_to_png(bench.page().view(), 420, 640);
    ASSERT_FALSE(png.empty());
    std::ofstream(std::string(KILVO_ARTIFACTS) + "/" + name, std::ios::binary) << png;
    // The image is painted 640 high. The viewport then goes to 1600 high and is pumped, so that
    // the steps that follow work on a tall page.
    bench.page().view().layout().set_viewport({420, 1600});
    bench.pump();
  }
  // Reads the title attribute, which holds the number also where the visible text is a contact's
  // name.
  std::vector<std::string> shown_numbers() const {
    std::vector<std::string> numbers;
    for (const Element& row : rows())
      numbers.push_back(engine::css::select_first(row, ".from-title").attribute("title"));
    return numbers;
  }
};

TEST_F(DemoAccountTest, ConversationsComeNewestFirstAndMailboxesPage) {
  open_page();
  auto conversations = demo_store().conversation_rows();
  // A stable sort keeps the store's order for conversations with equal times, so ties have one
  // expected order.
  std::stable_sort(conversations.begin(), conversations.end(),
                   [](const auto& a, const auto& b) { return a.last.time > b.last.time; });
  std::vector<std::string> expected;
  // The first page holds at most 20 rows, while the total checked below counts all conversations.
  for (std::size_t i = 0; i < 20 && i < conversations.size(); ++i)
    expected.push_back(TeCore::utf16_to_utf8(conversations[i].last.number));
  EXPECT_EQ(shown_numbers(), expected);
  EXPECT_EQ(bench.text(".nav .total"), std::to_string(conversations.size()));
  keep_image("page-1001-conversations.png");

  for (auto [folder, box] : {std::pair{2, model::Mailbox::inbox}, std::pair{3, model::Mailbox::sent}}) {
    click_folder(folder);
    const auto mailbox = demo_store().mailbox(box);
    EXPECT_EQ(bench.text(".nav .total"), std::to_string(mailbox.size())) << folder;
    bench.click(".nav .next");
    settle();
    EXPECT_EQ(bench.text(".nav .range"), "21-40") << folder;
    ASSERT_EQ(rows().size(), 20u);
    // The first row of page two is the 21st message, index 20. The text is converted to UTF-16
    // before it is cut, because four bytes of UTF-8 could end inside a character.
    EXPECT_EQ(TeCore::utf8_to_utf16(engine::css::select_first(row(0), ".message-txt").text()).substr(0, 4),
              mailbox[20].body.substr(0, 4))
        << folder;
  }
}

// A conversation with a contact is named by the address book's own text for
// the contact, also where it is not the family name then the given name
// ("João Silva", never "SilvaJoão").
TEST_F(DemoAccountTest, ConversationsNameContactsByTheirShownName) {
  open_page();
  const auto book = service().model().account(u"demo")->address_book;
  // Compares the last 11 characters, so a number with a country code matches one without:
  // "+8613000000004" has 14 characters and loses its first 3.
  const auto key = [](std::u16string number) {
    return number.size() > 11 ? number.substr(number.size() - 11) : number;
  };
  int latin = 0;
  for (const Element& row : rows()) {
    Element title = engine::css::select_first(row, ".from-title");
    const std::u16string number = TeCore::utf8_to_utf16(title.attribute("title"));
    for (const auto& [id, contact] : book.contacts()) {
      bool matches = false;
      for (const auto& field : contact.fields)
        matches =
            matches || (field.primary_type == model::kFieldTelephone && key(field.value) == key(number));
      if (!matches) continue;
      EXPECT_EQ(title.text(), TeCore::utf16_to_utf8(contact.display_name)) << title.attribute("title");
      // Counts the names that joining family and given name would get wrong. Without at least one
      // of them the test would also pass for a page that joins the two, hence the check after the
      // loop.
      if (contact.display_name != contact.last_name + contact.first_name) ++latin;
      break;
    }
  }
  EXPECT_GT(latin, 0) << "no conversation with a contact the service names otherwise";
}

// More conversations than fit: the scroll bar shows a thumb as long as the
// shown rows are of all, at the top, and lower after the wheel.
TEST_F(DemoAccountTest, TheScrollBarShowsItsThumbWhereTheListIs) {
  open_page({420, 640});
  Element bar = bench.find("#message-list widget[type=vscrollbar]");
  ASSERT_TRUE(engine::css::is_visible(bar));
  auto range = engine::controls::scroll_bar_of(bar);
  EXPECT_EQ(range.maximum, 20);  // one page of the mailbox
  // A page above zero but below the maximum means that some rows fit and others do not, which the
  // wheel step needs.
  EXPECT_GT(range.page, 0);
  EXPECT_LT(range.page, range.maximum);
  // The rows of the thumb at the bar's middle column, top to bottom.
  auto thumb_rows = [&] {
    // Paints anew on each call, so the same lambda measures the thumb before and after the wheel.
    const std::string png = engine::paint::render_to_png(bench.page().view(), 420, 640);
    painted_image image(png);
    std::vector<int> dark;
    auto box = bench.page().view().layout().box(bar, engine::layout::BoxArea::content);
    // An unreadable image or a bar without a box gives an empty result, which the callers assert
    // against.
    if (!image.ok() || !box) return dark;
    for (int y = box->y; y < box->y + box->height; ++y)
      if (image.red(box->x + box->width / 2, y) < 200) dark.push_back(y);
    return dark;
  };
  const std::vector<int> at_top = thumb_rows();
  ASSERT_FALSE(at_top.empty()) << "no thumb painted";
  // Kept before the wheel turns: one notch down must bring the second row to the top.
  const std::string second = shown_numbers().at(1);
  // Over a row's text, as the pointer usually is.
  bench.page().wheel(engine::css::select_first(row(3), ".message-txt"), -1);
  settle();
  EXPECT_EQ(shown_numbers().front(), second);
  const std::vector<int> lower = thumb_rows();
  ASSERT_FALSE(lower.empty());
  EXPECT_GT(lower.front(), at_top.front());
  // The thumb's length stands for the share of rows shown, which scrolling does not change; only
  // its place may differ.
  EXPECT_EQ(lower.size(), at_top.size());
}

TEST_F(DemoAccountTest, SearchDeleteAndEmptyTheTrash) {
  open_page();
  const auto inbox = demo_store().mailbox(model::Mailbox::inbox);
  const std::u16string known = inbox[5].body;
  // The event takes the address of a string that can be changed, so it gets its own copy and known
  // stays as the value to compare with.
  std::u16string text = known;
  bench.page().view().send_event(bench.find("#message-search-ctrl"), TeGui::EV_RESULT_PICKED,
                                 reinterpret_cast<std::uintptr_t>(&text));
  settle();
  bool found = false;
  for (const Element& row : rows())
    found |= TeCore::utf8_to_utf16(engine::css::select_first(row, ".message-txt").text()) == known;
  EXPECT_TRUE(found);
  bench.click("#message-search-ctrl img[btnid=\"6\"]");
  settle();

  click_folder(2);
  // The demo trash may already hold messages, so later counts are relative to this one.
  const std::size_t trashed = demo_store().mailbox(model::Mailbox::trash).size();
  check(0);
  check(1);
  answers.push_back(true);
  bench.click("button[btnid=\"106\"]");
  settle();
  EXPECT_EQ(demo_store().mailbox(model::Mailbox::trash).size(), trashed + 2);

  click_folder(5);
  EXPECT_EQ(bench.text(".nav .total"), std::to_string(trashed + 2));
  // One row is checked on purpose: button 109 must still empty the whole trash, down to 0 and not
  // to one message fewer.
  check(0);
  keep_image("page-1001-trash.png");
  answers.push_back(true);
  bench.click("button[btnid=\"109\"]");
  settle();
  EXPECT_EQ(demo_store().mailbox(model::Mailbox::trash).size(), 0u);
  EXPECT_TRUE(list().has_attribute("empty"));
}

}  // namespace
}  // namespace message_list_test
