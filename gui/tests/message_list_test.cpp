// The message list of page 1001 against the simulator's store: paging,
// rows, signals, search and the stamps that keep late replies out.
#include <boost/thread/thread.hpp>
#include <chrono>

#include "common/requests_in_flight.h"
#include "devservice/reply.h"
#include "engine/paint/render.h"
#include "message_list_fixture.h"
#include "painted_image.h"
#include "tecore/services/contact_service.h"
#include "tecore/session/actions.h"
#include "tecore/zrp/reply_records.h"
#include "testing/list_handlers.h"

namespace message_list_test {
namespace {

using TeCore::Mdl::Message;

std::string nav_text(const TeGui::testing::GuiBench& bench) {
  return bench.text(".nav .range") + " " + bench.text(".nav .total");
}

bool link_shown(const TeGui::testing::GuiBench& bench, const char* link) {
  return !bench.find(std::string(".nav ") + link).has_state(engine::dom::kStateDisabled);
}

TEST_F(MessageListTest, FortyFiveConversationsPageByTwenty) {
  fill_conversations(45);
  open_page();
  ASSERT_EQ(rows().size(), 20u);
  EXPECT_EQ(shown_names().front(), "13910000044");  // the newest first
  EXPECT_EQ(nav_text(bench), "1-20 45");
  EXPECT_FALSE(link_shown(bench, ".first"));
  EXPECT_FALSE(link_shown(bench, ".prev"));
  EXPECT_TRUE(link_shown(bench, ".next"));
  EXPECT_FALSE(link_shown(bench, ".last"));  // 1 is not below 3 - 2

  bench.click(".nav .next");
  settle();
  bench.click(".nav .next");
  settle();
  EXPECT_EQ(nav_text(bench), "41-45 45");
  // The links that lead nowhere take no room: the range and the total stand
  // at the right edge, where they are on the first page.
  auto& layout = bench.page().view().layout();
  const auto nav = layout.box(bench.find(".nav"), engine::layout::BoxArea::content);
  const auto total = layout.box(bench.find(".nav .total"), engine::layout::BoxArea::margin);
  ASSERT_TRUE(nav && total);
  EXPECT_NEAR(total->x + total->width, nav->x + nav->width, 1);
  ASSERT_EQ(rows().size(), 5u);
  EXPECT_EQ(shown_names().back(), "13910000000");
  EXPECT_FALSE(link_shown(bench, ".next"));
  EXPECT_TRUE(link_shown(bench, ".first"));

  bench.click(".nav .first");
  settle();
  EXPECT_EQ(nav_text(bench), "1-20 45");
}

TEST_F(MessageListTest, RowsShowNamesNumbersAndSafeBodies) {
  store([](model::MessageStore& messages) {
    messages.put(
        stored(u"13800000009", u"<b>hi</b> & see http://x.example/a?b=1&c=2 or file:///etc/passwd", 0, 2000));
    messages.put(stored(u"13800000002", u"ok", 1, 1000));
  });
  service().model().change(u"alice", [](model::Account& account) {
    account.address_book.put_contact(
        {2, u"<Li>", u"Lei", u"<Li>Lei", u"li lei", {{0, model::kFieldTelephone, {6}, u"", u"13800000002"}}});
  });
  open_page();
  ASSERT_EQ(rows().size(), 2u);
  Element stranger = engine::css::select_first(row(0), ".from-title");
  EXPECT_EQ(stranger.text(), "13800000009");
  EXPECT_TRUE(stranger.has_attribute("link"));
  EXPECT_EQ(stranger.attribute("title"), "13800000009");
  Element known = engine::css::select_first(row(1), ".from-title");
  EXPECT_EQ(known.text(), "<Li>Lei");  // text, not markup
  EXPECT_FALSE(known.has_attribute("link"));
  EXPECT_EQ(known.attribute("title"), "13800000002");
  EXPECT_EQ(row(1).attribute("msg-dir"), "1");

  Element body = engine::css::select_first(row(0), ".message-txt");
  EXPECT_EQ(engine::css::select_all(body, "b").size(), 0u);
  const auto links = engine::css::select_all(body, "a");
  ASSERT_EQ(links.size(), 1u);  // file: stays text
  EXPECT_EQ(links[0].attribute("href"), "http://x.example/a?b=1&c=2");
  EXPECT_TRUE(links[0].has_attribute("external"));
  EXPECT_NE(body.inner_html().find("href=\"http://x.example/a?b=1&amp;c=2\""), std::string::npos);
  EXPECT_NE(body.text().find("<b>hi</b> & see"), std::string::npos);
  EXPECT_EQ(body.attribute("body"), "<b>hi</b> & see http://x.example/a?b=1&c=2 or file:///etc/passwd");
}

// The sign-in fetches the address book while the main page loads; on a big
// one that is megabytes, and the conversations must not wait behind it: they
// show with their numbers, as plain text (a known number is not offered for
// adding), and with their names once the book is in; a number the book does
// not know then becomes the blue link that adds it.
TEST_F(MessageListTest, TheFirstPageDoesNotWaitForTheAddressBookUnderWay) {
  store([](model::MessageStore& messages) {
    messages.put(stored(u"13800000002", u"ok", 0, 1000));
    messages.put(stored(u"13900009999", u"who", 0, 900));
  });
  service().model().change(u"alice", [](model::Account& account) {
    account.address_book.put_contact(
        {2, u"Li", u"Lei", u"Li Lei", u"li lei", {{0, model::kFieldTelephone, {6}, u"", u"13800000002"}}});
  });
  auto gate = std::make_shared<kilvo::dev::ReplyGate>();
  kilvo::dev::Reply book = kilvo::dev::Reply::utf16(
      uR"({"contacts":[[2,"Li","Lei","","","","Li Lei","li lei",[[1,2,8,"6","","13800000002"]]]],"groups":[],"group_contacts":{}})");
  book.gate = gate;
  service().push_path_reply("/fetch_data.php", book);
  boost::thread sign_in_refresh = TeCore::Svc::ContactService::init_data();
  ASSERT_TRUE(gate->wait_for_arrivals(1, std::chrono::seconds(10))) << "the book's request never came";
  bench.page().view().layout().set_viewport({420, 1600});
  ASSERT_TRUE(bench.load_page(1001));
  ASSERT_TRUE(bench.pump_until([this] { return rows().size() == 2u; }))
      << "the list waited for the address book";
  EXPECT_EQ(shown_names(), (std::vector<std::string>{"13800000002", "13900009999"}));
  const auto sender = [this](std::size_t index) {
    return engine::css::select_first(row(index), ".from-title");
  };
  const std::string plain_colour = bench.page().style(sender(0), "color");
  for (std::size_t index : {0u, 1u}) EXPECT_FALSE(sender(index).has_attribute("link")) << index;
  gate->open();
  sign_in_refresh.join();
  settle();
  EXPECT_EQ(shown_names(), (std::vector<std::string>{"Li Lei", "13900009999"}));
  EXPECT_EQ(sender(0).attribute("title"), "13800000002");
  EXPECT_FALSE(sender(0).has_attribute("link"));
  EXPECT_TRUE(sender(1).has_attribute("link"));
  EXPECT_EQ(bench.page().style(sender(0), "color"), plain_colour);
  EXPECT_NE(bench.page().style(sender(1), "color"), plain_colour);
}

TEST_F(MessageListTest, EmptyFolderShowsTheEmptyTextAndHidesTheNav) {
  open_page();
  EXPECT_TRUE(list().has_attribute("empty"));
  EXPECT_EQ(bench.page().style(bench.find(".empty-msg"), "visibility"), "visible");
  EXPECT_TRUE(bench.find(".nav").has_state(engine::dom::kStateDisabled));
  EXPECT_EQ(rows().size(), 0u);
}

TEST_F(MessageListTest, SpamElsewhereRaisesTheSpamLineWithoutReloading) {
  fill_conversations(3);
  open_page();
  const std::size_t loads = requests_to("/loadThreads.php");
  Message spam;
  spam.status = Message::STATUS_DELIVERED;
  spam.notice_value = 0x20;
  bench.signals().signalMessageChanged(TeCore::Svc::MESSAGE_NEW, spam);
  settle();
  EXPECT_EQ(requests_to("/loadThreads.php"), loads);
  const auto lines = recorder.of(TeGui::EV_NOTIFY);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().reason, TeGui::NOTIFY_SPAM_RECEIVED);

