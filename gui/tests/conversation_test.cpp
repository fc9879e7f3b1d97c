// The conversation window (page 1004) on the GUI bench over the demo
// account: bubbles and day separators, history links, the states of the
// user's own sends, resend, forward and delete.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "base/app_events.h"
#include "base/confirm_delete.h"
#include "base/gui_task_queue.h"
#include "base/shell_open.h"
#include "conversation/thread_ctrl.h"
#include "conversation/thread_message.h"
#include "conversation/thread_page.h"
#include "conversation/thread_view.h"
#include "engine/controls/controls.h"
#include "engine/css/selection.h"
#include "engine/css/style_engine.h"
#include "engine/dom/states.h"
#include "engine/events/key_codes.h"
#include "engine/layout/page_layout.h"
#include "engine/paint/render.h"
#include "painted_image.h"
#include "tecore/model/number_key.h"
#include "tecore/services/contact_service.h"
#include "tecore/session/actions.h"
#include "tecore/util/date_time_util.h"
#include "tecore/util/utf.h"
#include "tecore/util/worker_count.h"
#include "testing/gui_bench.h"
#include "views/dialog_wnd.h"

namespace TeGui {
namespace {

namespace model = kilvo::dev::model;
using engine::dom::Element;
using engine::loop::WindowId;
using TeCore::Mdl::Message;

// Program events on their way down through the window's page.
class EventRecorder : public engine::events::EventHandler {
 public:
  EventRecorder() : EventHandler(engine::events::kBehaviorGroup) {}
  bool on_event(const Element& /*self*/, engine::events::BehaviorEvent& event) override {
    if (!event.sinking()) return false;
    // Sends stop here: these tests look at what the view hands over.
    if (event.cmd == EV_SEND_MESSAGE && event.reason && stop_sends) {
      sent.push_back(*event.reason_as<Message>());
      return true;
    }
    if (event.cmd == EV_COMPOSE_TEXT && event.reason) forwarded.push_back(*event.reason_as<std::u16string>());
    return false;
  }
  std::vector<Message> sent;
  std::vector<std::u16string> forwarded;
  bool stop_sends = true;
};

class ConversationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::testing::pin_test_fonts();
    account = bench.core().open_session();
    set_question_box([this](const question& asked) {
      asked_from = asked.owner ? asked.owner : bench.windows().window_of(asked.page);
      return ++questions, true;
    });
  }
  void TearDown() override {
    if (window_) window_.reset();
    TeCore::Util::wait_for_workers(std::chrono::seconds(60));
    bench.pump();
    set_question_box({});
  }

  // The demo conversation with the most messages.
  model::Conversation busiest() {
    model::Conversation best;
    std::size_t most = 0;
    const model::MessageStore store = bench.core().model().account(account)->messages;
    for (const auto& [id, conversation] : store.conversations()) {
      const std::size_t count = store.conversation_messages(id).size();
      if (count > most) most = count, best = conversation;
    }
    return best;
  }
  std::vector<model::StoredMessage> messages_of(std::int32_t thread_id) {
    return bench.core().model().account(account)->messages.conversation_messages(thread_id);
  }

  WindowId open(const thread_target& target) {
    window_ = std::make_unique<dialog_wnd<thread_view>>(bench.windows());
    window = window_->create(0, {0, 0, 420, 640});
    page().attach_window_handler(&recorder, engine::events::kBehaviorGroup);
    window_->view()->set_target(target);
    settle();
    return window;
  }
  thread_target target_of(const model::Conversation& conversation) {
    return {
        conversation.id, TeCore::Mdl::number_key(conversation.number), conversation.number, u"", 0, false};
  }
  engine::page::PageView& page() { return bench.page(window); }
  // A press and release of the main button, as the pointer gives them.
  void click(const Element& target) {
    page().mouse(engine::events::kMouseDown, target, engine::events::kMainButton);
    page().mouse(engine::events::kMouseUp, target, engine::events::kMainButton);
  }

  void settle() { bench.settle("the conversation's requests"); }
  std::vector<Element> all(const std::string& selector) {
    return engine::css::select_all(page().root(), selector);
  }
  std::vector<Element> bubbles() { return all("#message-view-panel > .message"); }
  void signal(TeCore::Svc::ACTION action, const Message& message) {
    bench.signals().signalMessageChanged(action, message);
    bench.pump();
    settle();
  }
  Message own(std::uint64_t token, std::u16string body) {
    Message message;
    message.direction = Message::DIRECTION_OUTGOING;
    message.status = Message::STATUS_SENDING;
    message.number = window_->view()->target().number;
    message.body = std::move(body);
    message.send_token = token;
    message.read = true;
    message.time = 1700000000;
    return message;
  }

