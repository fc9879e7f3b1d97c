// Checking rows and acting on them, against the simulator's store.
#include "devservice/reply.h"
#include "message_list_fixture.h"
#include "tecore/session/actions.h"
#include "tecore/zrp/reply_records.h"

namespace message_list_test {
namespace {

using TeCore::Mdl::Message;

// Reads the states in list order, so an index in an expected vector is the row's index. Comparing
// the whole vector also catches a row that was checked by mistake and a wrong number of rows.
std::vector<bool> checks(const std::vector<Element>& rows) {
  std::vector<bool> checked;
  for (const Element& row : rows) checked.push_back(row.has_state(engine::dom::kStateChecked));
  return checked;
}

class MessageActionsTest : public MessageListTest {
 protected:
  // Conversation A (3 messages), B (4), C (1) and D (1), the newest first
  // D, C, B, A; one old message of E in the trash.
  void fill_mailbox() {
    // The last argument orders the rows: 400 for D comes before 300 for C, 203 for B's newest and
    // 102 for A's newest.
    store([](model::MessageStore& messages) {
      for (int i = 0; i < 3; ++i) messages.put(stored(u"13000000001", u"a", 0, 100 + i));
      for (int i = 0; i < 4; ++i) messages.put(stored(u"13000000002", u"b", 0, 200 + i));
      messages.put(stored(u"13000000003", u"c", 1, 300));
      messages.put(stored(u"+8613000000004", u"d", 0, 400));
      // E's message makes the trash start at 1, so counts taken after a delete are one higher than
      // the number of messages moved.
      auto trashed = stored(u"13000000005", u"e", 0, 50);
      trashed.trash = true;
      messages.put(trashed);
    });
  }
  // Asks the service's store, not the page, so a delete counts only once it has reached the
  // service.
  std::size_t in_trash() {
    return service().model().account(u"alice")->messages.mailbox(model::Mailbox::trash).size();
  }
  // Includes messages in the trash. A move to the trash leaves this count alone and a permanent
  // delete lowers it, which is how the tests tell the two apart.
  std::size_t stored_messages() { return service().model().account(u"alice")->messages.messages().size(); }
};

TEST_F(MessageActionsTest, ShiftChecksAndUnchecksTheRangeFromTheAnchor) {
  fill_conversations(8);
  open_page();
  check(1);
  check(4, engine::events::kShiftKey);
  EXPECT_EQ(checks(rows()), (std::vector<bool>{false, true, true, true, true, false, false, false}));
  // The Shift press on row 4 also made row 4 the new anchor. Had the anchor stayed at row 1, this
  // press would cover rows 1 and 2 and leave 3 and 4 checked.
  check(2, engine::events::kShiftKey);  // checked: unchecks 4 down to 2
  EXPECT_EQ(checks(rows()), (std::vector<bool>{false, true, false, false, false, false, false, false}));
  check(6, engine::events::kShiftKey | engine::events::kCtrlKey);  // not Shift alone: that row only
  EXPECT_EQ(checks(rows()), (std::vector<bool>{false, true, false, false, false, false, true, false}));
}

TEST_F(MessageActionsTest, AReloadKeepsChecksButNotTheAnchor) {
  fill_conversations(8);
  open_page();
  check(7);
  // The folder is clicked again: checks kept, rows replaced.
  store([](model::MessageStore& messages) {
    // Three different numbers make three new conversations, and their late times put them above
    // the eight already there.
    for (int i = 0; i < 3; ++i)
      messages.put(stored(u"1370000000" + std::u16string(1, u'0' + i), u"n", 0, 5000000 + i));
  });
  click_folder(1);
  ASSERT_EQ(rows().size(), 11u);
  // The row checked as 7 now stands at 7 + 3 = 10, so the check followed the conversation and not
  // the position.
  EXPECT_TRUE(row(10).has_state(engine::dom::kStateChecked));
  // The old anchor named another row: Shift now checks the pressed row alone.
  check(2, engine::events::kShiftKey);
  // With the anchor still at 7, the press on row 2 would have checked rows 2 to 7. Only row 2 and
  // the kept row 10 may be checked.
  EXPECT_EQ(checks(rows()),
            (std::vector<bool>{false, false, true, false, false, false, false, false, false, false, true}));
}

// Checks kept for a reload the phone's signals started must not come back
// after the user moved on while that reload was under way: neither on rows
// of another folder or of search results that happen to share an id, nor
// after "uncheck all".
TEST_F(MessageActionsTest, ChecksKeptForAReloadDoNotOutliveTheViewTheyBelongTo) {
  // Signals reach the list as the loop runs: pump until the requests wait.
  auto held_until = [this](const kilvo::dev::ReplyGate& gate, std::size_t count) {
    // The deadline turns a request that never comes into a failure instead of an endless loop. The
    // wait on the gate is only a millisecond long because the loop has to be pumped in between for
    // the request to be sent at all.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!gate.wait_for_arrivals(count, std::chrono::milliseconds(1))) {
      ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "waited for " << count << " held replies";
      bench.pump();
    }
  };
  struct Case {
    const char* what;
    std::function<void()> act;
    std::size_t replies_held;  // the reload's and the new view's
  };
  const Case cases[] = {
      {"uncheck all", [this] { bench.click("a[linkid=\"2\"]"); }, 1},
      {"a switch to the inbox", [this] { bench.click("button[btnid=\"16\"][value=\"2\"]"); }, 2},
      {"a search",
       [this] {
         // The event carries the address of this local, which is valid only until the lambda
         // returns, so the list must have taken the text by the time send_event is back.
         std::u16string text = u"body";
         bench.page().view().send_event(bench.find("#message-search-ctrl"), TeGui::EV_RESULT_PICKED,
                                        reinterpret_cast<std::uintptr_t>(&text));
       },
       2},
  };
  // Conversations, inbox and search results all show five rows here, so checks wrongly kept for
  // rows 1 and 3 would have rows to land on in each view.
  fill_conversations(5);
  open_page();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    click_folder(1);
    ASSERT_EQ(checks(rows()), std::vector<bool>(5, false)) << "the case before left checks";
    check(1);
    check(3);
    // A new gate for each case starts counting arrivals from zero. It goes in only after the
    // folder is shown and the rows are checked, so the first reply it holds is that of the reload.
    auto gate = std::make_shared<kilvo::dev::ReplyGate>();
    service().hold_model_replies(gate);
    TeCore::Zrp::ZRPMsgSyncStatus report;
    report.remaining = 0;
    bench.signals().signalMessageChanged(TeCore::Svc::MESSAGE_SYNC_STATUS, report);
    // Without this wait the action could run before the reload has begun, and the case would pass
    // without testing the overlap.
    held_until(*gate, 1);  // the reload the signal started
    c.act();
    held_until(*gate, c.replies_held);
    // The gate is taken out of the service first, so that requests made from here on are not held,
    // and then opened to let the waiting replies through. settle() needs both.
    service().hold_model_replies(nullptr);
    gate->open();
    settle();
    ASSERT_EQ(rows().size(), 5u);
    EXPECT_EQ(checks(rows()), std::vector<bool>(5, false));
  }
}