  Message plain = spam;
  plain.notice_value = 0;
  bench.signals().signalMessageChanged(TeCore::Svc::MESSAGE_NEW, plain);
  settle();
  EXPECT_EQ(requests_to("/loadThreads.php"), loads + 1);
}

TEST_F(MessageListTest, OnlyTheFinalSyncReportReloadsAndKeepsTheChecks) {
  fill_conversations(5);
  open_page();
  check(1);
  check(3);
  const std::size_t loads = requests_to("/loadThreads.php");
  TeCore::Zrp::ZRPMsgSyncStatus report;
  report.remaining = 7;
  bench.signals().signalMessageChanged(TeCore::Svc::MESSAGE_SYNC_STATUS, report);
  settle();
  EXPECT_EQ(requests_to("/loadThreads.php"), loads);

  // A new conversation arrives meanwhile: the checks follow their rows.
  store([](model::MessageStore& messages) { messages.put(stored(u"13700000000", u"new", 0, 3000000)); });
  report.remaining = 0;
  bench.signals().signalMessageChanged(TeCore::Svc::MESSAGE_SYNC_STATUS, report);
  settle();
  EXPECT_EQ(requests_to("/loadThreads.php"), loads + 1);
  ASSERT_EQ(rows().size(), 6u);
  for (std::size_t i = 0; i < 6; ++i)
    EXPECT_EQ(row(i).has_state(engine::dom::kStateChecked), i == 2 || i == 4) << i;
}

// The list follows what changes under it: a contact added for a number
// names its conversation, and a send to two new numbers shows both
// conversations, without the user reloading.
TEST_F(MessageListTest, AddedContactsAndSendsToSeveralNumbersShowAtOnce) {
  fill_conversations(2);
  open_page();
  ASSERT_EQ(shown_names(), (std::vector<std::string>{"13910000001", "13910000000"}));

  TeCore::Mdl::Contact contact;
  contact.last_name = u"王";
  contact.first_name = u"小二";
  TeCore::Mdl::ContactField mobile;
  mobile.data.value = u"13910000001";
  mobile.setVCardType(TeCore::Zrp::FIELD_MOBILE);
  contact.fields.push_back(mobile);
  TeCore::Svc::ContactService(bench.signals()).insertContact(contact);
  ASSERT_GT(contact.id, 0);
  bench.pump();
  bench.advance(300);  // the names are read once a burst of changes is over
  settle();
  EXPECT_EQ(shown_names(), (std::vector<std::string>{"王小二", "13910000000"}));

  TeCore::Svc::MessageService(bench.signals()).sendMessage(u"两个人", {u"13700000001", u"13700000002"});
  settle();
  ASSERT_EQ(rows().size(), 4u);
  std::vector<std::string> top = shown_names();
  top.resize(2);
  std::sort(top.begin(), top.end());
  EXPECT_EQ(top, (std::vector<std::string>{"13700000001", "13700000002"}));
}

TEST_F(MessageListTest, SearchShowsAllResultsAndClearingLoadsOnce) {
  fill_conversations(30);
  open_page();
  std::u16string text = u"body 1";
  bench.page().view().send_event(bench.find("#message-search-ctrl"), TeGui::EV_RESULT_PICKED,
                                 reinterpret_cast<std::uintptr_t>(&text));
  settle();
  const std::size_t found = rows().size();
  EXPECT_EQ(found, 11u);  // "body 1" and "body 10" to "body 19"
  EXPECT_EQ(nav_text(bench), "1-11 11");
  EXPECT_FALSE(link_shown(bench, ".next"));

  // The box reports its emptied text, the clear button is clicked, and the
  // box reports the empty text again when told to clear.
  const std::size_t loads = requests_to("/loadThreads.php");
  std::u16string empty;
  bench.page().view().send_event(bench.find("#message-search-ctrl"), TeGui::EV_RESULT_PICKED,
                                 reinterpret_cast<std::uintptr_t>(&empty));
  bench.click("#message-search-ctrl img[btnid=\"6\"]");
  bench.page().view().send_event(bench.find("#message-search-ctrl"), TeGui::EV_RESULT_PICKED,
                                 reinterpret_cast<std::uintptr_t>(&empty));
  settle();
  EXPECT_EQ(requests_to("/loadThreads.php"), loads + 1);
  EXPECT_EQ(nav_text(bench), "1-20 30");
}

TEST_F(MessageListTest, RemovedMessagesRepeatTheSearch) {
  fill_conversations(5);
  open_page();
  std::u16string text = u"body";
  bench.page().view().send_event(bench.find("#message-search-ctrl"), TeGui::EV_RESULT_PICKED,
                                 reinterpret_cast<std::uintptr_t>(&text));
  settle();
  const std::size_t loads = requests_to("/loadThreads.php");
  const std::size_t searches = requests_to("/searchMessages.php");
  bench.signals().signalMessageChanged(TeCore::Svc::MESSAGES_REMOVED, std::vector<int>{1});
  settle();
  EXPECT_EQ(requests_to("/loadThreads.php"), loads);
  EXPECT_EQ(requests_to("/searchMessages.php"), searches + 1);
  EXPECT_EQ(rows().size(), 5u);
}

TEST_F(MessageListTest, ALateReplyOfAnEarlierFolderIsDropped) {
  fill_conversations_and_trash();
  open_page();
  // The inbox reply is held back until the trash has answered.
  auto gate = std::make_shared<kilvo::dev::ReplyGate>();
  auto held = kilvo::dev::Reply::utf16(
      uR"({"total":1,"cur_page":1,"delta":20,"data":[[77,9,0,"","late inbox","13500000000",0,1,1000,1000,1]]})");
  held.gate = gate;
  service().push_path_reply("/messageBox.php", held);
  bench.click("button[btnid=\"16\"][value=\"2\"]");
  ASSERT_TRUE(gate->wait_for_arrivals(1, std::chrono::seconds(60)));
  // The trash answers while the inbox reply waits (settling would wait for
  // that one too, until the core gives it up).
  bench.click("button[btnid=\"16\"][value=\"5\"]");
  ASSERT_TRUE(bench.pump_until([this] {
    return !list().has_state(engine::dom::kStateBusy) && rows().size() == 1u && nav_text(bench) == "1-1 1";
  })) << "the trash did not answer";
  EXPECT_EQ(TeGui::requests_in_flight::instance().count(), 1);  // the inbox's, still held
  gate->open();
  settle();
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(engine::css::select_first(row(0), ".message-txt").text(), "in the trash");
  EXPECT_EQ(nav_text(bench), "1-1 1");
}

// A list that goes while its load is out is never reached by the answer:
// the request adapter drops it, as the model keeps no life of its own.
TEST_F(MessageListTest, AListRemovedWhileItLoadsIsNotTouched) {
  fill_conversations_and_trash();
  open_page();
  auto gate = std::make_shared<kilvo::dev::ReplyGate>();
  auto held = kilvo::dev::Reply::utf16(
      uR"({"total":1,"cur_page":1,"delta":20,"data":[[77,9,0,"","late inbox","13500000000",0,1,1000,1000,1]]})");
  held.gate = gate;
  service().push_path_reply("/messageBox.php", held);
  bench.click("button[btnid=\"16\"][value=\"2\"]");
  ASSERT_TRUE(gate->wait_for_arrivals(1, std::chrono::seconds(60)));
  list().remove();
  bench.pump();
  gate->open();
  settle();
  EXPECT_FALSE(bench.exists("#message-ctrl"));
  EXPECT_EQ(TeGui::requests_in_flight::instance().count(), 0);
}

// Each list element has a handler and a model of its own: a second list on
// the page shows the trash while the first keeps its conversations, and a
// signal reloads each in its own folder.
TEST_F(MessageListTest, TwoListsOnOnePageKeepTheirOwnFolderAndRows) {
  TeGui::testing::list_handlers<TeGui::message_ctrl> lists{"message-ctrl", bench.registry()};
  fill_conversations_and_trash();
  open_page();
  Element first = list();
  Element second = first.clone();
  second.remove_attribute("name");  // not a panel of the tabs
  first.parent().insert(second, first.index() + 1);
  auto rows_of = [](const Element& messages) { return engine::css::select_all(messages, "[role=option]"); };
  ASSERT_TRUE(bench.pump_until([&] { return rows_of(second).size() == 3u; }))
      << "the second list loaded nothing";
  settle();

  bench.page().click(engine::css::select_first(second, "button[btnid=\"16\"][value=\"5\"]"));
  settle();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "after the click" : "after a signal");
    if (round == 1) {
      bench.signals().signalMessageChanged(TeCore::Svc::MESSAGES_REMOVED, std::vector<int>{});
      settle();
    }
    ASSERT_EQ(rows_of(first).size(), 3u);
    ASSERT_EQ(rows_of(second).size(), 1u);
    EXPECT_EQ(engine::css::select_first(rows_of(second)[0], ".message-txt").text(), "in the trash");
    EXPECT_EQ(engine::css::select_first(rows_of(first)[0], ".from-title").text(), "13910000002");
    ASSERT_TRUE(lists.handler_for(first) && lists.handler_for(second));
    EXPECT_EQ(lists.handler_for(first)->model().folder(), TeCore::Svc::VIEW_THREADS);
    EXPECT_EQ(lists.handler_for(second)->model().folder(), TeCore::Svc::VIEW_DELETED);
  }
}