  engine::layout::Rect box_of(const Element& element,
                              engine::layout::BoxArea area = engine::layout::BoxArea::border) {
    return page().layout().box(element, area).value_or(engine::layout::Rect{});
  }
  // The window as painted, once the scroll timer has run.
  std::string painted() {
    bench.advance(2 * thread_ctrl::kScrollPeriodMs);
    bench.pump();
    return engine::paint::render_to_png(page(), 420, 640);
  }
  // Pixels of `box` for which `like` holds.
  template <typename Like>
  static int count_pixels(const testing::painted_image& image, engine::layout::Rect box, Like like) {
    int count = 0;
    for (int y = box.y; y < box.bottom(); ++y)
      for (int x = box.x; x < box.right(); ++x) count += like(image, x, y) ? 1 : 0;
    return count;
  }
  static bool reddish(const testing::painted_image& image, int x, int y) {
    return image.red(x, y) > 150 && image.green(x, y) < 120 && image.blue(x, y) < 120;
  }
  static bool bluish(const testing::painted_image& image, int x, int y) {
    return image.blue(x, y) > 140 && image.red(x, y) < 110;
  }
  void context_choose(const Element& owner, const std::string& item) {
    page().mouse(engine::events::kMouseDown, owner, engine::events::kPropButton);
    page().mouse(engine::events::kMouseUp, owner, engine::events::kPropButton);
    Element menu = engine::css::select_first(page().root(), ":popup");
    ASSERT_TRUE(menu.is_valid()) << "no menu opened";
    click(engine::css::select_first(menu, "li[id=\"" + item + "\"]"));
    bench.pump();
  }
  void press(unsigned key, unsigned modifiers) {
    page().key(engine::events::kKeyDown, key, modifiers);
    page().key(engine::events::kKeyUp, key, modifiers);
    bench.pump();
  }

  testing::GuiBench bench;
  std::u16string account;
  std::unique_ptr<dialog_wnd<thread_view>> window_;
  WindowId window = 0;
  EventRecorder recorder;
  int questions = 0;
  engine::loop::WindowId asked_from = 0;  // the window that owns the last question
};

TEST_F(ConversationTest, OpensAsBubblesOldestFirstWithOneSeparatorPerDay) {
  const model::Conversation conversation = busiest();
  auto stored = messages_of(conversation.id);
  std::stable_sort(stored.begin(), stored.end(),
                   [](const auto& a, const auto& b) { return a.time < b.time; });
  ASSERT_GE(stored.size(), 20u);
  // The session's book is in the core's copy, as after a sign-in: the title
  // and header name the number's contact.
  TeCore::Mdl::Contact contact;
  TeCore::Svc::ContactService::peek_contact_by_number(contact, conversation.number);
  ASSERT_GT(contact.id, 0) << "the demo book names the busiest conversation's number";
  const std::string name = TeCore::utf16_to_utf8(contact.getDisplayName());
  open(target_of(conversation));
  EXPECT_EQ(bench.windows().title(window), "与 " + name + " 的短信");
  EXPECT_EQ(all("#header>.name").front().text(),
            name + "<" + TeCore::utf16_to_utf8(conversation.number) + ">");
  const auto shown = bubbles();
  ASSERT_EQ(shown.size(), 20u);
  // The newest twenty, oldest at the top, each day opened by its separator.
  std::set<std::string> days;
  for (std::size_t i = stored.size() - 20; i < stored.size(); ++i) {
    days.insert(TeCore::DateTimeUtil::getDateTimeStr("%y/%m/%d", static_cast<std::uint32_t>(stored[i].time)));
    EXPECT_EQ(shown[i - (stored.size() - 20)].attribute("raw-body"), TeCore::utf16_to_utf8(stored[i].body));
  }
  EXPECT_EQ(all("#message-view-panel > .info-msg[time-separator]").size(), days.size());
  EXPECT_TRUE(engine::css::matches(all("#message-view-panel > *").front(), ".history-ctrl[prev]"));
  EXPECT_TRUE(all("#message-view-panel > .loading").empty());
}

// The title and the header are plain text: a name that looks like markup
// shows as typed, not escaped and not interpreted.
TEST_F(ConversationTest, TheTitleAndHeaderShowTheNameAsTyped) {
  thread_target target = target_of(busiest());
  target.name = u"<i>it</i> & \"co\"";
  open(target);
  EXPECT_EQ(bench.windows().title(window), "与 <i>it</i> & \"co\" 的短信");
  const Element header = all("#header>.name").front();
  EXPECT_EQ(header.text(), "<i>it</i> & \"co\"<" + TeCore::utf16_to_utf8(target.number) + ">");
  EXPECT_TRUE(engine::css::select_all(header, "i").empty());
}

// One rule for the title and header however the window opens: a row of an
// unknown number hands the number as its name, a push hands no name; the
// contact's name shows when the address book knows the number.
TEST_F(ConversationTest, TheTitleNamesTheContactWhenKnownElseTheNumber) {
  TeCore::Mdl::Contact known;
  known.id = 990001;
  known.last_name = u"王";
  known.first_name = u"五";
  TeCore::Mdl::ContactField mobile;
  mobile.data.value = u"13700990001";
  mobile.setVCardType(TeCore::Zrp::FIELD_MOBILE);
  known.fields.push_back(mobile);
  TeCore::Svc::ContactService::update_data(known);
  struct Case {
    const char16_t* number;
    const char16_t* name;
    std::string title;
    std::string header;
  };
  for (const Case& c :
       {Case{u"95588", u"95588", "95588", "<95588>"}, Case{u"95588", u"", "95588", "<95588>"},
        Case{u"13700990001", u"", "与 " + TeCore::utf16_to_utf8(known.getDisplayName()) + " 的短信",
             TeCore::utf16_to_utf8(known.getDisplayName()) + "<13700990001>"}}) {
    SCOPED_TRACE(TeCore::utf16_to_utf8(c.number) + " named \"" + TeCore::utf16_to_utf8(c.name) + "\"");
    open({0, TeCore::Mdl::number_key(c.number), c.number, c.name, 0, false});
    EXPECT_EQ(bench.windows().title(window), c.title);
    EXPECT_EQ(all("#header>.name").front().text(), c.header);
    window_.reset();
    settle();
  }
  TeCore::Svc::ContactService::delete_data({990001});
}

