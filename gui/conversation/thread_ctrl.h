#pragma once
// "thread-ctrl": the conversation's bubble column on page 1004's body. It
// loads the history a page at a time (by conversation or around a message),
// offers the earlier and later links, adds the bubbles the window passes on
// (294), follows the states of the user's own sends (295), deletes, resends
// and forwards bubbles.
//
// Service callbacks run on workers: their replies reach the view through
// its request adapter, bound to its element, so a window closed while a
// request runs is never touched.

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>
#include <functional>
#include <memory>
#include <vector>

#include "common/request_adapter.h"
#include "common/thread_target.h"
#include "conversation/column_watch.h"
#include "conversation/thread_page.h"
#include "engine/events/behavior.h"
#include "tecore/services/message_service.h"

namespace TeGui {

class thread_ctrl : public engine::events::ElementHandler {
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

  const thread_target& target() const { return target_; }

 private:
  using service_ptr = boost::shared_ptr<TeCore::Svc::MessageService>;
  using requests = request_adapter<thread_ctrl>;
  using gui_work = requests::work;
  using failure_work = std::function<void(thread_ctrl&, const std::u16string&)>;

  service_ptr make_service(requests::reply_reader success, failure_work failure);
  void post_work(gui_work work) const;
  void load_page(bool is_search, bool older);
  void reload_at_message();
  void request_page(bool is_search, bool older);
  void show_page(std::vector<TeCore::Mdl::Message> page, int anchor, bool prepend, bool fresh);
  void join_page(const std::vector<TeCore::Mdl::Message>& page, int anchor, const thread_page_html& built);
  void show_fault(const std::u16string& text);
  void add_message(const TeCore::Mdl::Message& message);
  void update_message(const TeCore::Mdl::Message& message);
  bool on_link(const engine::dom::Element& link);
  void delete_bubble(const engine::dom::Element& inside);
  void resend(const engine::dom::Element& link);
  bool forward();
  void on_session_signal(int action, const boost::any& value);
  void post_signed_in();
  engine::dom::Element bubble_for(const TeCore::Mdl::Message& message) const;

  engine::dom::Element self_;
  engine::dom::Element panel_;
  engine::dom::Element notifier_;
  thread_templates templates_;
  std::u16string loading_;
  thread_target target_;
  bool first_page_ = true;  // the page that `flag` trims has not come yet
  column_watch watch_;  // the newest bubble stays in sight while followed
  requests requests_{*this};
  boost::signals2::scoped_connection session_;
};

}  // namespace TeGui
