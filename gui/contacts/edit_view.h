#pragma once
// The contacts manager's view (page 1002): it opens on the contact or the new
// contact the main view asks for, closes on its button 50, and leaves its
// window's rectangle in the signed-in user's history when the window goes.

#include <cstdint>
#include <optional>

#include "engine/events/event_handler.h"
#include "views/view_frame.h"

namespace TeGui {

class edit_view : public engine::events::EventHandler {
 public:
  static constexpr min_size kMinTrack = kContactsManagerMinSize;

  explicit edit_view(const view_frame& frame);
  ~edit_view() override;

  // WM_CONTACTS_MANAGER (value, mode): mode 0 selects contact `value`, mode
  // 2 starts a new contact, any other mode selects nothing (reason -1).
  std::optional<std::intptr_t> handle(const engine::loop::Message& message);
  void contacts_manager(std::uintptr_t value, std::intptr_t mode);
  // The window is going: its rectangle goes into the history.
  void destroyed();

  bool on_event(const engine::dom::Element& self, engine::events::BehaviorEvent& event) override;

 private:
  view_frame frame_;
  engine::dom::Element root_;
};

}  // namespace TeGui