// Two sends in flight: each report finds its own bubble through the send's
// token; 3 (network failure) shows as 2 with the resend link; resend hands
// the text as written, not the shown markup, and the failed bubble goes.
TEST_F(ConversationTest, EachSendStateReachesItsOwnBubbleAndResendUsesTheRawBody) {
  open(target_of(busiest()));
  const std::u16string linked = u"看 http://a.example/?x=1&y=<2> 吧";
  signal(TeCore::Svc::MESSAGE_NEW, own(7, u"first"));
  signal(TeCore::Svc::MESSAGE_NEW, own(8, linked));
  signal(TeCore::Svc::MESSAGE_NEW, own(9, u"third"));
  Message accepted = own(8, linked);
  accepted.status = Message::STATUS_ACCEPTED;
  accepted.id = 4242;
  signal(TeCore::Svc::MESSAGE_STATUS, accepted);
  Message lost = own(7, u"first");
  lost.status = Message::STATUS_NETWORK_ERROR;
  signal(TeCore::Svc::MESSAGE_STATUS, lost);
  Message refused = own(9, u"third");
  refused.status = Message::STATUS_FAILED;
  signal(TeCore::Svc::MESSAGE_STATUS, refused);

  const auto shown = bubbles();
  ASSERT_GE(shown.size(), 3u);
  Element first = shown[shown.size() - 3], second = shown[shown.size() - 2], third = shown.back();
  EXPECT_EQ(first.attribute("msg-status"), "2");
  EXPECT_TRUE(engine::css::select_first(first, ".rejected [linkid=65]"));
  EXPECT_EQ(second.attribute("msg-status"), "0");
  EXPECT_EQ(second.attribute("msg-id"), "4242");
  EXPECT_FALSE(engine::css::select_first(second, ".rejected"));
  EXPECT_EQ(engine::css::select_first(second, "a[external]").attribute("href"),
            "http://a.example/?x=1&y=<2>");
  EXPECT_EQ(third.attribute("msg-status"), "2");
  // The phone's report carries the id the acceptance gave.
  Message delivered;
  delivered.id = 4242;
  delivered.status = Message::STATUS_DELIVERED;
  delivered.number = window_->view()->target().number;
  delivered.direction = Message::DIRECTION_OUTGOING;
  signal(TeCore::Svc::MESSAGE_STATUS, delivered);
  EXPECT_EQ(second.attribute("msg-status"), "1");

  // A long CJK message arrives; the column is kept as an image for a look.
  Message incoming =
      own(0, std::u16string(12, u'长') + u"的短信内容，需要换行显示，检查气泡的宽度和文字的折行是否正确。" +
                 std::u16string(30, u'字'));
  incoming.direction = Message::DIRECTION_INCOMING;
  incoming.status = Message::STATUS_DELIVERED;
  incoming.id = 5151;
  signal(TeCore::Svc::MESSAGE_NEW, incoming);
  bench.advance(200);
  std::filesystem::create_directories(KILVO_ARTIFACTS);
  const std::string png = engine::paint::render_to_png(page(), 420, 640);
  ASSERT_FALSE(png.empty());
  std::ofstream(std::string(KILVO_ARTIFACTS) + "/page-1004-conversation.png", std::ios::binary) << png;

  // Forward from the accepted bubble's menu: the text as written.
  second.set_state(engine::dom::kStateOwnsPopup);
  Element forward_item = all("#cm-htmlarea [id=9]").front();
  page().send_event(forward_item, engine::events::kMenuItemClick, 0, forward_item);
  ASSERT_EQ(recorder.forwarded.size(), 1u);
  EXPECT_EQ(recorder.forwarded[0], linked);

  Element resend = engine::css::select_first(first, "[linkid=65]");
  page().send_event(resend, engine::events::kHyperlinkClick, 0, resend);
  settle();
  ASSERT_EQ(recorder.sent.size(), 1u);
  EXPECT_EQ(recorder.sent[0].body, u"first");
  EXPECT_FALSE(first.is_inside_document());
}

// A bubble still being sent has no stored message: it goes without a
// question or a request; a stored one is asked about.
TEST_F(ConversationTest, DeleteSkipsUnstoredBubblesAndAsksForStoredOnes) {
  open(target_of(busiest()));
  signal(TeCore::Svc::MESSAGE_NEW, own(11, u"pending"));
  Element pending = bubbles().back();
  Element mark = engine::css::select_first(pending, "picture[btnid=105]");
  click(mark);
  settle();
  EXPECT_FALSE(pending.is_inside_document());
  EXPECT_EQ(questions, 0);
  const std::size_t before = bubbles().size();
  Element stored = bubbles().back();
  mark = engine::css::select_first(stored, "picture[btnid=105]");
  click(mark);
  settle();
  EXPECT_EQ(questions, 1);
  EXPECT_EQ(asked_from, window) << "the question opens over the conversation window";
  EXPECT_EQ(bubbles().size(), before - 1);
}

// Closing the window while its page request runs: the reply finds no view.
TEST_F(ConversationTest, AWindowClosedWhileItsPageLoadsIsNotTouched) {
  bench.core().hold_replies();
  window_ = std::make_unique<dialog_wnd<thread_view>>(bench.windows());
  window = window_->create(0, {0, 0, 420, 640});
  window_->view()->set_target(target_of(busiest()));
  ASSERT_TRUE(bench.core().wait_held(1));
  window_.reset();
  bench.pump();
  bench.core().release_replies();
  settle();
}

