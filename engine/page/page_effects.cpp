/*
 * Lets attached handlers draw an element and runs the tooltip for `title` attributes. Mouse moves
 * pick a candidate element and start a delay timer; when it fires, the candidate becomes the shown
 * tooltip, which tooltip() hands out. All of this state sits in tooltip_, whose address also
 * serves as the timer's owner key.
 */
#include <algorithm>

#include "dom/node.h"
#include "engine/page/page_view.h"
#include "events/attachment.h"

namespace engine::page {
namespace {

constexpr std::uintptr_t kTooltipTimer = 1;

// The nearest element from the target up that carries a non-empty `title`.
dom::Element titled(const dom::Element& target) {
  for (dom::Element e = target; e; e = e.parent()) {
    if (!e.attribute("title").empty()) return e;
  }
  return {};
}

}  // namespace

// Painting runs no update of its own: a handler's changes wait for the next loop step.
bool PageView::draw(const dom::Element& element, events::DrawEvent& event) {
  dom::Node* node = element.node();
  const events::AttachmentList* list = node ? events::handlers_of(*node) : nullptr;
  if (!list || std::none_of(list->begin(), list->end(),
                            [](const auto& a) { return a->active && (a->mask & events::kDrawGroup); }))
    return false;
  // The loop walks a copy because a handler may attach or detach others; the checks on each step
  // catch what earlier handlers changed.
  for (auto& attachment : events::AttachmentList(*list)) {
    if (!attachment->active || !(attachment->mask & events::kDrawGroup) || !element.is_valid()) continue;
    if (attachment->handler->on_draw(element, event)) return true;
  }
  return false;
}

const PageView::Tooltip* PageView::tooltip() const {
  const Tooltip& shown = tooltip_.shown;
  return shown.element && shown.element.is_inside_document() ? &shown : nullptr;
}

void PageView::track_tooltip(events::MouseCommand command, const dom::Element& target, int x, int y) {
  if (command != events::kMouseMove) {
    // Other commands, such as a press, silence the tooltip until the candidate changes.
    if (command != events::kMouseEnter && command != events::kMouseLeave) hide_tooltip(true);
    return;
  }
  dom::Element candidate = titled(target);
  Rect box = boxes_ ? boxes_(target) : Rect{};
  Rect pointer{box.x + x, box.y + y, 0, 0};
  if (candidate == tooltip_.candidate) {
    // Moves within one candidate do not restart the delay. They only update the position, which
    // freezes once the tooltip shows.
    if (!tooltip_.shown.element) tooltip_.shown.at = pointer;
    return;
  }
  hide_tooltip(false);
  tooltip_.candidate = candidate;
  tooltip_.suppressed = false;
  tooltip_.shown.at = pointer;
  if (!candidate) return;
  const void* key = &tooltip_;
  loop_.set_callback_timer(key, kTooltipTimer, kTooltipDelayMs,
                           [&loop = loop_, key, weak = std::weak_ptr<PageView*>(self_)] {
                             loop.kill_callback_timer(key, kTooltipTimer);
                             auto self = weak.lock();
                             if (self && *self) (*self)->tooltip_due();
                           });
}

void PageView::tooltip_due() {
  dom::Element candidate = tooltip_.candidate;
  if (tooltip_.suppressed || !candidate.is_inside_document()) return;
  tooltip_.shown.element = candidate;
  // The title is read now, so a change made during the delay shows.
  tooltip_.shown.text = candidate.attribute("title");
  repaint(root());
}

void PageView::hide_tooltip(bool until_left) {
  loop_.kill_callback_timer(&tooltip_, kTooltipTimer);
  if (until_left) tooltip_.suppressed = true;
  if (!tooltip_.shown.element) return;
  tooltip_.shown.element = dom::Element();
  tooltip_.shown.text.clear();
  repaint(root());
}

}  // namespace engine::page
