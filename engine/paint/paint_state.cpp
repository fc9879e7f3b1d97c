/*
 * Ties repeating timers to an element's paint state, with one bit in `armed` for each that runs.
 */
#include "paint/paint_state.h"

#include <memory>

#include "engine/page/page_view.h"

namespace engine::paint {

void arm_paint_step(page::PageView& view, dom::Node& node, unsigned id, unsigned ms,
                    std::function<bool(PaintState&)> step) {
  auto& state = node.data<PaintState>();
  if (state.armed & id) return;
  state.armed |= id;
  loop::MessageLoop& loop = view.message_loop();
  const void* key = &state;
  // The weak pointer keeps the timer from holding a removed node alive.
  auto fire = [&loop, key, id, step = std::move(step),
               weak = std::weak_ptr<dom::Node>(node.shared_from_this())] {
    // Stopping the timer may free this closure: only locals are used after it.
    loop::MessageLoop& timers = loop;
    const void* owner = key;
    unsigned bit = id;
    auto alive = weak.lock();
    auto* paint = alive ? alive->find_data<PaintState>() : nullptr;
    // A state at another address is not the one this timer was armed for, so its bits stay
    // untouched.
    bool ours = paint && paint == owner;
    bool again = ours && step(*paint);
    if (!again) {
      timers.kill_callback_timer(owner, bit);
      if (!ours) return;
      // Cleared before the repaint, so that the paint can arm the step again.
      paint->armed &= ~bit;
    }
    dom::Element element(alive);
    if (page::PageView* page = page::page_of(element)) page->repaint(element);
  };
  loop.set_callback_timer(key, id, ms, std::move(fire));
}

}  // namespace engine::paint