// A window opened by number (no thread id) learns the conversation's id
// from the messages it shows, and marks that conversation read at close.
TEST_F(ConversationTest, ClosingAWindowOpenedByNumberMarksItsConversationRead) {
  const model::MessageStore store = bench.core().model().account(account)->messages;
  model::Conversation unread;
  for (const auto& [id, conversation] : store.conversations()) {
    auto messages = store.conversation_messages(id);
    const auto newest = std::max_element(messages.begin(), messages.end(),
                                         [](const auto& a, const auto& b) { return a.time < b.time; });
    if (newest != messages.end() && !newest->read && newest->direction == 0) unread = conversation;
  }
  ASSERT_GT(unread.id, 0) << "the demo data has a conversation whose newest message is unread";
  thread_target by_number = target_of(unread);
  by_number.thread_id = 0;
  open(by_number);
  ASSERT_FALSE(bubbles().empty());
  EXPECT_TRUE(window_->view()->mark_read());
  window_.reset();
  TeCore::Util::wait_for_workers(std::chrono::seconds(60));
  for (const auto& message : messages_of(unread.id)) EXPECT_TRUE(message.read) << message.id;
}

// A message for the conversation flashes the window only when it is not in
// front; one for another number changes nothing.
TEST_F(ConversationTest, ANewMessageFlashesABackgroundWindowOnly) {
  open(target_of(busiest()));
  bench.windows().activate(window);
  Message incoming = own(0, u"在吗？");
  incoming.direction = Message::DIRECTION_INCOMING;
  incoming.id = 6161;
  signal(TeCore::Svc::MESSAGE_NEW, incoming);
  EXPECT_EQ(bench.windows().flash_count(window), 0);
  const std::size_t shown = bubbles().size();

  engine::host::WindowParams params;
  const WindowId other = bench.windows().create(params, [](const engine::loop::Message&) { return 0; });
  bench.windows().show(other, engine::host::ShowState::normal);
  bench.windows().activate(other);
  incoming.id = 6162;
  signal(TeCore::Svc::MESSAGE_NEW, incoming);
  EXPECT_EQ(bench.windows().flash_count(window), 1);
  EXPECT_EQ(bubbles().size(), shown + 1);
  Message stranger = incoming;
  stranger.id = 6163;
  stranger.number = u"13912345678";
  signal(TeCore::Svc::MESSAGE_NEW, stranger);
  EXPECT_EQ(bench.windows().flash_count(window), 1);
  EXPECT_EQ(bubbles().size(), shown + 1);
  bench.windows().destroy(other);
}

// A window without a number (opened empty) refuses the composer's send
// with a clear text and leaves the text in the box.
TEST_F(ConversationTest, ASendWithoutANumberIsRefusedAndKeepsTheText) {
  recorder.stop_sends = false;
  open({});
  EXPECT_TRUE(bubbles().empty());
  Element box = all("#message-input-panel > plaintext").front();
  page().set_focus(box);
  for (char16_t c : std::u16string(u"你好")) page().key(engine::events::kKeyChar, c);
  bench.pump();
  page().key(engine::events::kKeyDown, engine::events::kVkEnter, engine::events::kCtrlKey);
  page().key(engine::events::kKeyUp, engine::events::kVkEnter, engine::events::kCtrlKey);
  settle();
  EXPECT_EQ(engine::controls::value_text(box), "你好");
  EXPECT_NE(all("#notifier").front().text().find("没有收件人号码"), std::string::npos);
  EXPECT_EQ(TeCore::Util::running_workers(), 0u);
}

// "thread-message": a click with the main button checks the bubble it falls
// in and tells the bubble; a second click unchecks; the click goes on.
TEST_F(ConversationTest, AClickOnABubbleTogglesItsCheck) {
  open(target_of(busiest()));
  engine::events::BehaviorRegistry own_registry;
  thread_message behavior(own_registry);
  Element bubble = bubbles().back();
  Element text = engine::css::select_first(bubble, ".msg-txt");
  struct toggles : engine::events::EventHandler {
    toggles() : EventHandler(engine::events::kBehaviorGroup) {}
    bool on_event(const Element&, engine::events::BehaviorEvent& event) override {
      if (!event.sinking() && event.cmd == EV_CHECK_TOGGLED) ++count;
      return false;
    }
    int count = 0;
  } heard;
  page().attach_handler(bubble, &heard, engine::events::kBehaviorGroup);
  engine::events::MouseEvent click;
  click.cmd = engine::events::kMouseUp;
  click.target = text;
  click.button_state = engine::events::kMainButton;
  EXPECT_FALSE(behavior.on_mouse(text, click));
  bench.pump();
  EXPECT_TRUE(bubble.has_state(engine::dom::kStateChecked));
  EXPECT_EQ(heard.count, 1);
  click.button_state = engine::events::kPropButton;
  behavior.on_mouse(text, click);
  EXPECT_TRUE(bubble.has_state(engine::dom::kStateChecked));
  click.button_state = engine::events::kMainButton;
  behavior.on_mouse(text, click);
  bench.pump();
  EXPECT_FALSE(bubble.has_state(engine::dom::kStateChecked));
  EXPECT_EQ(heard.count, 2);
  page().detach_handler(bubble, &heard);
}

