#include "lists/virtual_list.h"

#include <algorithm>
#include <cstdlib>

#include "base/app_events.h"
#include "engine/controls/controls.h"
#include "engine/css/selection.h"
#include "engine/css/style_engine.h"
#include "engine/dom/states.h"
#include "engine/events/key_codes.h"
#include "engine/layout/page_layout.h"
#include "engine/page/page_view.h"

namespace TeGui {

using engine::dom::Element;
using namespace engine::events;

namespace {

int box_height(const Element& element, engine::layout::BoxArea area) {
  engine::page::PageView* view = engine::page::page_of(element);
  if (!view) return 0;
  auto box = view->layout().box(element, area);
  return box ? box->height : 0;
}

bool inside(const Element& element, const Element& area) {
  for (Element e = element; e.is_valid(); e = e.parent())
    if (e == area) return true;
  return false;
}

// The scroll command of a key, or -1.
int scroll_command(unsigned key) {
  switch (key) {
    case kVkUp:
      return kScrollStepMinus;
    case kVkDown:
      return kScrollStepPlus;
    case kVkPageUp:
      return kScrollPageMinus;
    case kVkPageDown:
      return kScrollPagePlus;
    case kVkHome:
      return kScrollHome;
    case kVkEnd:
      return kScrollEnd;
    default:
      return -1;
  }
}

}  // namespace

virtual_list::virtual_list(unsigned subscription) : EventHandler(subscription) {}

void virtual_list::detached(const Element& self) {
  detach_hook(self);
  delete this;
}

void virtual_list::attached(const Element& self) {
  Element(self).set_state(engine::dom::kStateBusy);
  container_ = engine::css::select_first(self, "[role=container]");
  scroll_bar_ = engine::css::select_first(self, "[type=vscrollbar]");
  // No thumb over a list whose items are still on their way.
  if (scroll_bar_) scroll_bar_.set_style_attribute("visibility", "collapse");
  loaded_ = false;
  rows_current_ = false;
  pending_ = false;
  first_shown_ = 0;
  attach_hook(self);
}

bool virtual_list::on_event(const Element& self, BehaviorEvent& event) {
  bool handled = false;
  if (event.cmd == kVisualStatusChanged && pending_ && engine::css::is_visible(self)) {
    // A broadcast: it may come in either pass.
    pending_ = false;
    show(self, true);
    // The broadcast may come before the newly shown list is laid out: measure
    // again once layout has run.
    if (rows_ == 0) remeasure_later(self);
    handled = true;
  } else if (!event.sinking()) {
    if (event.cmd == EV_LIST_DATA_READY) {
      loaded_ = true;
      first_shown_ = 0;
      if (engine::css::is_visible(self)) {
        show(self, true);
      } else {
        pending_ = true;
      }
      if (auto* view = engine::page::page_of(self)) view->post_event(self, EV_LIST_SHOWN, 0, self);
      handled = true;
    } else if (event.cmd == EV_MOVE_CURRENT) {
      move_current(static_cast<int>(static_cast<std::intptr_t>(event.reason)), self);
    }
  }
  return event_hook(self, event) || handled;
}

bool virtual_list::on_mouse(const Element& self, MouseEvent& event) {
  // A press on the rows gives them the focus (unless something in them took
  // it), so that the scrolling keys act on the list pressed.
  const Element rows = container_.parent();
  if (event.cmd == kMouseDown && !event.sinking() && rows.is_valid() && inside(event.target, rows)) {
    auto* view = engine::page::page_of(self);
    if (view && !inside(view->focus(), rows)) view->set_focus(rows, true);
  }
  if (event.cmd == kMouseWheel && !event.sinking()) {
    ScrollEvent scroll;
    scroll.cmd = event.wheel_delta() >= 0 ? kScrollStepMinus : kScrollStepPlus;
    scroll.vertical = true;
    scroll.target = event.target;
    on_scroll(self, scroll);
  }
  return mouse_hook(self, event);
}

bool virtual_list::on_key(const Element& self, KeyEvent& event) {
  // Only the arrow and scrolling keys are the list's own: Tab, Enter and
  // letters go on to the page and the controls around the list.
  bool consumed = false;
  if (current() >= 0 && event.cmd == kKeyDown && !event.sinking()) {
    if (event.key_code == kVkUp || event.key_code == kVkDown) {
      move_current(event.key_code == kVkUp ? -1 : 1, self);
      consumed = true;
    }
  }
  // Where the rows have the focus, the keys scroll them as the scroll bar does.
  if (!consumed && event.cmd == kKeyDown && !event.sinking() && !event.handled && event.alt_state == 0 &&
      container_.parent().is_valid() && inside(event.target, container_.parent())) {
    const int command = scroll_command(event.key_code);
    if (command >= 0) {
      ScrollEvent scroll;
      scroll.cmd = static_cast<unsigned>(command);
      scroll.vertical = true;
      scroll.target = event.target;
      on_scroll(self, scroll);
      consumed = true;
    }
  }
  key_hook(self, event);
  return consumed;
}

bool virtual_list::on_scroll(const Element& self, ScrollEvent& event) {
  // A scroll event passes the list twice (sinking, then bubbling): one step.
  if (loaded_ && event.vertical && !event.sinking() && count() > rows_)
    scroll_to(self, static_cast<int>(event.cmd & 0xff), event.position);
  return false;
}

void virtual_list::scroll_to(const Element& list, int command, int position) {
  int next = first_shown_;
  switch (command) {
    case kScrollHome:
      next = 0;
      break;
    case kScrollEnd:
      next = count() + 1 - rows_;
      break;
    case kScrollStepPlus:
      next += 1;
      break;
    case kScrollStepMinus:
      next -= 1;
      break;
    case kScrollPagePlus:
      next += rows_;
      break;
    case kScrollPageMinus:
      next -= rows_;
      break;
    case kScrollPosition:
      next = position;
      break;
    default:
      return;
  }
  // The end leaves one empty row below the last item.
  const int highest = count() + 1 - rows_;
  next = highest <= 0 ? 0 : std::clamp(next, 0, highest);
  if (next == first_shown_) return;
  const int shift = next - first_shown_;
  first_shown_ = next;
  if (!rotate_rows(list, shift)) redraw(list, false);
}

// A scroll by fewer items than the rows moves the row elements round
// instead of filling every row again: the rows still in sight keep their
// item (and its states), only the ones that come into sight are filled.
bool virtual_list::rotate_rows(const Element& list, int shift) {
  const int window = rows_ + 1;
  if (!rows_current_ || !container_ || std::abs(shift) >= window ||
      static_cast<int>(container_.child_count()) < window)
    return false;
  const auto at = [](int i) { return static_cast<std::size_t>(i); };
  if (shift > 0) {
    for (int i = 0; i < shift; ++i) container_.insert(container_.child(0), at(window));
  } else {
    for (int i = 0; i < -shift; ++i) container_.insert(container_.child(at(window - 1)), 0);
  }
  const int items = count();
  const int from = shift > 0 ? window - shift : 0;
  const int to = shift > 0 ? window : -shift;
  for (int i = from; i < to; ++i) fill_row(list, i, items);
  update_scrollbar();
  return true;
}

void virtual_list::fill_row(const Element& list, int i, int items) {
  Element row = container_.child(static_cast<std::size_t>(i));
  if (first_shown_ + i < items) {
    render_item(list, row, first_shown_ + i, items);
  } else {
    row.set_attribute("role", "none");
  }
}

bool virtual_list::on_size(const Element& self) {
  if (!loaded_) return false;
  ensure_rows();
  if (first_shown_ + rows_ > count()) first_shown_ = std::max(0, count() - rows_);
  redraw(self, false);
  return false;
}

void virtual_list::measure_rows() {
  rows_ = 0;
  if (!container_ || container_.child_count() == 0) return;
  const int row_height = box_height(container_.child(0), engine::layout::BoxArea::margin);
  if (row_height <= 0) return;
  rows_ = box_height(container_.parent(), engine::layout::BoxArea::content) / row_height;
}

void virtual_list::ensure_rows() {
  measure_rows();
  if (!container_) return;
  const std::size_t wanted = static_cast<std::size_t>(rows_) + 1;
  Element row_template = engine::css::select_first(container_, ":root > [role]");
  while (container_.child_count() < wanted && row_template) container_.append(row_template.clone());
  for (std::size_t i = wanted; i < container_.child_count(); ++i)
    container_.child(i).set_attribute("role", "none");
  if (!scroll_bar_) return;
  // An item beyond the whole rows is at most partly in sight: the bar reaches it.
  const bool needed = count() > rows_;
  const bool shown = engine::css::is_visible(scroll_bar_);
  if (needed && !shown) scroll_bar_.set_style_attribute("visibility", "visible");
  if (!needed && shown) scroll_bar_.set_style_attribute("visibility", "collapse");
}

void virtual_list::redraw(const Element& list, bool remeasure) {
  if (remeasure) ensure_rows();
  const int items = count();
  int filled = 0;
  for (int i = 0; i <= rows_; ++i) {
    if (!container_ || static_cast<std::size_t>(i) >= container_.child_count()) break;
    fill_row(list, i, items);
    ++filled;
  }
  rows_current_ = filled == rows_ + 1;
  update_scrollbar();
}

void virtual_list::update_scrollbar() {
  auto* view = engine::page::page_of(scroll_bar_);
  if (!view) return;
  engine::controls::ScrollBarValues values{first_shown_, 0, count(), rows_, 1};
  MethodCall call{engine::controls::kMethodScrollBarSet, {}, &values, {}};
  view->call_method(scroll_bar_, call);
}

void virtual_list::show(const Element& list, bool remeasure) {
  Element element(list);
  element.set_state(0, engine::dom::kStateBusy);
  if (count() == 0) {
    element.set_attribute("empty", "");
  } else {
    element.remove_attribute("empty");
  }
  redraw(list, remeasure);
}

void virtual_list::move_current(int step, const Element& list) {
  const int items = count();
  if (step == 0 || items <= 1) return;
  // The items may have shrunk since the current one was chosen.
  const int from = std::min(current(), items - 1);
  const int next = std::clamp(from + step, 0, items - 1);
  if (next == current()) return;
  set_current(next);
  ensure_visible(next);
  redraw(list, false);
  current_changed();
}

void virtual_list::ensure_visible(int index) {
  if (index >= first_shown_ && index < first_shown_ + rows_) return;
  if (rows_ > 0 && index >= first_shown_ + rows_) first_shown_ = index - rows_ + 1;
  if (index < first_shown_) first_shown_ = index;
}

void virtual_list::remeasure_later(const Element& list) {
  auto* view = engine::page::page_of(list);
  if (!view) return;
  view->message_loop().post_task([alive = std::weak_ptr<int>(alive_), this, list] {
    if (alive.expired() || !list.is_inside_document() || !loaded_ || rows_ > 0) return;
    show(list, true);
  });
}

}  // namespace TeGui
