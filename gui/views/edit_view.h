#pragma once
// The contacts manager's view (page 1002): it opens on the contact or the new
// contact the main view asks for, closes on its button 50, and leaves its
// rectangle in the signed-in user's history when it closes.

#include <functional>

#include "app/frame_rect.h"
#include "engine/events/event_handler.h"
#include "engine/page/page_view.h"

namespace TeGui {

inline constexpr char kContactsManagerTitle[] = "管理通讯录 - Kilvo";

class edit_view : public engine::events::EventHandler {
 public:
  // `post_close` posts WM_CLOSE to the view's frame.
  edit_view(engine::page::PageView& view, std::function<void()> post_close);
  ~edit_view() override;

  // WM_CONTACTS_MANAGER: mode 0 selects contact `value`, mode 2 starts a new
  // contact, any other mode selects nothing (reason -1).
  void contacts_manager(std::uintptr_t value, std::intptr_t mode);
  // WM_DESTROY: the frame's rectangle goes into the history.
  void destroyed(const rect& frame);

  bool on_event(const engine::dom::Element& self, engine::events::BehaviorEvent& event) override;

 private:
  engine::page::PageView& view_;
  std::function<void()> post_close_;
  engine::dom::Element root_;
};

}  // namespace TeGui