// A delete the service could not carry out leaves the bubble and says so.
TEST_F(ConversationTest, AFailedDeleteKeepsTheBubbleAndSaysSo) {
  open(target_of(busiest()));
  const std::size_t before = bubbles().size();
  Element stored = bubbles().back();
  bench.core().service().set_refusing(kilvo::dev::Listener::zrp, true);
  Element mark = engine::css::select_first(stored, "picture[btnid=105]");
  click(mark);
  settle();
  bench.core().service().set_refusing(kilvo::dev::Listener::zrp, false);
  EXPECT_EQ(questions, 1);
  EXPECT_TRUE(stored.is_inside_document());
  EXPECT_EQ(bubbles().size(), before);
  EXPECT_NE(all("#notifier").front().text().find("删除消息失败"), std::string::npos);
}

// A window opened for an arriving message has that message's bubble before
// its first page comes: the page leaves it out once; an earlier page keeps
// its newest message. The earlier page goes above, oldest first.
TEST_F(ConversationTest, TheArrivingMessageShowsOnceAndEarlierPagesAreWhole) {
  const model::Conversation conversation = busiest();
  auto stored = messages_of(conversation.id);
  std::stable_sort(stored.begin(), stored.end(),
                   [](const auto& a, const auto& b) { return a.time < b.time; });
  ASSERT_GE(stored.size(), 21u);
  const model::StoredMessage& newest = stored.back();
  thread_target target = target_of(conversation);
  target.flag = true;
  bench.core().hold_replies();
  window_ = std::make_unique<dialog_wnd<thread_view>>(bench.windows());
  window = window_->create(0, {0, 0, 420, 640});
  window_->view()->set_target(target);
  ASSERT_TRUE(bench.core().wait_held(1));
  Message arrived;
  arrived.id = newest.id;
  arrived.thread_id = newest.thread_id;
  arrived.number = newest.number;
  arrived.body = newest.body;
  arrived.direction = newest.direction;
  arrived.time = newest.time;
  arrived.read = true;
  bench.signals().signalMessageChanged(TeCore::Svc::MESSAGE_NEW, arrived);
  bench.pump();
  bench.core().release_replies();
  settle();
  const std::string id = std::to_string(newest.id);
  EXPECT_EQ(all("#message-view-panel > .message[msg-id=\"" + id + "\"]").size(), 1u);
  ASSERT_EQ(bubbles().size(), 20u);

  Element earlier = all(".history-ctrl[prev] a").front();
  EXPECT_EQ(earlier.text(), "<<更早的消息");
  page().send_event(earlier, engine::events::kHyperlinkClick, 0, earlier);
  settle();
  const std::size_t expected = std::min<std::size_t>(stored.size(), 40);
  const auto shown = bubbles();
  ASSERT_EQ(shown.size(), expected);
  for (std::size_t i = 0; i < expected; ++i)
    EXPECT_EQ(shown[i].attribute("raw-body"),
              TeCore::utf16_to_utf8(stored[stored.size() - expected + i].body))
        << i;
}

// A search hit opens the conversation around its message: the hit is shown
// and in sight, with links to earlier and later messages.
TEST_F(ConversationTest, ASearchHitOpensAroundItsMessage) {
  const model::Conversation conversation = busiest();
  auto stored = messages_of(conversation.id);
  std::stable_sort(stored.begin(), stored.end(),
                   [](const auto& a, const auto& b) { return a.time < b.time; });
  ASSERT_GE(stored.size(), 40u);
  const model::StoredMessage& hit = stored[stored.size() - 25];
  thread_target target = target_of(conversation);
  target.message_id = hit.id;
  open(target);
  const auto found = all("#message-view-panel > .message[msg-id=\"" + std::to_string(hit.id) + "\"]");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(page().layout().is_on_screen(found.front()));
  EXPECT_FALSE(all(".history-ctrl[prev]").empty());
  EXPECT_FALSE(all(".history-ctrl[next]").empty());
}

// The newest bubble, with its state and its failure note, is wholly in the
// column's view (not under the composer) after opening, a send, a failure
// and a new message; the note is painted there.
TEST_F(ConversationTest, TheNewestBubbleIsWhollyInView) {
  open(target_of(busiest()));
  const Element column = all("#thread-panel").front();
  const auto wholly_in_view = [&](const char* when) {
    painted();
    const engine::layout::Rect seen = box_of(column, engine::layout::BoxArea::padding);
    const engine::layout::Rect newest = box_of(bubbles().back());
    EXPECT_GT(newest.height, 0) << when;
    EXPECT_GE(newest.y, seen.y) << when;
    EXPECT_LE(newest.bottom(), seen.bottom()) << when << ": the newest bubble ends below the column";
  };
  wholly_in_view("opened");
  signal(TeCore::Svc::MESSAGE_NEW, own(31, u"这条会失败，失败的说明也要看得见"));
  wholly_in_view("sending");
  Message failed = own(31, u"这条会失败，失败的说明也要看得见");
  failed.status = Message::STATUS_FAILED;
  signal(TeCore::Svc::MESSAGE_STATUS, failed);
  wholly_in_view("failed");
  const Element note = engine::css::select_first(bubbles().back(), ".rejected");
  ASSERT_TRUE(note.is_valid());
  const testing::painted_image image(painted());
  engine::layout::Rect shown = box_of(note);
  shown.height =
      std::min(shown.bottom(), box_of(column, engine::layout::BoxArea::padding).bottom()) - shown.y;
  EXPECT_GT(count_pixels(image, shown, reddish), 10) << "the failure note is not painted in the column";

  Message incoming = own(0, std::u16string(40, u'长') + u"的新短信");
  incoming.direction = Message::DIRECTION_INCOMING;
  incoming.status = Message::STATUS_DELIVERED;
  incoming.id = 7272;
  signal(TeCore::Svc::MESSAGE_NEW, incoming);
  wholly_in_view("new message");
}

