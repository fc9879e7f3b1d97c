/*
 * Turns one load's paging numbers into the bar's texts and link states, then tells the bar's
 * parent, so that the folder's buttons are set after each load, an empty one included.
 */
#include "messages/message_nav.h"

#include <string>

#include "base/app_events.h"
#include "engine/css/selection.h"
#include "engine/dom/states.h"
#include "engine/page/page_view.h"
#include "tecore/util/format.h"

namespace TeGui {

using engine::dom::Element;

namespace {

void enable(const Element& nav, const char* selector, bool enabled) {
  Element link = engine::css::select_first(nav, selector);
  if (enabled) {
    link.set_state(0, engine::dom::kStateDisabled);
  } else {
    link.set_state(engine::dom::kStateDisabled);
  }
}

}  // namespace

void nav_update::apply(const Element& nav) const {
  Element bar(nav);
  if (paging_.empty()) {
    bar.set_state(engine::dom::kStateDisabled);
  } else {
    const int size = paging_.size();
    const int page = paging_.number();
    const int last = paging_.last();
    enable(nav, ".first", page > 2);
    enable(nav, ".prev", page > 1);
    enable(nav, ".next", page != last);
    // With 64 rows at 10 a page, last is 7: this link works up to page 4 and is off from page 5.
    enable(nav, ".last", last > 1 && page < last - 2);
    const int from = size * (page - 1);
    // A third page of 4 rows with size 10 has from at 20 and reads 21-24.
    engine::css::select_first(nav, ".range")
        .set_text(TeCore::format("%d-%d", {from + 1, from + paging_.count}));
    engine::css::select_first(nav, ".total").set_text(std::to_string(paging_.total));
    bar.set_state(0, engine::dom::kStateDisabled);
  }
  Element parent = nav.parent();
  if (auto* view = engine::page::page_of(parent)) view->send_event(parent, EV_NAV_CHANGED, 0, parent);
}

}  // namespace TeGui
