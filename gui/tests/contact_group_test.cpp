// The contacts panel of the main page and its search box over the demo
// account: the real core reads the simulator's address book.
#include <filesystem>
#include <fstream>
#include <regex>

#include "base/string_table.h"
#include "contacts/contact_group_ctrl.h"
#include "devservice/model/model_file.h"
#include "devservice/reply.h"
#include "engine/controls/controls.h"
#include "engine/events/key_codes.h"
#include "engine/paint/render.h"
#include "message_list_fixture.h"
#include "tecore/settings/history.h"
#include "tecore/zrp/commands.h"

namespace message_list_test {
namespace {

using TeGui::contact_group_ctrl;

class ContactPanelTest : public MessageListTest {
 protected:
  void SetUp() override {
    MessageListTest::SetUp();
    model::load_model_file(service().model(), KILVO_DEMO_JSON);
    service().model().change(u"demo", [](model::Account& account) { account.session_id = "S1"; });
    bench.core().history().set_expanded_group_ids({});
  }

  void open_panel() {
    open_page({420, 1600});
    bench.click(".tab-strip li[panel=contacts]");
    settle_contacts();
  }

  void settle_contacts() { bench.settle("the contacts' reads", 2); }

  std::vector<Element> contact_rows(const char* role = "[role=option],[role=options]") const {
    return bench.page().find_all(std::string("#contact-group-list ") + role);
  }
  std::vector<std::string> names(const char* role = "[role=option],[role=options]") const {
    std::vector<std::string> shown;
    for (const Element& row : contact_rows(role))
      shown.push_back(engine::css::select_first(row, ".name").text());
    return shown;
  }
  void press(const Element& row, engine::events::MouseCommand how = engine::events::kMouseDown) {
    bench.page().view().mouse(how, engine::css::select_first(row, ".name"));
    bench.pump();
  }
  void choose_mode(int value) {
    bench.click("#contact-ctrl button[btnid=\"20\"][value=\"" + std::to_string(value) + "\"]");
    settle_contacts();
  }
  void search(std::u16string text) {
    bench.page().view().send_event(bench.find("#contact-group-list"), TeGui::EV_RESULT_PICKED,
                                   reinterpret_cast<std::uintptr_t>(&text));
    settle_contacts();  // the matches are read on a worker
  }
  void choose_from_menu(const Element& row, int item) {
    bench.page().view().mouse(engine::events::kMouseDown, row, engine::events::kPropButton);
    bench.page().view().mouse(engine::events::kMouseUp, row, engine::events::kPropButton);
    bench.pump();
    Element chosen = bench.find("#cm-contact-list li[id=\"" + std::to_string(item) + "\"]");
    bench.page().view().mouse(engine::events::kMouseDown, chosen);
    bench.page().view().mouse(engine::events::kMouseUp, chosen);
    bench.pump();
  }
  model::Account demo() { return *service().model().account(u"demo"); }
  void keep_image(const std::string& name) {
    std::filesystem::create_directories(KILVO_ARTIFACTS);
    const std::string png = engine::paint::render_to_png(bench.page().view(), 420, 900);
    ASSERT_FALSE(png.empty());
    std::ofstream(std::string(KILVO_ARTIFACTS) + "/" + name, std::ios::binary) << png;
  }
};

TEST_F(ContactPanelTest, GroupsShowTheirCountsAndStayExpandedAcrossReloads) {
  open_panel();
  ASSERT_EQ(contact_rows().size(), 6u) << bench.find("#contact-ctrl").outer_html();
  EXPECT_EQ(names(), (std::vector<std::string>{"家人 (24)", "同事 (23)", "朋友 (19)", "同学 (8)", "客户 (6)",
                                               "VIP (12)"}));
  press(contact_rows()[3]);  // 同学
  ASSERT_EQ(contact_rows().size(), 6u + 8u);
  EXPECT_TRUE(contact_rows()[3].has_state(engine::dom::kStateExpanded));
  EXPECT_EQ(contact_rows("[role=option]").size(), 8u);
  keep_image("page-1001-contacts-grouped.png");

  // The page goes and comes back: the group is still open.
  ASSERT_TRUE(bench.load_page(1001));
  bench.click(".tab-strip li[panel=contacts]");
  settle_contacts();
  EXPECT_EQ(bench.core().history().get_expanded_group_ids(), (std::set<unsigned>{4}));
  EXPECT_EQ(contact_rows().size(), 14u);
  press(contact_rows()[3]);
  EXPECT_EQ(contact_rows().size(), 6u);
}

TEST_F(ContactPanelTest, FrequencyAndRecencyPutContactsWithMessagesFirst) {
  open_panel();
  std::map<int, TeCore::Mdl::contact_status> status;
  TeCore::Svc::MessageService().get_contact_status(status);
  ASSERT_FALSE(status.empty());
  for (int mode : {2, 3}) {
    choose_mode(mode);
    const auto rows = contact_rows();
    ASSERT_FALSE(rows.empty()) << mode;
    // The first row has messages and shows their count with a time as title.
    Element count = engine::css::select_first(rows[0], ".status");
    EXPECT_TRUE(std::regex_match(count.text(), std::regex("[0-9]+条短信"))) << mode << count.text();
    EXPECT_FALSE(count.attribute("title").empty());
  }
  choose_mode(1);
  EXPECT_EQ(contact_rows().size(), 6u);
}

// The panel carries the core's contacts by reference and sorts them itself:
// the rows must come in the order of the core's own grouped read and of its
// pinyin-ordered list sorted by the mode's rule, ties as those sorts leave them.
TEST_F(ContactPanelTest, RowsComeInTheOrderOfTheCoresReads) {
  open_panel();
  const auto shown_name = [](const TeCore::Mdl::Contact& contact) {
    return TeCore::utf16_to_utf8(contact.getDisplayName(TeGui::load_string(32).c_str()));
  };
  std::map<int, TeCore::Mdl::Group> grouped;
  TeCore::Svc::ContactService().getGroupedContacts(grouped);
  ASSERT_FALSE(grouped.empty());
  std::vector<std::string> expected{names()[0]};  // the first group's row, then its members
  for (const auto& member : grouped.begin()->second.contacts) expected.push_back(shown_name(member));
  press(contact_rows()[0]);
  std::vector<std::string> rows = names();
  rows.resize(std::min(rows.size(), expected.size()));
  EXPECT_EQ(rows, expected);

  std::vector<TeCore::Mdl::Contact> contacts;
  TeCore::Svc::ContactService().getContacts(contacts, 0);
  std::map<int, TeCore::Mdl::contact_status> status;
  TeCore::Svc::MessageService().get_contact_status(status);
  for (int mode : {2, 3}) {
    std::vector<TeCore::Mdl::Contact> sorted = contacts;
    std::sort(sorted.begin(), sorted.end(), [&](const auto& a, const auto& b) {
      const auto sa = status.find(a.id), sb = status.find(b.id);
      const bool has_a = sa != status.end(), has_b = sb != status.end();
      if (has_a && has_b)
        return mode == 2 ? sa->second.count > sb->second.count : sa->second.last_time > sb->second.last_time;
      return has_a != has_b ? has_a : a.pinyin < b.pinyin;
    });
    choose_mode(mode);
    rows = names();
    ASSERT_GT(rows.size(), 20u) << mode;
    std::vector<std::string> wanted;
    for (std::size_t i = 0; i < rows.size() && i < sorted.size(); ++i)
      wanted.push_back(shown_name(sorted[i]));
    rows.resize(wanted.size());
    EXPECT_EQ(rows, wanted) << mode;
  }
}

TEST_F(ContactPanelTest, SearchRowsCarryOneNumberEachAndTheFilterButtonEndsTheSearch) {
  open_panel();
  const auto contact = demo().address_book.contacts().begin()->second;
  search(contact.display_name);
  const auto shown = names();
  ASSERT_FALSE(shown.empty());
  EXPECT_TRUE(shown[0].find(TeCore::utf16_to_utf8(contact.display_name) + "<") == 0) << shown[0];
  EXPECT_EQ(shown[0].back(), '>');
  EXPECT_TRUE(contact_rows()[0].has_state(engine::dom::kStateChecked));

  search(u"不存在的名字");
  EXPECT_TRUE(contact_rows().empty());
  bench.page().key(bench.find("#contact-group-list"), engine::events::kVkEnter);
  EXPECT_TRUE(recorder.of(TeGui::EV_OPEN_THREAD).empty());

  // The chosen filter button again: the box is cleared, the groups are back.
  choose_mode(1);
  EXPECT_EQ(contact_rows().size(), 6u);
}

TEST_F(ContactPanelTest, SearchBoxWaitsForAPauseAndClearsAtOnce) {
  open_panel();
  Element box = bench.find("#contact-search-ctrl");
  bench.type("#contact-search-ctrl input", "z");
  bench.advance(200);
  bench.type("#contact-search-ctrl input", "h");
  bench.advance(200);
  EXPECT_EQ(contact_rows().size(), 6u) << "the pause restarts with every key";
  bench.advance(60);
  EXPECT_TRUE(box.has_state(engine::dom::kStateBusy));
  settle_contacts();  // the matches are read on a worker
  EXPECT_GT(contact_rows().size(), 6u);
  EXPECT_TRUE(std::regex_search(names()[0], std::regex("<.*>$")));

  ASSERT_TRUE(bench.page().view().shown_popups().empty());
  bench.click("#contact-search-ctrl img[btnid=\"6\"]");
  EXPECT_FALSE(box.has_state(engine::dom::kStateBusy));
  EXPECT_EQ(engine::controls::value_text(bench.find("#contact-search-ctrl input")), "");
  EXPECT_EQ(contact_rows().size(), 6u);

  // A box emptied by keys searches for nothing and is not busy.
  bench.type("#contact-search-ctrl input", "z");
  bench.advance(260);
  bench.page().key(bench.find("#contact-search-ctrl input"), engine::events::kVkBackspace);
  bench.advance(260);
  EXPECT_FALSE(box.has_state(engine::dom::kStateBusy));
  EXPECT_EQ(contact_rows().size(), 6u);
}

TEST_F(ContactPanelTest, CardListsTheFieldsAndNumbersOpenConversations) {
  open_panel();
  press(contact_rows()[0]);
  Element card = bench.find("#contact-card");
  EXPECT_FALSE(bench.page().view().is_popup_shown(card)) << "a group row has no card";
  press(contact_rows()[1]);
  ASSERT_TRUE(bench.page().view().is_popup_shown(card));
  const int id = std::stoi(card.attribute("contact-id"));
  const auto book = demo().address_book;
  const auto* contact = book.contact(id);
  ASSERT_NE(contact, nullptr);
  EXPECT_EQ(bench.text("#contact-card h2.name"), TeCore::utf16_to_utf8(contact->display_name));
  Element mobile = bench.find("#contact-card .fields p[ctype=\"1\"] .field");
  EXPECT_EQ(bench.text("#contact-card .fields p[ctype=\"1\"] .label"), "手机");
  keep_image("page-1001-contact-card.png");
  bench.page().view().send_event(mobile, engine::events::kHyperlinkClick, 0, mobile);
  bench.pump();
  const auto opened = recorder.of(TeGui::EV_OPEN_THREAD);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(TeCore::utf16_to_utf8(opened[0].target.number), mobile.text());
  EXPECT_EQ(opened[0].target.name, contact->display_name);

  // The card goes with the conversation it opened instead of staying above it.
  EXPECT_FALSE(bench.page().view().is_popup_shown(card));

  // Double click writes to the contact, and the card goes too.
  press(contact_rows()[1], engine::events::kMouseDoubleClick);
  EXPECT_EQ(recorder.of(TeGui::EV_OPEN_THREAD).size(), 2u);
  EXPECT_FALSE(bench.page().view().is_popup_shown(card));

  // The cross in the card's head closes it.
  press(contact_rows()[1]);
  ASSERT_TRUE(bench.page().view().is_popup_shown(card));
  bench.click("#contact-card .close");
  EXPECT_FALSE(bench.page().view().is_popup_shown(card));

  // Its frame and padding are inside its width, so that it meets the
  // window's edge instead of reaching over it.
  press(contact_rows()[1]);
  ASSERT_TRUE(bench.page().view().is_popup_shown(card));
  const auto box =
      bench.page().view().layout().box(card, engine::layout::BoxArea::border, engine::layout::Origin::root);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->width, 250);
  // "编辑" asks for the manager (event 270), which opens in front: the card goes.
  bench.click("#contact-card a[linkid=\"6\"]");
  EXPECT_EQ(recorder.of(TeGui::EV_EDIT_CONTACT).size(), 1u);
  EXPECT_FALSE(bench.page().view().is_popup_shown(card));
}

// A contact whose top field is a company (it sorts before the phone) is
// written to at its phone field; one without a phone field is not written
// to at all.
TEST_F(ContactPanelTest, DoubleClickWritesToAPhoneFieldOnly) {
  service().model().change(u"demo", [](model::Account& account) {
    model::Contact company_first{0, u"甲", u"一", u"甲一", u"jia yi", {}};
    company_first.fields = {{0, model::kFieldCompany, {}, u"", model::pack_records({u"甲公司", u""})},
                            {0, model::kFieldTelephone, {}, u"", u"01012345678"}};
    model::Contact mail_only{0, u"乙", u"二", u"乙二", u"yi er", {}};
    mail_only.fields = {{0, 9, {}, u"", u"yi@example.cn"}};
    model::Group group{0, u"测试", {}};
    group.members = {account.address_book.put_contact(company_first),
                     account.address_book.put_contact(mail_only)};
    account.address_book.put_group(group);
  });
  open_panel();
  ASSERT_EQ(contact_rows().size(), 7u);
  press(contact_rows()[6]);
  ASSERT_EQ(names(), (std::vector<std::string>{"家人 (24)", "同事 (23)", "朋友 (19)", "同学 (8)", "客户 (6)",
                                               "VIP (12)", "测试 (2)", "甲一", "乙二"}));
  press(contact_rows()[7], engine::events::kMouseDoubleClick);
  auto opened = recorder.of(TeGui::EV_OPEN_THREAD);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].target.number, u"01012345678");
  press(contact_rows()[8], engine::events::kMouseDoubleClick);
  bench.page().key(bench.find("#contact-group-list"), engine::events::kVkEnter);
  EXPECT_EQ(recorder.of(TeGui::EV_OPEN_THREAD).size(), 1u) << "written to an e-mail address";
}