// A long reply of the user's own, delivered (its green edge on the right),
// stays inside the column at a narrow and a wide window: at most three
// quarters of it, its text wholly inside the bubble.
TEST_F(ConversationTest, ALongOwnBubbleStaysInsideTheColumn) {
  open(target_of(busiest()));
  const std::u16string ascii =
                           u"This reply is long on purpose so that it wraps over three lines or more in the "
                           u"bubble column of the "
                           u"conversation window, ok?",
                       chinese = std::u16string(71, u'长');
  std::uint64_t token = 61;
  for (const std::u16string& body : {ascii, chinese}) {
    Message sent = own(token, body);
    signal(TeCore::Svc::MESSAGE_NEW, sent);
    sent.status = Message::STATUS_DELIVERED;
    sent.id = static_cast<std::int32_t>(6100 + token++);
    signal(TeCore::Svc::MESSAGE_STATUS, sent);
    const Element row = bubbles().back();
    ASSERT_EQ(row.attribute("msg-status"), "1");
    const Element bubble = engine::css::select_first(row, ":root > div");
    const Element text = engine::css::select_first(row, ".msg-txt");
    for (const int width : {350, 700}) {
      SCOPED_TRACE(::testing::Message() << body.size() << " characters at " << width << " px");
      engine::paint::render_to_png(page(), width, 640);  // laid out at this width, then scrolled to the end
      bench.advance(2 * thread_ctrl::kScrollPeriodMs);
      bench.pump();
      const testing::painted_image image(engine::paint::render_to_png(page(), width, 640));
      const engine::layout::Rect column =
          box_of(all("#message-view-panel").front(), engine::layout::BoxArea::content);
      const engine::layout::Rect box = box_of(bubble), inner = box_of(text);
      EXPECT_EQ(box.right(), column.right()) << "the user's own bubble ends at the column's right";
      EXPECT_LE(box.width, column.width * 3 / 4 + 5) << "wider than three quarters of the column";
      EXPECT_GE(inner.height, 3 * 14) << "three lines or more";
      EXPECT_LE(inner.bottom(), box.bottom()) << "the text is cut at the bubble's bottom";
      EXPECT_LE(box.bottom(), box_of(row).bottom());
      // The green edge is painted, and nothing of it right of the column.
      int rightmost_green = -1;
      for (int x = 0; x < width; ++x)
        if (image.shows(x, box.y + box.height / 2, 0x4cae4c, 30)) rightmost_green = x;
      EXPECT_GE(rightmost_green, column.right() - 3) << "no green edge at the bubble's right";
      EXPECT_LT(rightmost_green, column.right()) << "the green edge is past the column";
    }
  }
}

// The being-sent mark and the hover delete mark stand beside their bubble,
// just left of it: the user's own on the right, an incoming one on the left.
TEST_F(ConversationTest, TheMarksStandBesideTheirBubble) {
  open(target_of(busiest()));
  signal(TeCore::Svc::MESSAGE_NEW, own(41, u"路上"));
  Message incoming = own(0, u"好的");
  incoming.direction = Message::DIRECTION_INCOMING;
  incoming.status = Message::STATUS_DELIVERED;
  incoming.id = 7373;
  signal(TeCore::Svc::MESSAGE_NEW, incoming);
  const auto shown = bubbles();
  const Element sending = shown[shown.size() - 2], received = shown.back();
  const auto gap = [&](const Element& bubble) {
    const engine::layout::Rect mark = box_of(engine::css::select_first(bubble, "picture[btnid=105]"));
    const engine::layout::Rect text = box_of(engine::css::select_first(bubble, ":root > div"));
    return text.x - mark.right();
  };
  EXPECT_GE(gap(sending), 0);
  EXPECT_LE(gap(sending), 10) << "the sending mark is far from its bubble";
  EXPECT_GE(gap(received), 0);
  EXPECT_LE(gap(received), 10);
  // The loading mark is painted where its box is, beside the bubble.
  const testing::painted_image image(painted());
  const engine::layout::Rect mark = box_of(engine::css::select_first(sending, "picture[btnid=105]"));
  EXPECT_GT(count_pixels(image, mark, bluish), 0) << "no loading mark painted";
  page().mouse(engine::events::kMouseMove, engine::css::select_first(received, ".msg-txt"), 0);
  const testing::painted_image hovered(painted());
  const engine::layout::Rect delete_mark = box_of(engine::css::select_first(received, "picture[btnid=105]"));
  EXPECT_GT(count_pixels(hovered, delete_mark, reddish), 0) << "no delete mark painted beside the bubble";
}

