#pragma once
// "thread-ctrl": the conversation's bubble column on page 1004's body. Its
// model (thread_model) keeps the messages shown, asks for the history a
// page at a time (by conversation or around a message) and decides what the
// window's reports do: a bubble added (294), a send's state (295). This
// handler lays the bubbles, the earlier and later links and the day
// separators as the model says, keeps the newest bubble in sight, and
// deletes, resends and forwards bubbles.
//
// Requests run on service workers; their replies reach the model through
// its source's request adapter, bound to this element, so a window closed
// while a request runs is never touched. Nothing is cancelled at detach: a
// request under way runs to its end and its reply is dropped.

#include <boost/any.hpp>
#include <boost/signals2/connection.hpp>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "common/request_adapter.h"
#include "conversation/column_watch.h"
#include "conversation/core_thread_source.h"
#include "conversation/thread_model.h"
#include "conversation/thread_page.h"
#include "engine/events/behavior.h"

namespace TeGui {

class thread_ctrl : public engine::events::ElementHandler, private thread_model::listener {
 public:
  thread_ctrl();
  ~thread_ctrl() override;

  void attached(const engine::dom::Element& self) override;
  void detached(const engine::dom::Element& self) override;
  bool on_timer(const engine::dom::Element& self, unsigned id) override;
  bool on_event(const engine::dom::Element& self, engine::events::BehaviorEvent& event) override;

  // The timer that scrolls the list to its last message once laid out; the
  // view starts it on the page's body when the window comes back.
  static constexpr unsigned kScrollTimer = 4;
  static constexpr unsigned kScrollPeriodMs = 100;

 private:
  using gui_work = request_adapter<thread_ctrl>::work;

  // What the model tells.
  void page_shown(const thread_page_change& change) override;
  void load_failed(const std::u16string& text) override;
  void seeking(bool column_empty) override;
  void bring_into_view(int message_id) override;
  void appended(const TeCore::Mdl::Message& message) override;
  void updated(std::size_t index, const shown_message& message) override;
  void removed(std::size_t index) override;
  void delete_finished(bool ok) override;

  void post_work(gui_work work) const;
  void lay_page(const thread_page_change& change);
  void join_page(const thread_page_change& change);
  void scroll_to_message(int id);
  bool on_link(const engine::dom::Element& link);
  void delete_bubble(const engine::dom::Element& inside);
  void resend(const engine::dom::Element& link);
  bool forward();
  void on_session_signal(int action, const boost::any& value);
  void post_signed_in();
  engine::dom::Element bubble_at(std::size_t index) const;
  // The bubble's place among the column's bubbles; none: past the last.
  std::size_t index_of_bubble(const engine::dom::Element& bubble) const;

  engine::dom::Element self_;
  engine::dom::Element panel_;
  engine::dom::Element notifier_;
  thread_templates templates_;
  std::u16string loading_;
  column_watch watch_;  // the newest bubble stays in sight while followed
  request_adapter<thread_ctrl> requests_{*this};
  std::unique_ptr<thread_model> model_;
  std::unique_ptr<core_thread_source> source_;  // goes before the model: no reply finds it gone
  boost::signals2::scoped_connection session_;
};

}  // namespace TeGui
