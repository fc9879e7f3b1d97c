#pragma once
// "settings-ctrl": the settings page's controller (page 1006). It fills the
// page from the settings when it attaches and writes them back on "close"
// (button 51): start with the desktop session, automatic sign-in, the HTTP
// proxy with its optional user and password, and the messages per page.

#include <boost/any.hpp>
#include <boost/signals2/connection.hpp>
#include <string_view>

#include "engine/events/behavior.h"

namespace TeGui {

class settings_ctrl : public engine::events::ElementHandler {
 public:
  static constexpr unsigned kMaxPageDelta = 200;

  settings_ctrl();

  void attached(const engine::dom::Element& self) override;
  void detached(const engine::dom::Element& self) override;
  bool on_event(const engine::dom::Element& self, engine::events::BehaviorEvent& event) override;

  void on_session(int action, const boost::any& value);

  // The page size as typed: its leading digits (none: 0), at most kMaxPageDelta.
  static unsigned parse_page_delta(std::string_view text);

 private:
  engine::dom::Element find(const char* id) const;
  bool on_button(const engine::dom::Element& target);
  void fill();
  void save();
  bool save_auto_signin(bool wanted);
  void show_signed_in();
  void update_fields();
  // The text of `key` under the proxy's fields.
  void show_proxy_error(std::u16string_view key);
  void show_proxy_error_text(std::u16string_view text);

  engine::dom::Element element_;
  boost::signals2::scoped_connection session_;
};

}  // namespace TeGui
