// The main view: page switching on the session signals, the phone wait,
// the end of a session, synchronisation reports, compact mode, the
// conversation windows, forwarding and the update offer.

#include "base/app_events.h"
#include "base/gui_task_queue.h"
#include "base/shell_open.h"
#include "base/window_messages.h"
#include "conversation/thread_ctrl.h"
#include "devservice/model/account.h"
#include "engine/layout/page_layout.h"
#include "engine/paint/render.h"
#include "engine/testing/test_page.h"
#include "painted_image.h"
#include "signin_fixture.h"
#include "tecore/platform/package_launcher.h"
#include "tecore/zrp/reply_records.h"
#include "views/page_ids.h"

namespace TeGui::testing {
namespace {

using engine::host::ShowState;

// Records the behavior events that reach an element, on their way down:
// the behavior that takes one is the last to hear it.
class event_recorder : public engine::events::EventHandler {
 public:
  // Subscribes to the behavior group only, so mouse, key and other groups do not reach the record.
  event_recorder() : EventHandler(engine::events::kBehaviorGroup) {}
  bool on_event(const engine::dom::Element&, engine::events::BehaviorEvent& event) override {
    // An event passes on its way down and again on its way up; keeping the first pass records it
    // once. Commands below 256 are left out.
    if (!event.sinking() || event.cmd < 256) return false;
    // A line is the command and its argument, such as "308 6" or "309 正在同步消息 1/25". For the two
    // text commands the reason is a pointer to a string, so the text is copied now instead of
    // keeping the pointer.
    std::string line = std::to_string(event.cmd);
    if (event.cmd == EV_NOTIFY_TEXT || event.cmd == EV_SET_COMPOSE_TEXT)
      line += " " + TeCore::utf16_to_utf8(*event.reason_as<std::u16string>());
    else
      line += " " + std::to_string(event.reason);
    seen.push_back(line);
    // Returning false leaves the event unhandled, so the element's own behavior still receives it.
    return false;
  }
  std::vector<std::string> seen;
};

class MainViewTest : public signin_fixture {
 protected:
  // Types the credentials and presses Enter as a user would, then has the fixture accept the
  // sign-in. The two flags describe the phone: active, and online at once or still awaited.
  void sign_in(bool active, bool online) {
    engine::controls::set_value(find("#text-phone"), std::string("13800000000"));
    engine::controls::set_value(find("#text-password"), std::string("secret"));
    press_enter("#text-password");
    accept_sign_in(active, online);
  }
  // Raises the signal as the core does, then pumps so that work queued for the GUI thread is done
  // on return.
  void signal_message(TeCore::Svc::ACTION action, boost::any value) {
    bench.signals().signalMessageChanged(action, std::move(value));
    bench.pump();
  }
  void signal_contact(TeCore::Svc::ACTION action, boost::any value) {
    bench.signals().signalContactChanged(action, std::move(value));
    bench.pump();
  }
  void settle_message_list() { bench.settle("the message list's loads"); }
  // The signed-in account's conversations on the simulator: `count` numbers
  // 1390000000<n>, the newest first; the newest is the contact "Li Lei" and
  // the next two carry a web address in their text.
  void put_conversations(int count) {
    namespace model = kilvo::dev::model;
    model::Account account;
    account.name = u"13800000000";
    account.session_id = "session";
    // Numbers run from 13910000000 upward and times grow with i, so the highest i is the newest.
    // With count 3, i = 2 is the contact and says "hello", while i = 1 and i = 0 carry the
    // address.
    for (int i = 0; i < count; ++i) {
      model::StoredMessage message;
      message.number = u"139" + TeCore::utf8_to_utf16(std::to_string(10000000 + i));
      message.body = i == count - 2 || i == count - 3 ? u"see http://a.example/x now" : u"hello";
      message.time = message.time2 = 1000000 + i;
      message.read = true;
      account.messages.put(std::move(message));
    }
    // The contact's number must equal the one built for i = count - 1 above, or the newest row
    // would show a bare number instead of a name.
    account.address_book.put_contact(
        {0,
         u"Li",
         u"Lei",
         u"Li Lei",
         u"li lei",
         {{0,
           model::kFieldTelephone,
           {6},
           u"",
           u"139" + TeCore::utf8_to_utf16(std::to_string(10000000 + count - 1))}}});
    // The account is moved into the model, so it has to be complete by now. Tests call this before
    // signing in, so that the list's first load finds the conversations.
    bench.core().model().put_account(std::move(account));
  }
  // An element without a box gives an empty rectangle at 0,0. Check the width before clicking, or
  // the click lands in the window's corner.
  engine::layout::Rect box_of(const engine::dom::Element& element) {
    return page().layout().box(element).value_or(engine::layout::Rect{});
  }
  // A click where a user aims it, at a point of the window.
  void click_at(engine::layout::Point at) {
    using namespace engine::events;
    // The pointer moves to the place before the button goes down, and no button is reported as
    // held during the move.
    for (MouseCommand command : {kMouseMove, kMouseDown, kMouseUp})
      engine::testing::mouse_at(page(), command, at.x, at.y,
                                command == kMouseMove ? 0u : unsigned{kMainButton});
    bench.pump();
    // A click may start a load of the list; waiting here lets the caller look at the finished
    // page.
    settle_message_list();
  }
  // Selects afresh on every call, because a reload of the list may replace the elements a caller
  // held before.
  std::vector<engine::dom::Element> rows() {
    return engine::css::select_all(page().root(), "#message-list [role=option]");
  }
  TeCore::Mdl::Message incoming(std::u16string number, int notice = 0) {
    TeCore::Mdl::Message message;
    message.number = std::move(number);
    message.direction = TeCore::Mdl::Message::DIRECTION_INCOMING;
    message.notice_value = notice;
    return message;
  }
};

TEST_F(MainViewTest, ActiveOnlinePhoneGoesStraightToTheMainPage) {
  start();
  sign_in(true, true);
  EXPECT_EQ(page_id(), PAGE_MAIN);
  EXPECT_TRUE(view->main_page_shown());
  EXPECT_EQ(windows.title(frame), "Kilvo<13800000000>");
  // Exactly one, so reaching the main page must not set the data up twice.
  EXPECT_EQ(data_inits, 1);
  EXPECT_EQ(TeGui::core().history->get_recent_users().front(), u"13800000000");
  EXPECT_TRUE(find("#notifier").is_valid());
}

TEST_F(MainViewTest, WaitingPhoneKeepsTheSignInPageThenTimesOut) {
  start();
  sign_in(true, false);
  signal(TeCore::Svc::MOBILE_BIND_CHANGED, session_manager::BIND_WAITING);
  // One step short of the limit of 30000 the session still stands; the next advance(1) reaches it
  // exactly.
  bench.advance(29999);
  EXPECT_EQ(page_id(), PAGE_SIGN_IN);
  EXPECT_EQ(bench.sessions().login_state(), session_manager::LOGGED_IN);
  bench.advance(1);
  // The timeout's effects pass through the message loop, so the signed-out state and the error are
  // checked only after a pump.
  bench.pump();
  EXPECT_EQ(bench.sessions().login_state(), session_manager::LOGGED_OUT);
  EXPECT_TRUE(shown("#error"));
  EXPECT_EQ(text("#error>.content"), "连接手机超时");
  EXPECT_TRUE(shown("#main"));
}

TEST_F(MainViewTest, AnEndedWaitNeverSignsOffALaterSignIn) {
  struct Case {
    const char* what;
    std::function<void()> end_wait;
  };
  // Three ways in which a wait can end without the phone coming online. Each must stop the timer,
  // or it would later sign off a session it does not belong to.
  const Case cases[] = {
      {"failed",
       [this] { signal(TeCore::Svc::LOGIN_FAILED, TeCore::Svc::SignalManager::LOGIN_FAILED_OTHER); }},
      {"signed out", [this] { bench.sessions().logoff(); }},
      {"cancelled", [this] { click("#btn-cancel"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (view) {
      // The view goes before its window, since it was built on that window. In the first round
      // there is neither.
      view.reset();
      windows.destroy(frame);
    }
    // The rounds share one session manager, so the earlier round's session is ended before a new
    // view starts.
    bench.sessions().handle_logout(true);
    bench.pump();
    start();
    sign_in(true, false);
    signal(TeCore::Svc::MOBILE_BIND_CHANGED, session_manager::BIND_CLIENT_NOT_RUNNING);
    // Confirms that a wait is really running; otherwise the check for 0 below would prove nothing.
    EXPECT_EQ(view->phone_wait_timer(), MainView::kClientStartTimer);
    c.end_wait();
    bench.pump();
    // Not every way of ending the wait also ends the session, so it is signed off here to start
    // the later sign-in from the same state.
    if (bench.sessions().login_state() == session_manager::LOGGED_IN) bench.sessions().logoff();
    bench.pump();
    EXPECT_EQ(view->phone_wait_timer(), 0);
    // Earlier login threads must be finished, or a late result could be taken for that of the
    // sign-in that follows.
    for (auto& login : logins) login->join();
    bench.pump();
    sign_in(true, false);  // a later sign-in, still waiting for its phone
    // Twice the 30000 of the phone wait, enough for a leftover timer to fire. The new sign-in has
    // had no bind report, so no timeout of its own is expected.
    bench.advance(60000);
    bench.pump();
    EXPECT_EQ(bench.sessions().login_state(), session_manager::LOGGED_IN);
    // Another error may be showing from the way the wait ended; only the phone timeout text would
    // be wrong.
    EXPECT_FALSE(shown("#error") && text("#error>.content") == "连接手机超时");
  }
}

TEST_F(MainViewTest, PhoneOnlineWhileTheClientStartWaitRunsShowsTheMainPage) {
  start();
  sign_in(true, false);
  signal(TeCore::Svc::MOBILE_BIND_CHANGED, session_manager::BIND_CLIENT_NOT_RUNNING);
  // Reported through the session manager rather than as a bare signal, so the manager's own bind
  // state changes too.
  bench.sessions().mobile_bind_changed(session_manager::BIND_ONLINE);
  bench.pump();
  EXPECT_EQ(page_id(), PAGE_MAIN);
  // The client start timer must have been stopped when the phone came online; left running, it
  // could end the session in this time.
  bench.advance(60000);
  EXPECT_EQ(bench.sessions().login_state(), session_manager::LOGGED_IN);
}

TEST_F(MainViewTest, SignOutNetworkLossAndSessionEnd) {
  start();
  sign_in(true, true);
  // A request that reaches the service reports the network online again, so
  // the list's first load must be over before the network goes down.
  settle_message_list();
  // Network down: the core's own reconnect thread signs the session out
  // and waits on the bench's clock; the main page stays.
  bench.signals().signal_session_changed(TeCore::Svc::CONNECTION_LOST, 0);
  // Signing out happens on another thread. One waiter on the reconnect clock means that thread has
  // finished its part, so the state can be read without a race.
  ASSERT_TRUE(bench.pump_until([&] { return bench.core().reconnect_clock().waiting() == 1; }));
  bench.pump();
  EXPECT_EQ(bench.sessions().login_state(), session_manager::LOGGED_OUT);
  EXPECT_EQ(page_id(), PAGE_MAIN);
  // The network's return makes the core sign in again with what it already has; the test types
  // nothing and only accepts the attempt.
  bench.sessions().net_status_changed(session_manager::NETWORK_ONLINE);
  accept_sign_in(true, true);
  EXPECT_EQ(page_id(), PAGE_MAIN);
  // Signed in elsewhere: warned, then back on the sign-in page.
  signal(TeCore::Svc::SESSION_ABORTED, 0);
  // Asserted, because the next lines index the first box.
  ASSERT_EQ(boxes.asked().size(), 1u);
  EXPECT_EQ(boxes.asked()[0].request.text, "您已在别处登录");
  EXPECT_EQ(boxes.asked()[0].request.caption, "被迫下线");
  EXPECT_EQ(page_id(), PAGE_SIGN_IN);
  EXPECT_EQ(windows.title(frame), "Kilvo");
  EXPECT_FALSE(view->main_page_shown());
}

TEST_F(MainViewTest, SynchronisationReportsReachTheNotifier) {
  start();
  sign_in(true, true);
  settle_message_list();  // the list's first load
  event_recorder notifier;
  // The first load is already over, so its loading lines are not in the record. The recorder is a
  // local and has to be detached before it goes out of scope.
  page().attach_handler(find("#notifier"), &notifier, engine::events::kBehaviorGroup);
  auto contacts = [](int synced, int remaining) {
    TeCore::Zrp::ZRPContactSyncStatus report;
    report.synced = synced;
    report.remaining = remaining;
    return report;
  };
  auto messages = [](int synced, int remaining) {
    TeCore::Zrp::ZRPMsgSyncStatus report;
    report.synced = synced;
    report.remaining = remaining;
    return report;
  };
  for (auto [s, r] : {std::pair{0, 40}, {10, 30}, {30, 0}})
    signal_contact(TeCore::Svc::CONTACT_SYNC_STATUS, contacts(s, r));
  // Lets the reload that follows the contact sync write its "308 0" and "311 0" before the message
  // reports come; otherwise the order of the lines would depend on timing.
  settle_message_list();
  for (auto [s, r] : {std::pair{0, 25}, {5, 20}})
    signal_message(TeCore::Svc::MESSAGE_SYNC_STATUS, messages(s, r));
  // The end of the contact sync also reloads the message list, which shows
  // its loading line until the page arrives.
  EXPECT_EQ(notifier.seen,
            (std::vector<std::string>{"308 6", "309 正在同步联系人 10/40", "311 0", "308 0", "311 0",
                                      "309 正在同步消息 1/25", "309 正在同步消息 6/25"}));
  page().detach_handler(find("#notifier"), &notifier);
}

TEST_F(MainViewTest, MessageReportsWithoutAStartShowTheirOwnTotal) {
  start();
  sign_in(true, true);
  settle_message_list();  // the list's first load
  event_recorder notifier;
  page().attach_handler(find("#notifier"), &notifier, engine::events::kBehaviorGroup);
  TeCore::Zrp::ZRPMsgSyncStatus report;
  report.synced = 10;
  report.remaining = 30;
  signal_message(TeCore::Svc::MESSAGE_SYNC_STATUS, report);
  // With no report of zero before it, the total is worked out from this report alone, 10 + 30 =
  // 40, and the count is not moved one ahead as in the test above.
  EXPECT_EQ(notifier.seen, (std::vector<std::string>{"309 正在同步消息 10/40"}));
  page().detach_handler(find("#notifier"), &notifier);
}

TEST_F(MainViewTest, CompactModeIsPostedOnceAndNeverOnTheMainPage) {
  start(700);
  event_recorder logo;
  page().attach_handler(find(".collapsible"), &logo, engine::events::kBehaviorGroup);
  windows.resize(frame, {350, 600});
  bench.pump();
  // Still low enough for compact mode, so the state does not change and no second event may
  // follow; the check below expects a single "316 1".
  windows.resize(frame, {350, 620});
  bench.pump();
  EXPECT_EQ(logo.seen, (std::vector<std::string>{"316 1"}));
  // Either no box at all or a box without height counts as hidden.
  auto logo_box = page().layout().box(find(".collapsible"));
  EXPECT_TRUE(!logo_box || logo_box->height == 0) << "the large logo is hidden";
  windows.resize(frame, {350, 700});
  bench.pump();
  EXPECT_EQ(logo.seen.back(), "316 0");
  page().detach_handler(find(".collapsible"), &logo);
  sign_in(true, true);
  // The same height that switched the sign-in page to compact mode has no effect once the main
  // page is shown.
  windows.resize(frame, {350, 600});
  bench.pump();
  EXPECT_FALSE(view->compact_mode());
}

TEST_F(MainViewTest, ConversationWindowsCascadeAndRestart) {
  engine::layout::Rect work{0, 0, 1920, 1040};
  // The counter is shared by all callers and handed out by reference, so it is cleared of what
  // earlier tests left in it.
  conversation_cascade() = 0;
  // Passing true restarts the cascade at the centre: (1920 - 300) / 2 = 810 and (1040 - 450) / 2 =
  // 295. Each further window moves by 25.
  EXPECT_EQ(next_conversation_rect(work, true), (engine::layout::Rect{810, 295, 300, 450}));
  EXPECT_EQ(next_conversation_rect(work, false).x, 835);
  EXPECT_EQ(next_conversation_rect(work, false).x, 860);
  // Near the bottom of a low work area the offset starts again.
  engine::layout::Rect low{0, 0, 1920, 520};
  // The centre is (520 - 450) / 2 = 35. The next window at 60 ends at 510 and still fits; one at
  // 85 would end at 535, past 520, so it goes back to 35.
  EXPECT_EQ(next_conversation_rect(low, true).y, 35);
  EXPECT_EQ(next_conversation_rect(low, false).y, 60);
  EXPECT_EQ(next_conversation_rect(low, false).y, 35);
  // The window that wrapped round took the first place again, so the counter stands at 1, not at
  // 3.
  EXPECT_EQ(conversation_cascade(), 1);

  start();
  sign_in(true, true);
  // The counter is at 1 here, which would put this window at 835. Its place at 810 shows that the
  // first window opened while no other is open restarts the cascade.
  view->open_thread_window({0, u"13900000001", u"13900000001", u"", 0, false}, ShowState::normal);
  view->open_thread_window({0, u"13900000002", u"13900000002", u"", 0, false}, ShowState::normal);
  view->open_thread_window({0, u"13900000003", u"13900000003", u"", 0, false}, ShowState::normal);
  std::vector<int> lefts;
  for (auto& [key, entry] : view->conversations().all())
    lefts.push_back(windows.rect(entry.window->window()).x);
  EXPECT_EQ(lefts, (std::vector<int>{810, 835, 860}));
}

TEST_F(MainViewTest, NewMessagesOpenMinimisedOrToastOrNothing) {
  start();
  sign_in(true, true);
  // The number comes with its country prefix while the key has none. The two are kept apart: the
  // key finds the window, the whole number is what replies go to.
  signal_message(TeCore::Svc::MESSAGE_NEW, incoming(u"+8613900000001"));
  ASSERT_EQ(view->conversations().size(), 1u);
  auto& entry = view->conversations().all().begin()->second;
  EXPECT_EQ(windows.show_state(entry.window->window()), ShowState::minimized);
  EXPECT_EQ(windows.flash_count(entry.window->window()), 1);
  EXPECT_EQ(entry.target.number, u"+8613900000001");  // the reply goes to the whole number
  EXPECT_EQ(entry.target.key, u"13900000001");
  EXPECT_EQ(entry.target.name, u"王五");
  EXPECT_TRUE(entry.window->view()->scroll_on_activate());
  // Has the same key as the open window, so it must not open a second one.
  signal_message(TeCore::Svc::MESSAGE_NEW, incoming(u"13900000001"));  // its window is open
  // This notice value sends the message to a toast instead of a window, so the count of
  // conversations stays at 1.
  signal_message(TeCore::Svc::MESSAGE_NEW, incoming(u"13900000002", 0x20));
  EXPECT_EQ(view->conversations().size(), 1u);
  EXPECT_EQ(view->toast().shown_count(), 1);
  EXPECT_EQ(view->toast().last_message().number, u"13900000002");
}

TEST_F(MainViewTest, ConversationsAreFoundByKeyOrThreadAndForgottenWhenClosed) {
  start();
  sign_in(true, true);
  std::u16string number = u"+8613900000001";
  // The message carries the address of a local string. That works because send handles the message
  // before it returns; a posted message could outlive the string.
  bench.loop().send({frame, WM_OPEN_CONVERSATION, reinterpret_cast<std::uintptr_t>(&number), 0});
  ASSERT_EQ(view->conversations().size(), 1u);
  EXPECT_EQ(view->conversations().all().begin()->second.target.number, number);
  // Another form of the number, or the thread id, finds the same window.
  next_thread_id = 0;
  // Thread 0 and a number without the prefix, so only the shared key can lead to the window opened
  // above.
  view->open_thread_window({0, u"13900000001", u"13900000001", u"", 0, false}, ShowState::normal);
  EXPECT_EQ(view->conversations().size(), 1u);
  view->close_thread_windows();
  // Windows are forgotten as their closing is processed by the loop, so the map is checked after
  // the pump.
  bench.pump();
  EXPECT_TRUE(view->conversations().empty());
}

// Two conversations whose numbers share a key but not a thread: each has
// its window, the first keeps its unsent text, and a message of one thread
// reaches only its own window.
TEST_F(MainViewTest, ConversationsSharingAKeyButNotAThreadKeepTheirWindows) {
  start();
  sign_in(true, true);
  // The same key with threads 5 and 6. A lookup by key alone would return the first window for
  // both.
  const thread_target first{5, u"13900000001", u"+8613900000001", u"", 0, false};
  const thread_target second{6, u"13900000001", u"0013900000001", u"", 0, false};
  view->open_thread_window(first, ShowState::normal);
  // The address is kept to show later that the first window is the same object and was not closed
  // and rebuilt.
  thread_window* first_window = view->conversations().find(first)->window.get();
  engine::page::PageView& first_page = *windows.page(first_window->window());
  const engine::dom::Element box =
      engine::css::select_first(first_page.root(), "#message-input-panel > plaintext");
  // Unsent text is lost if the window is reused for another conversation, which makes it a good
  // witness that the window was left alone.
  engine::controls::set_value(box, std::string("还没发的草稿"));
  view->open_thread_window(second, ShowState::normal);
  bench.pump();
  ASSERT_EQ(view->conversations().size(), 2u);
  ASSERT_TRUE(first_window->exists());
  EXPECT_EQ(engine::controls::value_text(box), "还没发的草稿");
  EXPECT_NE(view->conversations().find(second)->window.get(), first_window);
  // Opening either again finds its own window.
  view->open_thread_window(first, ShowState::normal);
  view->open_thread_window(second, ShowState::normal);
  EXPECT_EQ(view->conversations().size(), 2u);
  EXPECT_EQ(view->conversations().find(first)->window.get(), first_window);

  // Both windows' first pages are in before the message comes.
  ASSERT_TRUE(bench.settle("the conversations' pages"));
  // The number fits both conversations by key; the thread id 6 set next is what decides for the
  // second.
  TeCore::Mdl::Message message = incoming(u"13900000001");
  message.thread_id = 6;
  message.id = 777;
  message.body = u"第二个会话的短信";
  signal_message(TeCore::Svc::MESSAGE_NEW, message);
  const auto has_message = [&](const thread_target& target) {
    // The page is looked up through the map each time, so the check follows the window that the
    // map now holds for the target.
    engine::page::PageView& shown = *windows.page(view->conversations().find(target)->window->window());
    return engine::css::select_first(shown.root(), "[msg-id=\"777\"]").is_valid();
  };
  EXPECT_FALSE(has_message(first));
  EXPECT_TRUE(has_message(second));
  view->close_thread_windows();
  bench.pump();
  EXPECT_TRUE(view->conversations().empty());
}

TEST_F(MainViewTest, ForwardIntoAnOpenComposeWindowKeepsTheDraft) {
  start();
  sign_in(true, true);
  view->show_compose();
  auto& compose_page = *windows.page(view->compose().window());
  engine::controls::set_value(engine::css::select_first(compose_page.root(), "#msg-txt"),
                              std::string("draft"));
  event_recorder panel;
  auto panel_element = engine::css::select_first(compose_page.root(), "#message-input-panel");
  compose_page.attach_handler(panel_element, &panel, engine::events::kBehaviorGroup);
  // The event carries a pointer to this string, so it has to stay alive until send_event returns.
  // The check follows without a pump, so the whole path runs inside that call.
  std::u16string forwarded = u"see http://a.example/x";
  page().send_event(page().root(), EV_COMPOSE_TEXT, reinterpret_cast<std::uintptr_t>(&forwarded));
  // The forwarded text goes on a new line after the draft; one event with the joined text is
  // expected.
  EXPECT_EQ(panel.seen, (std::vector<std::string>{"279 draft\nsee http://a.example/x"}));
  compose_page.detach_handler(panel_element, &panel);
}

TEST_F(MainViewTest, OpenersPlaceTheirWindows) {
  // Set before any window opens, since the expected places are worked out from this area.
  windows.set_work_area({0, 0, 1920, 1040});
  start();
  view->show_settings();
  EXPECT_EQ(windows.rect(view->settings().window()).x, 785);
  EXPECT_EQ(windows.rect(view->settings().window()).y, 232);
  view->show_register_page();
  // Centred in the work area: (1920 - 400) / 2 = 760 and (1040 - 500) / 2 = 270. The opening size
  // is also the smallest allowed.
  EXPECT_EQ(windows.rect(view->register_window().dialog().window()),
            (engine::layout::Rect{760, 270, 400, 500}));
  EXPECT_EQ(windows.min_track_size(view->register_window().dialog().window()),
            (engine::layout::Size{400, 500}));
  view->show_compose();
  EXPECT_EQ(windows.rect(view->compose().window()).x, 760);
  EXPECT_EQ(windows.rect(view->compose().window()).y, 395);
}

TEST_F(MainViewTest, TheDashboardsSettingsLinkOpensTheSettingsWindowOnce) {
  start();
  sign_in(true, true);
  ASSERT_EQ(page_id(), PAGE_MAIN);
  click("#dashboard a[btnid=10]");
  ASSERT_TRUE(view->settings().exists());
  const engine::loop::WindowId settings = view->settings().window();
  EXPECT_TRUE(windows.is_visible(settings));
  EXPECT_EQ(windows.title(settings), "设置");
  // Minimised first, so that the second click has something to do: it must restore this window
  // rather than leave it or make another.
  windows.show(settings, ShowState::minimized);
  click("#dashboard a[btnid=10]");
  EXPECT_EQ(view->settings().window(), settings);  // the same window, brought up again
  EXPECT_EQ(windows.show_state(settings), ShowState::normal);
}

TEST_F(MainViewTest, OneUpdateDownloadAtATimeAndAFailedStartKeepsRunning) {
  int made = 0;
  auto seams_with_update = seams();
  engine::host::WindowParams params;
  params.rect = {1520, 190, 350, 700};
  // The frame is built by hand because start() offers no place for changed seams. The handler
  // tests view first, since the window can get messages before the view exists.
  frame = windows.create(params, [this](const engine::loop::Message& m) -> std::intptr_t {
    return view && view->handle(m) ? 1 : 0;
  });
  boost::shared_ptr<TeCore::Svc::update_service> service;
  seams_with_update.make_update_service = [&] {
    ++made;
    // A second reference is kept here so that the test can cancel the download itself.
    service = boost::make_shared<TeCore::Svc::update_service>();
    return service;
  };
  view = std::make_unique<main_view_probe>(windows, frame, bench.registry(), seams_with_update);
  view->create();
  bench.pump();
  TeCore::Zrp::ZRPUpradeInfo offer;
  offer.host = "not a host";  // refused at once: nothing is fetched
  offer.port = 80;
  offer.path = "/update.exe";
  bench.signals().signal_session_changed(TeCore::Svc::UPGRADE_AVAILABLE, offer);
  // The same offer again while the first download is under way; the factory must not be called a
  // second time.
  bench.signals().signal_session_changed(TeCore::Svc::UPGRADE_AVAILABLE, offer);
  bench.pump();
  EXPECT_EQ(made, 1);
  EXPECT_EQ(text("#progress>.content"), "正在下载新的版本，请等待...");
  // The download is stopped before the next part, so that its outcome cannot mix with the
  // hand-made one below.
  service->cancel();
  service.reset();

  int lifecycle = 0;
  auto seen = bench.signals().lifecycle_changed.connect([&](int, boost::any) { ++lifecycle; });
  // The launcher is replaced for the whole process and reports a failed start, so nothing is run.
  // It is put back right after the call.
  TeCore::Platform::set_package_launcher([](const std::filesystem::path&) { return false; });
  view->on_update_downloaded(u"/tmp/package");
  TeCore::Platform::set_package_launcher({});
  // No lifecycle signal means the program was not told to exit: if the package did not start, the
  // user keeps the running program and sees an error.
  EXPECT_EQ(lifecycle, 0);
  EXPECT_TRUE(shown("#error"));
  EXPECT_EQ(text("#error>.content"), "下载更新出错,请检查网络连接.");
}

// "«最后" of the paging bar is the list's own link: it brings the first page
// back and nothing else hears it (the view would open the contacts manager).
TEST_F(MainViewTest, TheLatestLinkBringsTheFirstPageAndOpensNoWindow) {
  // Enough for five pages of ten, so the third page has others on both sides and the jump back is
  // more than one step.
  put_conversations(45);
  start();
  sign_in(true, true);
  settle_message_list();
  ASSERT_EQ(text(".nav .range"), "1-10");  // the page size a fresh install has
  click(".nav .next");
  settle_message_list();
  click(".nav .next");
  settle_message_list();
  ASSERT_EQ(text(".nav .range"), "21-30");
  const engine::layout::Rect latest = box_of(find(".nav .first"));
  ASSERT_GT(latest.width, 0) << "«最后 is not shown on the third page";
  // Aimed by coordinates instead of sent to the element, so the test also fails if something else
  // covers the link.
  click_at({latest.x + latest.width / 2, latest.y + latest.height / 2});
  EXPECT_EQ(text(".nav .range"), "1-10");
  // The newest conversation is on top again, so the rows were really loaded anew and not just the
  // range text changed.
  EXPECT_EQ(engine::css::select_first(rows().at(0), ".from-title").text(), "LiLei");
  EXPECT_FALSE(view->contacts_manager().exists());
  EXPECT_EQ(windows.owned_windows(frame).size(), 0u);
}

// A press anywhere on a row opens its conversation, the name line of a
// named row included; a web address in a row's text looks like a link and a
// press on its text opens it once and nothing else.
TEST_F(MainViewTest, PressesOnRowsOpenConversationsAndOnALinkOnlyTheLink) {
  std::vector<std::string> launched;
  // Keeps addresses from reaching the desktop and counts them. It refers to a local, so it is
  // removed before the test ends.
  set_link_launcher([&](const std::string& url) { launched.push_back(url); });
  put_conversations(3);
  start();
  sign_in(true, true);
  settle_message_list();
  ASSERT_EQ(rows().size(), 3u);
  // Goes through rows() each time, so it finds the present elements even after a click has
  // reloaded the list.
  auto part = [&](std::size_t row, std::string_view selector) {
    return engine::css::select_first(rows().at(row), selector);
  };
  const engine::layout::Rect name = box_of(part(0, ".from-title"));
  ASSERT_EQ(part(0, ".from-title").text(), "LiLei");
  // Two pixels inside the left edge, so the press falls on the name itself and not on the empty
  // rest of the line.
  click_at({name.x + 2, name.y + name.height / 2});
  EXPECT_EQ(view->conversations().size(), 1u) << "a press on a name did nothing";

  // Beside the number of a sender without a name: the row, not the number.
  const engine::layout::Rect title_line = box_of(part(1, ".title-bar"));
  const engine::layout::Rect date = box_of(part(1, ".message-date"));
  // Just left of the date, on the title line but clear of the number, which might otherwise take
  // the press.
  click_at({date.x - 4, title_line.y + title_line.height / 2});
  EXPECT_EQ(view->conversations().size(), 2u) << "a press beside the number did nothing";

  const engine::dom::Element link = part(1, ".message-txt a[external]");
  ASSERT_TRUE(link.is_valid());
  const engine::layout::Rect on_link = box_of(link);
  click_at({on_link.x + 3, on_link.y + on_link.height / 2});
  EXPECT_EQ(launched, std::vector<std::string>{"http://a.example/x"});
  // Still two: the link took the press, and it did not go on to the row.
  EXPECT_EQ(view->conversations().size(), 2u) << "the link's press opened a conversation";

  const engine::layout::Rect text_box = box_of(part(2, ".message-txt"));
  // This row's text also holds an address, but begins with "see ". Three pixels in is still plain
  // text, so the press belongs to the row.
  click_at({text_box.x + 3, text_box.y + text_box.height / 2});
  EXPECT_EQ(view->conversations().size(), 3u) << "a press on the text beside a link did nothing";
  EXPECT_EQ(launched.size(), 1u);
  set_link_launcher({});

  // Painted as a link: blue ink on the address, none on the plain text before it.
  const std::string png = engine::paint::render_to_png(page(), 350, 700);
  painted_image image(png);
  ASSERT_TRUE(image.ok());
  // Counts bluish pixels within the link's box; more than 20 allows for differences in font and
  // smoothing.
  EXPECT_GT(image.bluish(on_link.x, on_link.y, on_link.width, on_link.height), 20);
  // The first 20 pixels of the other row's text lie before its link, so any blue there would mean
  // that plain text is coloured as well.
  EXPECT_EQ(image.bluish(text_box.x, text_box.y, 20, text_box.height), 0);
}

}  // namespace
}  // namespace TeGui::testing