// "重新发送" and an address in a message's text look like links before the
// pointer finds them: link-coloured, underlined, the pointer cursor.
TEST_F(ConversationTest, TheResendLinkAndTextLinksLookLikeLinks) {
  open(target_of(busiest()));
  Message failed = own(51, u"没发出去");
  signal(TeCore::Svc::MESSAGE_NEW, failed);
  failed.status = Message::STATUS_FAILED;
  signal(TeCore::Svc::MESSAGE_STATUS, failed);
  Message linked = own(0, u"看 https://a.example/x");
  linked.direction = Message::DIRECTION_INCOMING;
  linked.status = Message::STATUS_DELIVERED;
  linked.id = 9193;
  signal(TeCore::Svc::MESSAGE_NEW, linked);
  const auto shown = bubbles();
  const Element resend = engine::css::select_first(shown[shown.size() - 2], ".rejected a[linkid=65]");
  const Element address = engine::css::select_first(shown.back(), ".msg-txt a[external]");
  ASSERT_TRUE(resend.is_valid() && address.is_valid());
  const testing::painted_image resting(painted());
  for (Element link : {resend, address}) {
    SCOPED_TRACE(link.text());
    EXPECT_EQ(engine::css::style_value(link, "cursor").value_or(""), "pointer");
    const engine::layout::Rect box = box_of(link);
    EXPECT_GT(count_pixels(resting, box, bluish), 5) << "the link is not link-coloured";
    // An underline: a row along the whole link that goes when the link is
    // painted without one.
    link.set_style_attribute("text-decoration", "none");
    const testing::painted_image bare(painted());
    link.set_style_attribute("text-decoration", "");
    int underline_rows = 0;
    for (int y = box.y; y < box.bottom() + 2; ++y) {
      const int changed =
          count_pixels(resting, {box.x, y, box.width, 1},
                       [&](const auto& image, int x, int at) { return image.rgb(x, at) != bare.rgb(x, at); });
      underline_rows += changed * 10 >= box.width * 7 ? 1 : 0;
    }
    EXPECT_GE(underline_rows, 1) << "no underline at rest";
  }
}

// Two or more SMS: the conversation's counter turns to the alert colour.
TEST_F(ConversationTest, TheCounterWarnsAtTwoMessages) {
  open(target_of(busiest()));
  Element box = all("#message-input-panel > plaintext").front();
  const Element counter = all("#message-input-panel .send-bar > p").front();
  page().set_focus(box);
  const auto counter_red = [&] {
    const testing::painted_image image(painted());
    return count_pixels(image, box_of(counter), reddish);
  };
  for (char16_t c : std::u16string(60, u'字')) page().key(engine::events::kKeyChar, c);
  EXPECT_EQ(counter_red(), 0) << "one SMS is no alert";
  for (char16_t c : std::u16string(20, u'多')) page().key(engine::events::kKeyChar, c);
  EXPECT_GT(counter_red(), 10) << "the counter is not in the alert colour";
  EXPECT_EQ(all("#msg-count").front().text(), "2");
}

// A later page joins the column above a message that arrived meanwhile;
// opening the open conversation at a message it does not show inserts that
// message's page in time order, the newest bubbles staying.
TEST_F(ConversationTest, PagesJoinTheColumnInTimeOrder) {
  const model::Conversation conversation = busiest();
  auto stored = messages_of(conversation.id);
  std::stable_sort(stored.begin(), stored.end(),
                   [](const auto& a, const auto& b) { return a.time < b.time; });
  ASSERT_GE(stored.size(), 50u);
  const auto in_time_order = [&](const char* when) {
    std::int64_t last = 0;
    std::set<std::string> ids;
    for (const Element& bubble : bubbles()) {
      const std::int64_t time = std::stoll(bubble.attribute("msg-time"));
      EXPECT_GE(time, last) << when << ": " << bubble.attribute("raw-body");
      EXPECT_TRUE(ids.insert(bubble.attribute("msg-id")).second) << when << ": shown twice";
      last = time;
    }
  };
  thread_target target = target_of(conversation);
  target.message_id = stored[stored.size() - 45].id;
  open(target);
  Message arrived = own(0, u"刚到的短信");
  arrived.direction = Message::DIRECTION_INCOMING;
  arrived.id = 8181;
  arrived.thread_id = conversation.id;
  arrived.time = static_cast<int>(stored.back().time) + 60;
  signal(TeCore::Svc::MESSAGE_NEW, arrived);
  Element later = all(".history-ctrl[next] a").front();
  EXPECT_EQ(later.text(), "更晚的消息>>");
  page().send_event(later, engine::events::kHyperlinkClick, 0, later);
  settle();
  in_time_order("later page");
  EXPECT_EQ(bubbles().back().attribute("msg-id"), "8181");

  // A window showing the newest page is asked for an older message.
  window_.reset();
  open(target_of(conversation));
  const std::string newest = bubbles().back().attribute("msg-id");
  ASSERT_EQ(bubbles().size(), 20u);
  thread_target at = target_of(conversation);
  at.message_id = stored[stored.size() - 40].id;
  window_->view()->set_target(at);
  window_->view()->show_message();
  settle();
  in_time_order("opened at a message");
  EXPECT_EQ(bubbles().back().attribute("msg-id"), newest) << "the newest bubbles went";
  const auto hit = all("#message-view-panel > .message[msg-id=\"" + std::to_string(at.message_id) + "\"]");
  ASSERT_EQ(hit.size(), 1u);
  EXPECT_TRUE(page().layout().is_on_screen(hit.front()));
  EXPECT_GT(bubbles().size(), 20u);
  EXPECT_FALSE(all(".history-ctrl[next]").empty()) << "the gap to the newest page has its link";
  std::set<std::string> days;
  for (const Element& bubble : bubbles())
    days.insert(TeCore::DateTimeUtil::getDateTimeStr("%y/%m/%d", std::stoul(bubble.attribute("msg-time"))));
  EXPECT_EQ(all("#message-view-panel > .info-msg[time-separator]").size(), days.size());
}

