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

// A fresh install has no page size: the settings page shows 0 as 10.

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
  if (total_ < 1) {
    bar.set_state(engine::dom::kStateDisabled);
  } else {
    const int size = page_size_ > 0 ? page_size_ : kDefaultPageSize;
    const int page = page_ < 1 ? 1 : page_;
    const int last = (total_ + size - 1) / size;
    bar.set_attribute("page", std::to_string(page));
    bar.set_attribute("last-page", std::to_string(last));
    enable(nav, ".first", page > 2);
    enable(nav, ".prev", page > 1);
    enable(nav, ".next", page != last);
    enable(nav, ".last", last > 1 && page < last - 2);
    const int from = size * (page - 1);
    engine::css::select_first(nav, ".range").set_text(TeCore::format("%d-%d", {from + 1, from + count_}));
    engine::css::select_first(nav, ".total").set_text(std::to_string(total_));
    bar.set_state(0, engine::dom::kStateDisabled);
  }
  Element parent = nav.parent();
  if (auto* view = engine::page::page_of(parent)) view->send_event(parent, EV_NAV_CHANGED, 0, parent);
}

}  // namespace TeGui
