#pragma once
// The About dialog: page 1008 in a modal window owned by the frame. Its
// button named "OK" (any case) or the close box ends it.

#include <memory>

#include "engine/events/event_handler.h"
#include "engine/page/page_view.h"

namespace TeGui {

class about_dialog : public engine::events::EventHandler {
 public:
  about_dialog(engine::loop::MessageLoop& loop, const engine::dom::Resources& resources,
               engine::events::BehaviorRegistry& registry);
  ~about_dialog() override;

  // Opens the dialog; the frame's other windows wait until it ends.
  void open();
  void end();
  bool is_open() const { return window_ != 0; }
  engine::page::PageView* view() { return view_.get(); }

  bool on_event(const engine::dom::Element& self, engine::events::BehaviorEvent& event) override;

 private:
  std::intptr_t proc(const engine::loop::Message& message);

  engine::loop::MessageLoop& loop_;
  const engine::dom::Resources& resources_;
  engine::events::BehaviorRegistry& registry_;
  std::unique_ptr<engine::page::PageView> view_;
  std::unique_ptr<engine::page::PageView> retired_;
  engine::loop::WindowId window_ = 0;
};

}  // namespace TeGui