TEST_F(MessageActionsTest, ButtonsFollowTheChecksAndEveryLoad) {
  fill_conversations(4);
  open_page();
  // Button 106 needs at least one checked row and 107 exactly one, so the steps go through none,
  // one and two checked rows.
  EXPECT_TRUE(disabled("button[btnid=\"106\"]"));
  EXPECT_TRUE(disabled("button[btnid=\"107\"]"));
  check(0);
  EXPECT_FALSE(disabled("button[btnid=\"106\"]"));
  EXPECT_FALSE(disabled("button[btnid=\"107\"]"));
  check(1);
  EXPECT_FALSE(disabled("button[btnid=\"106\"]"));
  EXPECT_TRUE(disabled("button[btnid=\"107\"]"));
  bench.click(".action-panel a[linkid=\"2\"]");
  EXPECT_TRUE(disabled("button[btnid=\"106\"]"));
  // Checks all rows again so that the change of folder below has checks to drop.
  bench.click(".action-panel a[linkid=\"1\"]");
  EXPECT_EQ(checks(rows()), (std::vector<bool>(4, true)));
  click_folder(2);  // another folder starts with nothing checked
  EXPECT_TRUE(disabled("button[btnid=\"106\"]"));
  EXPECT_TRUE(disabled("button[btnid=\"107\"]"));
}

TEST_F(MessageActionsTest, DeletingConversationsAsksWithTheirMessagesAndMovesThemToTheTrash) {
  fill_mailbox();
  open_page();
  ASSERT_EQ(rows().size(), 4u);
  check(2);  // B, 4 messages
  check(3);  // A, 3 messages
  // Queues a Yes for the next question. With nothing queued the question is answered No, which the
  // second half of the test relies on.
  answers.push_back(true);
  bench.click("button[btnid=\"106\"]");
  settle();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].text, u"将2个对话的7条消息移到回收站?");
  EXPECT_EQ(questions[0].caption, u"确定消息删除");
  EXPECT_EQ(questions[0].page, &bench.page().view()) << "the box has no window to open over";
  // The one message of E plus the 4 + 3 moved from B and A.
  EXPECT_EQ(in_trash(), 8u);
  EXPECT_EQ(shown_names(), (std::vector<std::string>{"+8613000000004", "13000000003"}));

  // The two conversations left hold one message each, and the question then speaks of two messages
  // and not of conversations.
  check(0);
  check(1);
  bench.click("button[btnid=\"106\"]");  // answered No
  settle();
  EXPECT_EQ(questions.back().text, u"将2个短信息移到回收站?");
  EXPECT_EQ(in_trash(), 8u);
}