TEST_F(MessageListTest, FreshInstallPageSizeZeroCountsAsTen) {
  TeGui::core().settings->set_delta(0);
  fill_conversations(12);
  open_page();
  EXPECT_EQ(rows().size(), 10u);
  EXPECT_EQ(nav_text(bench), "1-10 12");
}

TEST_F(MessageListTest, ElementCountStaysRowsPlusOne) {
  fill_conversations(60);
  TeGui::core().settings->set_delta(50);
  open_page();
  Element container = bench.find("#message-list [role=container]");
  const std::size_t elements = container.child_count();
  EXPECT_GT(elements, 1u);
  EXPECT_LT(elements, 50u);
  bench.click("button[btnid=\"16\"][value=\"2\"]");
  settle();
  EXPECT_EQ(container.child_count(), elements);
}

// A line in the notification bar must not move the list under the pointer:
// the rows stay where they are, pixel for pixel, and the line is painted.
TEST_F(MessageListTest, TheNotifierLineLeavesTheRowsWhereTheyAre) {
  fill_conversations(20);
  open_page({420, 640});
  auto& layout = bench.page().view().layout();
  const auto first_row = layout.box(row(0));
  ASSERT_TRUE(first_row);
  const std::string before = engine::paint::render_to_png(bench.page().view(), 420, 640);
  bench.page().view().send_event(bench.find("#notifier"), TeGui::EV_NOTIFY, TeGui::NOTIFY_SPAM_RECEIVED);
  bench.pump();
  const std::string after = engine::paint::render_to_png(bench.page().view(), 420, 640);
  EXPECT_EQ(layout.box(row(0)), first_row);
  TeGui::testing::painted_image old_image(before), new_image(after);
  ASSERT_TRUE(old_image.ok() && new_image.ok());
  const auto list = layout.box(bench.find("#message-list"));
  ASSERT_TRUE(list);
  int moved = 0;
  for (int y = list->y; y < list->y + list->height; ++y)
    for (int x = list->x; x < list->x + list->width; ++x) moved += old_image.rgb(x, y) != new_image.rgb(x, y);
  EXPECT_EQ(moved, 0) << "pixels of the list changed";
  const auto bar = layout.box(bench.find("#notifier"));
  ASSERT_TRUE(bar);
  EXPECT_EQ(new_image.rgb(bar->x + bar->width - 4, bar->y + bar->height / 2), 0xfff6ccu) << "no line painted";
}

