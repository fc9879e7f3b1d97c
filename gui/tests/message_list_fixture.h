#pragma once
// The message list of page 1001 on the GUI bench, with the real core asking
// the bench's service simulator for its pages: an account "alice" on the
// session "S1", page size 20, a question box that records and answers from
// a script, and a recorder of the program events the list raises. The
// bench's core holds and releases the simulator's replies.

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "base/app_events.h"
#include "base/confirm_delete.h"
#include "base/core_links.h"
#include "base/gui_task_queue.h"
#include "common/thread_target.h"
#include "devservice/model/address_book.h"
#include "devservice/service.h"
#include "engine/css/selection.h"
#include "engine/dom/states.h"
#include "engine/layout/page_layout.h"
#include "engine/testing/test_page.h"
#include "messages/message_ctrl.h"
#include "tecore/lifecycle/process_objects.h"
#include "tecore/services/contact_service.h"
#include "tecore/services/message_service.h"
#include "tecore/settings/globals.h"
#include "tecore/util/utf.h"
#include "tecore/util/worker_count.h"
#include "tecore/zrp/session_source.h"
#include "testing/gui_bench.h"

namespace message_list_test {

namespace model = kilvo::dev::model;
using engine::dom::Element;

class TestSession : public TeCore::Zrp::SessionSource {
 public:
  TestSession() { TeCore::Zrp::set_session_source(this); }
  ~TestSession() override { TeCore::Zrp::set_session_source(nullptr); }
  std::string get_session_id() const override { return "S1"; }
  unsigned next_transaction_id() override { return 1; }
  unsigned get_ack_trans_id() const override { return 0; }
};

// One program event the page saw, with the text or record its reason held.
struct RaisedEvent {
  unsigned code = 0;
  std::uintptr_t reason = 0;
  std::u16string text;
  TeGui::thread_target target;
};

class EventRecorder : public engine::events::EventHandler {
 public:
  EventRecorder() : EventHandler(engine::events::kBehaviorGroup) {}
  bool on_event(const Element& /*self*/, engine::events::BehaviorEvent& event) override {
    if (!event.sinking() || event.cmd < engine::events::kFirstApplicationEvent) return false;
    RaisedEvent raised{event.cmd, event.reason, {}, {}};
    if (event.cmd == TeGui::EV_OPEN_THREAD && event.reason)
      raised.target = *event.reason_as<TeGui::thread_target>();
    if ((event.cmd == TeGui::EV_NOTIFY_TEXT || event.cmd == TeGui::EV_COMPOSE_TEXT ||
         event.cmd == TeGui::EV_QUICK_ENTRY) &&
        event.reason)
      raised.text = *event.reason_as<std::u16string>();
    events.push_back(raised);
    return false;
  }
  std::vector<RaisedEvent> of(unsigned code) const {
    std::vector<RaisedEvent> found;
    for (const auto& event : events)
      if (event.code == code) found.push_back(event);
    return found;
  }
  std::vector<RaisedEvent> events;
};

inline model::StoredMessage stored(std::u16string number, std::u16string body, int direction,
                                   std::int32_t time) {
  model::StoredMessage message;
  message.number = std::move(number);
  message.body = std::move(body);
  message.direction = direction;
  message.time = message.time2 = time;
  message.read = true;
  return message;
}

class MessageListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::testing::pin_test_fonts();
    TeCore::forget_service_caches();
    // The bench's session manager took the session over; pages go as "S1".
    TeCore::Zrp::set_session_source(&session);
    model::Account account;
    account.name = u"alice";
    account.session_id = "S1";
    service().model().put_account(std::move(account));
    TeGui::core().settings->set_delta(20);
    TeGui::set_question_box([this](const TeGui::question& asked) {
      questions.push_back(asked);
      if (answers.empty()) return false;
      const bool yes = answers.front();
      answers.pop_front();
      return yes;
    });
  }

  void TearDown() override {
    TeCore::Util::wait_for_workers(std::chrono::seconds(60));
    bench.pump();
    if (recording_) bench.page().view().detach_window_handler(&recorder);
    TeGui::set_question_box({});
    TeCore::forget_service_caches();
  }

  void store(const std::function<void(model::MessageStore&)>& fill) {
    service().model().change(u"alice", [&](model::Account& account) { fill(account.messages); });
  }

  // `count` conversations with numbers 1390000000<n>, the newest first.
  void fill_conversations(int count) {
    store([count](model::MessageStore& messages) {
      for (int i = 0; i < count; ++i)
        messages.put(stored(u"139" + TeCore::utf8_to_utf16(std::to_string(10000000 + i)),
                            u"body " + TeCore::utf8_to_utf16(std::to_string(i)), 0, 1000000 + i));
    });
  }

  // Three conversations and, in the trash, one message "in the trash".
  void fill_conversations_and_trash() {
    fill_conversations(3);
    store([](model::MessageStore& messages) {
      auto trashed = stored(u"13600000000", u"in the trash", 0, 500);
      trashed.trash = true;
      messages.put(trashed);
    });
  }

  // A tall window, so that a whole page of 20 rows is in sight.
  void open_page(engine::layout::Size window = {420, 1600}) {
    bench.page().view().layout().set_viewport(window);
    bench.page().view().attach_window_handler(&recorder, engine::events::kBehaviorGroup);
    recording_ = true;
    ASSERT_TRUE(bench.load_page(1001));
    settle();
  }

  // Runs until no request is under way and the loop is idle.
  void settle() { bench.settle("the message list's loads"); }

  Element list() const { return bench.find("#message-ctrl"); }
  std::vector<Element> rows() const { return bench.page().find_all("#message-list [role=option]"); }
  std::vector<std::string> shown_names() const {
    std::vector<std::string> names;
    for (const Element& row : rows()) names.push_back(engine::css::select_first(row, ".from-title").text());
    return names;
  }
  Element row(std::size_t index) const { return rows().at(index); }
  void click_folder(int value) {
    bench.click("button[btnid=\"16\"][value=\"" + std::to_string(value) + "\"]");
    settle();
  }
  void check(std::size_t index, unsigned keys = 0) {
    Element mark = engine::css::select_first(row(index), ".check-panel");
    bench.page().view().send_event(mark, engine::events::kButtonClick, keys, mark);
    bench.pump();
  }
  std::size_t requests_to(const std::string& path) const {
    std::size_t count = 0;
    for (const auto& request : service().requests())
      if (request.path == path) ++count;
    return count;
  }
  bool disabled(const std::string& selector) const {
    return bench.find(selector).has_state(engine::dom::kStateDisabled);
  }

  // The bench's simulator (open_road replaces it: never keep a reference).
  kilvo::dev::Service& service() const { return bench.core().service(); }

  TestSession session;
  mutable TeGui::testing::GuiBench bench;
  EventRecorder recorder;
  bool recording_ = false;
  std::vector<TeGui::question> questions;
  std::deque<bool> answers;
};

}  // namespace message_list_test
