#pragma once
// The settings window's view (page 1006): the page's "settings-ctrl" does the
// work; the view titles the window, closes it when the page asks (event 301)
// and turns to the phone panel on request.

#include <cstdint>
#include <optional>

#include "engine/events/event_handler.h"
#include "views/view_frame.h"

namespace TeGui {

class settings_view : public engine::events::EventHandler {
 public:
  static constexpr min_size kMinTrack = kSettingsMinSize;

  explicit settings_view(const view_frame& frame);
  ~settings_view() override;

  // WM_SHOW_PHONE_SETTINGS: the tab "[panel=panel-phone]" is activated when
  // the page has one.
  std::optional<std::intptr_t> handle(const engine::loop::Message& message);

  bool on_event(const engine::dom::Element& self, engine::events::BehaviorEvent& event) override;

 private:
  view_frame frame_;
  engine::dom::Element root_;
};

}  // namespace TeGui