// Rows left without an item after a shorter load show nothing, whatever
// the item they showed before (the arrow of a sent message included).
TEST_F(MessageListTest, RowsWithoutAnItemPaintNothing) {
  store([](model::MessageStore& messages) {
    for (int i = 0; i < 5; ++i)
      messages.put(stored(u"1380000000" + std::u16string(1, u'0' + i), u"sent " + std::u16string(1, u'a' + i),
                          1, 1000 + i));
  });
  open_page({420, 640});
  ASSERT_EQ(rows().size(), 5u);
  std::u16string text = u"sent a";
  bench.page().view().send_event(bench.find("#message-search-ctrl"), TeGui::EV_RESULT_PICKED,
                                 reinterpret_cast<std::uintptr_t>(&text));
  settle();
  ASSERT_EQ(rows().size(), 1u);
  const std::string png = engine::paint::render_to_png(bench.page().view(), 420, 640);
  TeGui::testing::painted_image image(png);
  ASSERT_TRUE(image.ok());
  Element container = bench.find("#message-list [role=container]");
  auto& layout = bench.page().view().layout();
  for (std::size_t i = 1; i < 5; ++i) {
    const auto box = layout.box(container.child(i));
    ASSERT_TRUE(box) << i;
    int painted = 0;
    for (int y = box->y; y < box->y + box->height; ++y)
      for (int x = box->x; x < box->x + box->width; ++x) painted += image.rgb(x, y) != 0xffffffu;
    EXPECT_EQ(painted, 0) << "row " << i << " without an item shows something";
  }
}

