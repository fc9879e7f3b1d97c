/*
 * Turns the shared contact list into the pick list by overriding three hooks of the base class.
 * The base and its model keep the rows and the current one; the code here writes name and number
 * into each row, reports the size of a search result, and stores the number filter. Events other
 * than the filter's go on to the base.
 */
#include "contacts/contact_search_ctrl.h"

#include "base/app_events.h"
#include "base/string_table.h"
#include "engine/css/selection.h"
#include "engine/dom/states.h"
#include "engine/page/page_view.h"
#include "tecore/util/format.h"
#include "tecore/util/utf.h"

namespace TeGui {

using engine::dom::Element;
using namespace engine::events;
using TeCore::Mdl::Contact;

contact_search_ctrl::contact_search_ctrl() : contact_ctrl(contact_list_model::kind::pick_list) {}

void contact_search_ctrl::searched(std::size_t rows) {
  contact_ctrl::searched(rows);
  if (auto* view = engine::page::page_of(element_))
    view->post_event(element_, EV_SEARCH_COUNT, rows, element_);
}

void contact_search_ctrl::render_item(const Element& /*list*/, Element row, int index, int /*count*/) {
  if (index == current())
    row.set_state(engine::dom::kStateChecked);
  else
    row.set_state(0, engine::dom::kStateChecked);
  row.set_attribute("role", "option");
  // `index` is not checked here, so it must be below the number of items.
  const Contact& contact = items()[static_cast<std::size_t>(index)];
  // Plain text into the row: the name and number need no escaping here.
  const std::u16string line = TeCore::format(load_string(IDS_NAME_WITH_NUMBER),
                                             {shown_name(contact), contact.getTopField().GetContent()});
  Element name = engine::css::select_first(row, ".name");
  (name ? name : row).set_text(TeCore::utf16_to_utf8(line));
}

bool contact_search_ctrl::event_hook(const Element& list, BehaviorEvent& event) {
  if (event.sinking() || list != element_) return false;
  if (event.cmd == EV_MOBILE_ONLY) {
    // This only stores the choice: the rows on show stay as they are until the next search applies
    // it.
    mutable_model().set_filter(event.reason ? MOBILE_ONLY : ALL_NUMBERS);
    return true;
  }
  return contact_ctrl::event_hook(list, event);
}

}  // namespace TeGui
