// The items of the grouped contacts panel: group rows, the order of modes 2
// and 3, and rendering one row.

#include <algorithm>

#include "app/string_table.h"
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

constexpr int kNamelessText = 32;

std::string utf8(const std::u16string& text) { return TeCore::utf16_to_utf8(text); }

std::u16string shown_name(const Contact& contact) {
  return contact.getDisplayName(load_string(kNamelessText).c_str());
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
  if (mode_ != MODE_GROUP) return &contacts_[index];
  const group_row& row = group_rows_[index];
  if (row.member < 0) return nullptr;
  auto group = groups_.find(row.group_id);
  if (group == groups_.end() || row.member >= static_cast<int>(group->second.contacts.size())) return nullptr;
  return &group->second.contacts[row.member];
}

void contact_group_ctrl::build_group_rows() {
  group_rows_.clear();
  std::size_t members = 0;
  for (const auto& [id, group] : groups_) {
    const bool expanded = expanded_.count(static_cast<unsigned>(id)) > 0;
    group_rows_.push_back({id, -1, expanded});
    members += group.contacts.size();
    if (!expanded) continue;
    for (int i = 0; i < static_cast<int>(group.contacts.size()); ++i) group_rows_.push_back({id, i, false});
  }
  // Groups are worth listing only when one of them has a member.
  if (members == 0) group_rows_.clear();
}

void contact_group_ctrl::sort_contacts() {
  const bool by_count = mode_ == MODE_FREQUENCY;
  const status_map& status = status_;
  std::sort(contacts_.begin(), contacts_.end(), [&](const Contact& a, const Contact& b) {
    auto sa = status.find(a.id);
    auto sb = status.find(b.id);
    const bool has_a = sa != status.end();
    const bool has_b = sb != status.end();
    if (has_a && has_b)
      return by_count ? sa->second.count > sb->second.count : sa->second.last_time > sb->second.last_time;
    if (has_a != has_b) return has_a;
    return a.pinyin < b.pinyin;
  });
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
    const auto& group = groups_.at(item.group_id);
    const std::u16string line =
        TeCore::format(u"%s (%d)", {group.name, static_cast<int>(group.contacts.size())});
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