TEST_F(ContactPanelTest, DeleteAsksAndRemovesTheRow) {
  open_panel();
  press(contact_rows()[4]);  // 客户, six members
  Element row = contact_rows()[5];
  const std::string name = engine::css::select_first(row, ".name").text();
  answers = {false};
  choose_from_menu(row, 3);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_NE(TeCore::utf16_to_utf8(questions[0].text).find(name), std::string::npos);
  EXPECT_EQ(questions[0].page, &bench.page().view()) << "the main page's window owns the question";
  EXPECT_EQ(contact_rows("[role=option]").size(), 6u);

  answers = {true};
  choose_from_menu(contact_rows()[5], 3);
  EXPECT_EQ(contact_rows("[role=option]").size(), 5u);
  EXPECT_EQ(names()[4], "客户 (5)");
}

// A delete the service's answer fails (a reply that is no frame) is not a
// silent loss: the page's notification bar says so, and the row comes back
// with the book read again.
TEST_F(ContactPanelTest, AFailedDeleteBringsTheRowBackAndSaysSo) {
  open_panel();
  press(contact_rows()[4]);  // 客户, six members
  service().push_command_reply(TeCore::Zrp::Cmd::CONTACT_DELETE, kilvo::dev::Reply::octets("not a frame"));
  answers = {true};
  choose_from_menu(contact_rows()[5], 3);
  EXPECT_EQ(contact_rows("[role=option]").size(), 5u);
  ASSERT_TRUE(bench.pump_until([&] { return bench.text("#notifier").find("网络错误") != std::string::npos; }))
      << bench.text("#notifier");
  settle_contacts();
  EXPECT_EQ(contact_rows("[role=option]").size(), 6u);
  EXPECT_EQ(names()[4], "客户 (6)");
}

}  // namespace
}  // namespace message_list_test