// While the first page is on its way the list looks like one that loads:
// nothing to act on, no paging, no scroll bar, and the loading text in the
// middle of the list, in the list's grey.
TEST_F(MessageListTest, ALoadingListOffersNothingToActOn) {
  fill_conversations(45);
  auto gate = std::make_shared<kilvo::dev::ReplyGate>();
  service().hold_model_replies(gate);
  bench.page().view().layout().set_viewport({420, 640});
  ASSERT_TRUE(bench.load_page(1001));
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!gate->wait_for_arrivals(1, std::chrono::milliseconds(1))) {
    ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "waited for the first page's request";
    bench.pump();
  }
  bench.pump();
  EXPECT_TRUE(disabled("button[btnid=\"106\"]"));
  EXPECT_TRUE(disabled("button[btnid=\"107\"]"));
  for (const char* link : {".first", ".prev", ".next", ".last"})
    EXPECT_FALSE(engine::css::is_visible(bench.find(std::string(".nav ") + link))) << link;
  EXPECT_FALSE(engine::css::is_visible(bench.find("#message-list widget[type=vscrollbar]")));
  const std::string png = engine::paint::render_to_png(bench.page().view(), 420, 640);
  TeGui::testing::painted_image image(png);
  ASSERT_TRUE(image.ok());
  auto& layout = bench.page().view().layout();
  const auto busy = layout.box(bench.find(".busy-msg"));
  ASSERT_TRUE(busy);
  int left = busy->x + busy->width, right = busy->x;
  for (int y = busy->y; y < busy->y + busy->height; ++y)
    for (int x = busy->x; x < busy->x + busy->width; ++x)
      if (image.red(x, y) < 0xc0) left = std::min(left, x), right = std::max(right, x);
  ASSERT_LT(left, right) << "no loading text painted";
  EXPECT_LT(std::abs((left + right) / 2 - (busy->x + busy->width / 2)), 8)
      << "the loading text is not centred";
  EXPECT_GT(busy->height, 40) << "the loading text has no room around it";
  service().hold_model_replies(nullptr);
  gate->open();
  settle();
  EXPECT_FALSE(rows().empty());
  EXPECT_TRUE(engine::css::is_visible(bench.find(".nav .next")));
  EXPECT_TRUE(engine::css::is_visible(bench.find("#message-list widget[type=vscrollbar]")));
}

