#pragma once
// "notifier": the notification bar of the main and conversation pages
// ("#notifier-set" from res:notifier.htm). It shows one line at a time:
// loading, load or delete errors (with the cause of a network failure the
// user can act on), spam, another kind of message, contact
// synchronisation, a free text (events 308 to 311 from other behaviors), the
// phone being offline and the lost connection with its countdown to the next
// sign-in attempt (session signals 36 and 37), plus a help panel about an
// offline phone.

#include <boost/any.hpp>
#include <boost/signals2/connection.hpp>
#include <cstdint>
#include <string>

#include "engine/events/behavior.h"

namespace TeGui {

class notifier : public engine::events::ElementHandler {
 public:
  // The element timers.
  static constexpr unsigned kCountdownTimer = 0;
  static constexpr unsigned kSpamTimer = 2;
  static constexpr unsigned kSpamLineMs = 10000;

  notifier();

  void attached(const engine::dom::Element& self) override;
  void detached(const engine::dom::Element& self) override;
  bool on_event(const engine::dom::Element& self, engine::events::BehaviorEvent& event) override;
  bool on_timer(const engine::dom::Element& self, unsigned id) override;

  // Session signals, on the GUI thread.
  void on_signal(int action, const boost::any& value);

 private:
  // The lines, in the order of their items in the markup.
  enum line {
    kInterrupted,
    kConnecting,
    kLoading,
    kMobileDisconnect,
    kErrorLoad,
    kErrorDelete,
    kSpam,
    kMessageNotify,
    kContactSync,
    kLineCount,
    kOther = kLineCount,  // a free text or a filled template
    kNone,
  };

  bool on_link(const engine::dom::Element& link);
  void on_notify(std::uintptr_t reason);
  void on_network(int state);
  enum class cause_place { before, after };
  void name_cause(cause_place place);
  void countdown();
  void show_line(line which);
  void show(const std::string& html, line which);
  void hide();
  // Ends a line that passes (loading, a spam notice, a closed line).
  void end_passing_line();
  void set_timer(unsigned id, unsigned period_ms);
  void show_help(bool visible);

  engine::dom::Element element_;
  engine::dom::Element bar_;
  std::string templates_[kLineCount];
  line showing_ = kNone;
  bool phone_offline_ = false;  // as the last phone state change said
  boost::signals2::scoped_connection session_;
};

}  // namespace TeGui
