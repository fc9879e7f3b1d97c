/*
 * Scrolls the last child of a column into view on size changes for as long as one flag,
 * following_, is set. follow_newest sets it; a wheel turn, a scroll event or stop clears it. The
 * handlers return false, so the events they hear stay unconsumed.
 */
#include "conversation/column_watch.h"

#include "engine/events/event_types.h"
#include "engine/page/page_view.h"

namespace TeGui {

using engine::dom::Element;
using namespace engine::events;

namespace {

constexpr unsigned kWatched = kSizeGroup | kMouseGroup | kScrollGroup;

}  // namespace

column_watch::column_watch() : EventHandler(kWatched) {}

column_watch::~column_watch() { stop(); }

void column_watch::watch(const Element& scroller, const Element& column) {
  auto* page = engine::page::page_of(scroller);
  if (!page || !column) return;
  scroller_ = scroller;
  column_ = column;
  page->attach_handler(scroller_, this, kWatched);
  page->attach_handler(column_, this, kSizeGroup);
}

void column_watch::stop() {
  // An empty scroller_ means nothing is attached, so a second stop, such as the destructor's, does
  // nothing.
  if (!scroller_) return;
  if (auto* page = engine::page::page_of(scroller_)) {
    page->detach_handler(scroller_, this);
    page->detach_handler(column_, this);
  }
  scroller_ = column_ = Element();
  following_ = false;
}

void column_watch::follow_newest() {
  // Set even when the column has no bubble yet: the scroll then does nothing, but the next size
  // change finds the flag and tries again.
  following_ = true;
  scroll_to_newest();
}

void column_watch::scroll_to_newest() {
  if (!column_ || column_.child_count() == 0) return;
  if (auto* page = engine::page::page_of(column_)) page->scroll_into_view(column_.children().back());
}

bool column_watch::on_size(const Element& /*self*/) {
  if (following_) scroll_to_newest();
  return false;
}

bool column_watch::on_mouse(const Element& /*self*/, MouseEvent& event) {
  if (event.cmd == kMouseWheel && !event.sinking()) following_ = false;
  return false;
}

bool column_watch::on_scroll(const Element& /*self*/, ScrollEvent& event) {
  if (!event.sinking()) following_ = false;
  return false;
}

}  // namespace TeGui
