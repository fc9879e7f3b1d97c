// Rendering one row of the grouped contacts panel: a group's own row, a
// contact with its messages, or a search match with its number.

#include "base/string_table.h"
#include "common/smart_time.h"
#include "contacts/contact_group_ctrl.h"
#include "engine/css/selection.h"
#include "engine/dom/states.h"
#include "tecore/util/format.h"
#include "tecore/util/utf.h"

namespace TeGui {

using engine::dom::Element;
using TeCore::Mdl::Contact;

namespace {

std::string utf8(const std::u16string& text) { return TeCore::utf16_to_utf8(text); }

std::u16string shown_name(const Contact& contact) {
  return contact.getDisplayName(load_string(IDS_UNNAMED).c_str());
}

// Fills one part of a row and shows or hides it through the disabled state. The first argument of
// set_state is the bits to set and the second the bits to clear, so passing 0 first only clears.
void set_part(const Element& row, const char* selector, const std::u16string& text, bool shown) {
  Element part = engine::css::select_first(row, selector);
  // A row without such a part is left as it is.
  if (!part) return;
  part.set_text(utf8(text));
  if (shown)
    part.set_state(0, engine::dom::kStateDisabled);
  else
    part.set_state(engine::dom::kStateDisabled);
}

}  // namespace

// Uses model_ unchecked; render_item has tested it before calling.
void contact_group_ctrl::render_contact(Element row, const Contact& contact) const {
  set_part(row, "span.name", shown_name(contact), true);
  const TeCore::Mdl::contact_status* messages = model_->status_of(contact.id);
  Element status = engine::css::select_first(row, "span.status");
  if (!status) return;
  // A contact without a status and one with a count of 0 look the same. Text, title and state are
  // all reset, so nothing of an earlier contact stays if the element is used again.
  if (!messages || messages->count == 0) {
    status.set_text("");
    status.remove_attribute("title");
    status.set_state(engine::dom::kStateDisabled);
    return;
  }
  status.set_text(utf8(TeCore::format(load_string(IDS_MESSAGE_COUNT), {messages->count})));
  status.set_attribute("title", utf8(smart_time_text(static_cast<std::uint32_t>(messages->last_time))));
  status.set_state(0, engine::dom::kStateDisabled);
}

void contact_group_ctrl::render_item(const Element& /*list*/, Element row, int index, int /*count*/) {
  if (!model_) return;
  const contact_group_model::group_row* group = model_->group_row_at(index);
  const Contact* contact = model_->contact_at(index);
  // Tested first, because contact_at answers from the search results while a search is shown and
  // group_row_at gives null.
  if (model_->searching()) {
    // Leaves the row untouched, its checked state included.
    if (!contact) return;
    const std::u16string line = TeCore::format(load_string(IDS_NAME_WITH_NUMBER),
                                               {shown_name(*contact), contact->getTopField().GetContent()});
    set_part(row, "span.name", line, true);
    set_part(row, "span.status", u"", false);
    row.set_attribute("role", "option");
  } else if (group && group->member < 0) {
    // A group named Work with 12 members reads "Work (12)"; the count covers its members even
    // while it is collapsed.
    const std::u16string line = TeCore::format(
        u"%s (%d)", {model_->group_name(group->group_id), model_->member_count(group->group_id)});
    set_part(row, "span.name", line, true);
    set_part(row, "span.status", u"", false);
    row.set_attribute("role", "options");
    if (group->expanded)
      row.set_state(engine::dom::kStateExpanded);
    else
      row.set_state(0, engine::dom::kStateExpanded);
  } else if (contact) {
    render_contact(row, *contact);
    row.set_attribute("role", "option");
    // Clears the expanded state that a group's row may have left on this element.
    row.set_state(0, engine::dom::kStateExpanded);
  }
  // Compares with the list's own current item, which show_current copies from the model; a change
  // in the model alone does not move the mark.
  if (index == current())
    row.set_state(engine::dom::kStateChecked);
  else
    row.set_state(0, engine::dom::kStateChecked);
}

}  // namespace TeGui