TEST_F(MessageActionsTest, TheTrashDeletesForGoodRestoresAndEmpties) {
  fill_mailbox();
  open_page();
  click_folder(2);
  // C's message is not in this folder: 1 of D, 4 of B and 3 of A make 8.
  ASSERT_EQ(rows().size(), 8u);  // d, then b and a
  check(0);
  answers.push_back(true);
  bench.click("button[btnid=\"106\"]");
  settle();
  EXPECT_EQ(questions.back().text, u"将1个短信息移到回收站?");
  EXPECT_EQ(in_trash(), 2u);

  click_folder(5);
  EXPECT_EQ(bench.page().style(bench.find("button[btnid=\"108\"]"), "visibility"), "visible");
  EXPECT_EQ(bench.page().style(bench.find("button[btnid=\"109\"]"), "visibility"), "visible");
  EXPECT_EQ(bench.page().style(bench.find("button[btnid=\"110\"]"), "visibility"), "collapse");
  ASSERT_EQ(rows().size(), 2u);
  // Taken before the delete, because in the trash button 106 must remove the message from the
  // store and not just move it.
  const std::size_t before = stored_messages();
  check(1);
  answers.push_back(true);
  bench.click("button[btnid=\"106\"]");
  settle();
  EXPECT_EQ(questions.back().text, u"彻底删除1个短信息?");
  EXPECT_EQ(stored_messages(), before - 1);
  ASSERT_EQ(rows().size(), 1u);

  // Restore with nothing checked, as a page whose buttons were not updated
  // would raise it.
  bench.page().view().send_event(bench.find("button[btnid=\"108\"]"), engine::events::kButtonClick);
  settle();
  ASSERT_FALSE(recorder.of(TeGui::EV_NOTIFY_TEXT).empty());
  EXPECT_EQ(recorder.of(TeGui::EV_NOTIFY_TEXT).back().text, u"没有选择消息。");
  check(0);
  bench.click("button[btnid=\"108\"]");
  settle();
  EXPECT_EQ(in_trash(), 0u);
  EXPECT_TRUE(list().has_attribute("empty"));
  EXPECT_TRUE(disabled("button[btnid=\"109\"]"));

  // The restore above left the trash empty and button 109 disabled, so a new trashed message is
  // needed to try it.
  store([](model::MessageStore& messages) {
    auto trashed = stored(u"13000000009", u"x", 0, 60);
    trashed.trash = true;
    messages.put(trashed);
  });
  click_folder(5);
  // No row is checked here: button 109 acts on the whole trash, not on the checks.
  answers.push_back(true);
  bench.click("button[btnid=\"109\"]");
  settle();
  EXPECT_EQ(questions.back().text, u"确定永久删除 这些消息吗??");
  EXPECT_EQ(questions.back().caption, u"删除");
  EXPECT_EQ(questions.back().page, &bench.page().view());
  EXPECT_EQ(in_trash(), 0u);
  EXPECT_EQ(rows().size(), 0u);
}

TEST_F(MessageActionsTest, RowsOpenConversationsAndOfferTheSender) {
  fill_mailbox();
  open_page();
  bench.page().click(engine::css::select_first(row(0), ".message-txt"));
  auto opened = recorder.of(TeGui::EV_OPEN_THREAD);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].target.number, u"+8613000000004");
  EXPECT_EQ(opened[0].target.key, u"13000000004");  // the last 11 characters
  EXPECT_EQ(opened[0].target.name, u"+8613000000004");
  EXPECT_NE(opened[0].target.thread_id, 0);

  // A click on the sender offers the number for entry, while the click on the text above opened
  // the conversation.
  bench.page().click(engine::css::select_first(row(1), ".from-title"));
  auto offered = recorder.of(TeGui::EV_QUICK_ENTRY);
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered[0].text, u"13000000003");

  check(1);
  bench.click("button[btnid=\"107\"]");
  auto forwarded = recorder.of(TeGui::EV_COMPOSE_TEXT);
  ASSERT_EQ(forwarded.size(), 1u);
  EXPECT_EQ(forwarded[0].text, u"c");

  click_folder(5);
  // The recorder keeps earlier events, so the clicks in the trash are judged by how far this count
  // grows: not at all for the text, by one for the context menu's item.
  const std::size_t opens = recorder.of(TeGui::EV_OPEN_THREAD).size();
  bench.page().click(engine::css::select_first(row(0), ".message-txt"));
  EXPECT_EQ(recorder.of(TeGui::EV_OPEN_THREAD).size(), opens);  // not from the trash
  bench.page().context_click(engine::css::select_first(row(0), ".message-txt"));
  bench.page().click(bench.find("#cm-message-list li[id=\"7\"]"));
  EXPECT_EQ(recorder.of(TeGui::EV_OPEN_THREAD).size(), opens + 1);
}

TEST_F(MessageActionsTest, AMessageTheServiceReceivesComesOnTop) {
  fill_mailbox();
  open_page();
  // Time 9000 is later than D's 400, which puts the row on top. The page learns of the message
  // from the signal below, whose own message has just a status and a number set.
  store([](model::MessageStore& messages) { messages.put(stored(u"13999999999", u"just now", 0, 9000)); });
  Message arrived;
  arrived.status = Message::STATUS_DELIVERED;
  arrived.number = u"13999999999";
  bench.signals().signalMessageChanged(TeCore::Svc::MESSAGE_NEW, arrived);
  settle();
  EXPECT_EQ(shown_names().front(), "13999999999");
}

}  // namespace
}  // namespace message_list_test