// One conversation more than the whole rows: the last one is cut at the
// bottom, and the scroll bar shows with its thumb to reach it.
TEST_F(MessageListTest, AnItemBelowTheWholeRowsGetsAScrollBar) {
  fill_conversations(40);
  open_page({420, 640});
  auto& layout = bench.page().view().layout();
  const auto visible = layout.box(bench.find("#message-list [role=list]"), engine::layout::BoxArea::content);
  const auto first = layout.box(row(0), engine::layout::BoxArea::margin);
  ASSERT_TRUE(visible && first && first->height > 0);
  const int whole_rows = visible->height / first->height;
  ASSERT_GT(whole_rows, 2);
  // A page of one conversation more than whole rows fit.
  TeGui::core().settings->set_delta(static_cast<unsigned>(whole_rows + 1));
  click_folder(1);
  ASSERT_EQ(bench.text(".nav .range"), "1-" + std::to_string(whole_rows + 1));
  Element bar = bench.find("#message-list widget[type=vscrollbar]");
  ASSERT_TRUE(engine::css::is_visible(bar))
      << whole_rows + 1 << " conversations in " << whole_rows << " rows";
  const std::string png = engine::paint::render_to_png(bench.page().view(), 420, 640);
  TeGui::testing::painted_image image(png);
  const auto box = layout.box(bar, engine::layout::BoxArea::content);
  ASSERT_TRUE(image.ok() && box);
  int thumb = 0;
  for (int y = box->y; y < box->y + box->height; ++y) thumb += image.red(box->x + box->width / 2, y) < 200;
  EXPECT_GT(thumb, 0) << "no thumb painted";
}

}  // namespace
}  // namespace message_list_test