// A message's text can be selected with the mouse and the keyboard and
// copied: "复制" and Ctrl+C copy the selection, or the whole message when
// nothing is selected; "全选" selects the message, and the selection is
// painted. A link in a message still opens with a click.
TEST_F(ConversationTest, AMessageIsSelectedAndCopied) {
  open(target_of(busiest()));
  Message incoming = own(0, u"明天下午三点在老地方见面");
  incoming.direction = Message::DIRECTION_INCOMING;
  incoming.status = Message::STATUS_DELIVERED;
  incoming.id = 9191;
  signal(TeCore::Svc::MESSAGE_NEW, incoming);
  const Element text = engine::css::select_first(bubbles().back(), ".msg-txt");
  auto& clipboard = engine::controls::clipboard();
  clipboard.set_text("");
  context_choose(text, "12");
  EXPECT_EQ(clipboard.text(), "明天下午三点在老地方见面") << "nothing selected: the whole message";

  // A drag from the text's start to its middle.
  const engine::layout::Rect own_box = box_of(text);
  const engine::layout::Rect content = box_of(text, engine::layout::BoxArea::content);
  const int y = content.y - own_box.y + 5;
  page().mouse(engine::events::kMouseDown, text, engine::events::kMainButton, 0, content.x - own_box.x, y);
  page().mouse(engine::events::kMouseMove, text, 0, 0, content.x - own_box.x + content.width / 2, y);
  page().mouse(engine::events::kMouseUp, text, engine::events::kMainButton, 0,
               content.x - own_box.x + content.width / 2, y);
  EXPECT_EQ(page().focus(), text);
  press(engine::events::kVkC, engine::events::kCtrlKey);
  const std::string part = clipboard.text();
  EXPECT_FALSE(part.empty());
  EXPECT_LT(part.size(), std::string("明天下午三点在老地方见面").size());
  EXPECT_EQ(std::string("明天下午三点在老地方见面").rfind(part, 0), 0u) << part;

  // By keyboard: back to the start, two characters on.
  press(engine::events::kVkHome, engine::events::kShiftKey);
  press(engine::events::kVkRight, engine::events::kShiftKey);
  press(engine::events::kVkRight, engine::events::kShiftKey);
  context_choose(text, "12");
  EXPECT_EQ(clipboard.text(), "明天");

  context_choose(text, "14");
  const testing::painted_image image(painted());
  const auto selection_blue = [](const testing::painted_image& shown, int x, int y) {
    return shown.red(x, y) > 150 && shown.red(x, y) < 195 && shown.green(x, y) > 185 &&
           shown.green(x, y) < 225 && shown.blue(x, y) > 240;
  };
  EXPECT_GT(count_pixels(image, content, selection_blue), 20) << "the selection is not painted";
  clipboard.set_text("");
  press(engine::events::kVkC, engine::events::kCtrlKey);
  EXPECT_EQ(clipboard.text(), "明天下午三点在老地方见面");

  // Forward stays on the same menu.
  context_choose(text, "9");
  ASSERT_EQ(recorder.forwarded.size(), 1u);
  EXPECT_EQ(recorder.forwarded[0], u"明天下午三点在老地方见面");

  std::vector<std::string> opened;
  set_link_launcher([&](const std::string& url) { opened.push_back(url); });
  Message linked = incoming;
  linked.id = 9192;
  linked.body = u"看 https://a.example/x";
  signal(TeCore::Svc::MESSAGE_NEW, linked);
  click(engine::css::select_first(bubbles().back(), "a[external]"));
  bench.pump();
  set_link_launcher({});
  EXPECT_EQ(opened, std::vector<std::string>{"https://a.example/x"});
  clipboard.set_text("");
}

// Bubbles are filled by the formatter: the number in the title is an
// attribute value, the body is text, and only http and https become links.
TEST(ThreadPage, TheBubbleEscapesWhatItShowsAndLinksOnlyTheWeb) {
  thread_templates templates;
  templates.message =
      u"<div .message msg-dir=\"%d\" msg-id=\"%d\" msg-type=\"%d\" msg-status=\"%d\" %s><div><p .msg-txt "
      u"title=\"%s <%s>\">%s</p>%s</div></div>";
  Message message;
  message.number = u"1\"><b>3";
  message.name = u"A&B";
  message.body = u"<i>x</i> ftp://a.example/f javascript:alert(1) https://b.example/?q=1&r=2";
  const std::u16string html = render_message(templates, message, true);
  EXPECT_EQ(html.find(u"<b>"), std::u16string::npos) << TeCore::utf16_to_utf8(html);
  EXPECT_EQ(html.find(u"<i>"), std::u16string::npos);
  EXPECT_EQ(html.find(u"href=\"ftp"), std::u16string::npos);
  EXPECT_EQ(html.find(u"href=\"javascript"), std::u16string::npos);
  EXPECT_NE(html.find(u"href=\"https://b.example/?q=1&amp;r=2\""), std::u16string::npos)
      << TeCore::utf16_to_utf8(html);
}

}  // namespace
}  // namespace TeGui
