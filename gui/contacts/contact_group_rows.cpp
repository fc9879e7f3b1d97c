// The items of the grouped contacts panel: group rows, the order of modes 2
// and 3, and rendering one row.

#include <algorithm>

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

void set_part(const Element& row, const char* selector, const std::u16string& text, bool shown) {
  Element part = engine::css::select_first(row, selector);
  if (!part) return;
  part.set_text(utf8(text));
  if (shown)
    part.set_state(0, engine::dom::kStateDisabled);
  else
    part.set_state(engine::dom::kStateDisabled);
}

}  // namespace

unsigned contact_group_ctrl::item_count() const {
  if (searching_) return static_cast<unsigned>(results_.size());
  if (mode_ == MODE_GROUP) return static_cast<unsigned>(group_rows_.size());
  if (mode_ == MODE_FREQUENCY || mode_ == MODE_RECENCY) return static_cast<unsigned>(contacts_.size());
  return 0;
}

const Contact* contact_group_ctrl::contact_at(int index) const {
  if (index < 0 || index >= static_cast<int>(item_count())) return nullptr;
  if (searching_) return &results_[index];
  if (mode_ != MODE_GROUP) return contacts_[index];
  const group_row& row = group_rows_[index];
  if (row.member < 0) return nullptr;
  auto group = members_.find(row.group_id);
  if (group == members_.end() || row.member >= static_cast<int>(group->second.size())) return nullptr;
  return group->second[row.member];
}

void contact_group_ctrl::build_group_rows() {
  group_rows_.clear();
  std::size_t members = 0;
  for (const auto& [id, group] : members_) {
    const bool expanded = expanded_.count(static_cast<unsigned>(id)) > 0;
    group_rows_.push_back({id, -1, expanded});
    members += group.size();
    if (!expanded) continue;
    for (int i = 0; i < static_cast<int>(group.size()); ++i) group_rows_.push_back({id, i, false});
  }
  // Groups are worth listing only when one of them has a member.
  if (members == 0) group_rows_.clear();
}

void contact_group_ctrl::sort_contacts() {
  // Each contact's status is looked up once, not at every comparison; the
  // comparisons are those of the contacts themselves, so the order is the same.
  struct keyed {
    const Contact* contact;
    const TeCore::Mdl::contact_status* status;
  };
  std::vector<keyed> keys;
  keys.reserve(contacts_.size());
  for (const Contact* contact : contacts_) {
    auto entry = status_.find(contact->id);
    keys.push_back({contact, entry == status_.end() ? nullptr : &entry->second});
  }
  const bool by_count = mode_ == MODE_FREQUENCY;
  std::sort(keys.begin(), keys.end(), [by_count](const keyed& a, const keyed& b) {
    if (a.status && b.status)
      return by_count ? a.status->count > b.status->count : a.status->last_time > b.status->last_time;
    if ((a.status != nullptr) != (b.status != nullptr)) return a.status != nullptr;
    return a.contact->pinyin < b.contact->pinyin;
  });
  for (std::size_t i = 0; i < keys.size(); ++i) contacts_[i] = keys[i].contact;
}

void contact_group_ctrl::render_contact(Element row, const Contact& contact) const {
  set_part(row, "span.name", shown_name(contact), true);
  auto entry = status_.find(contact.id);
  Element status = engine::css::select_first(row, "span.status");
  if (!status) return;
  if (entry == status_.end() || entry->second.count == 0) {
    status.set_text("");
    status.remove_attribute("title");
    status.set_state(engine::dom::kStateDisabled);
    return;
  }
  status.set_text(utf8(TeCore::format(load_string(IDS_MESSAGE_COUNT), {entry->second.count})));
  status.set_attribute("title", utf8(smart_time_text(static_cast<std::uint32_t>(entry->second.last_time))));
  status.set_state(0, engine::dom::kStateDisabled);
}

void contact_group_ctrl::render_item(const Element& /*list*/, Element row, int index, int /*count*/) {
  if (searching_) {
    const Contact& contact = results_[index];
    const std::u16string line = TeCore::format(load_string(IDS_NAME_WITH_NUMBER),
                                               {shown_name(contact), contact.getTopField().GetContent()});
    set_part(row, "span.name", line, true);
    set_part(row, "span.status", u"", false);
    row.set_attribute("role", "option");
  } else if (mode_ == MODE_GROUP && group_rows_[index].member < 0) {
    const group_row& item = group_rows_[index];
    const std::u16string line = TeCore::format(
        u"%s (%d)",
        {book_->groups.at(item.group_id).header.name, static_cast<int>(members_.at(item.group_id).size())});
    set_part(row, "span.name", line, true);
    set_part(row, "span.status", u"", false);
    row.set_attribute("role", "options");
    if (item.expanded)
      row.set_state(engine::dom::kStateExpanded);
    else
      row.set_state(0, engine::dom::kStateExpanded);
  } else if (const Contact* contact = contact_at(index)) {
    render_contact(row, *contact);
    row.set_attribute("role", "option");
    row.set_state(0, engine::dom::kStateExpanded);
  }
  if (index == current())
    row.set_state(engine::dom::kStateChecked);
  else
    row.set_state(0, engine::dom::kStateChecked);
}

}  // namespace TeGui
