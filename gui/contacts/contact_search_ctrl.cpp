#include "contacts/contact_search_ctrl.h"

#include "base/app_events.h"
#include "base/string_table.h"
#include "contacts/contact_matches.h"
#include "engine/css/selection.h"
#include "engine/dom/states.h"
#include "engine/page/page_view.h"
#include "tecore/util/format.h"
#include "tecore/util/utf.h"

namespace TeGui {

using engine::dom::Element;
using namespace engine::events;
using TeCore::Mdl::Contact;
using TeCore::Mdl::ContactField;

namespace {
constexpr char16_t kEveryContact[] = u"*";
}  // namespace

void contact_search_ctrl::attach_hook(const Element& list) {
  contact_ctrl::attach_hook(list);
  filter_ = MOBILE_ONLY;
  set_current(0);
}

void contact_search_ctrl::reload() {
  searching_ = true;
  search(kEveryContact);
  post_data_ready();
}

bool contact_search_ctrl::passes(const ContactField& field) const {
  if (filter_ == MOBILE_ONLY) return field.hasSecondaryType(TeCore::Zrp::VCARD_CELL);
  return field.hasPrimaryType(TeCore::Zrp::VCARD_TEL);
}

void contact_search_ctrl::search(const std::u16string& text) {
  if (text.empty()) return;
  results_.clear();
  for (const Contact& contact : contact_matches(text)) {
    if (contact.fields.size() < 2) {
      if (passes(contact.getTopField())) results_.push_back(contact);
      continue;
    }
    // One row per number, each carrying only the number it stands for.
    for (const ContactField& field : contact.fields) {
      if (!passes(field)) continue;
      Contact one(contact, false);
      one.fields.push_back(field);
      results_.push_back(std::move(one));
    }
  }
  searching_ = true;
  if (!results_.empty()) {
    set_current(0);
    announce();
  }
  if (auto* view = engine::page::page_of(element_))
    view->post_event(element_, EV_SEARCH_COUNT, results_.size(), element_);
}

void contact_search_ctrl::render_item(const Element& /*list*/, Element row, int index, int /*count*/) {
  if (index == current())
    row.set_state(engine::dom::kStateChecked);
  else
    row.set_state(0, engine::dom::kStateChecked);
  row.set_attribute("role", "option");
  const Contact& contact = results_[static_cast<std::size_t>(index)];
  // Plain text into the row: the name and number need no escaping here.
  const std::u16string line = TeCore::format(load_string(IDS_NAME_WITH_NUMBER),
                                             {shown_name(contact), contact.getTopField().GetContent()});
  Element name = engine::css::select_first(row, ".name");
  (name ? name : row).set_text(TeCore::utf16_to_utf8(line));
}

bool contact_search_ctrl::event_hook(const Element& list, BehaviorEvent& event) {
  if (event.sinking() || list != element_) return false;
  if (event.cmd == EV_MOBILE_ONLY) {
    filter_ = event.reason ? MOBILE_ONLY : ALL_NUMBERS;
    return true;
  }
  return contact_ctrl::event_hook(list, event);
}

}  // namespace TeGui
