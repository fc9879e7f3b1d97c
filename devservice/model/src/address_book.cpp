/*
 * Keeps one account's contacts and groups in maps ordered by identifier, and packs several texts
 * into one field value. Each put function settles identifiers first and then stores by them. The
 * counters it raises are not lowered on removal, so a removed identifier is not handed out again.
 * Groups refer to contacts by number alone, which is why removing a contact also walks the groups.
 */
#include "devservice/model/address_book.h"

#include <algorithm>

namespace kilvo::dev::model {

const Contact* AddressBook::contact(std::int32_t id) const {
  const auto found = contacts_.find(id);
  return found == contacts_.end() ? nullptr : &found->second;
}

const Group* AddressBook::group(std::int32_t id) const {
  const auto found = groups_.find(id);
  return found == groups_.end() ? nullptr : &found->second;
}

std::int32_t AddressBook::put_contact(Contact contact) {
  if (contact.id == 0) contact.id = last_contact_id_ + 1;
  last_contact_id_ = std::max(last_contact_id_, contact.id);
  for (ContactField& field : contact.fields) {
    // Field identifiers share one counter across the contacts: when 11 is the highest so far, a
    // field with id 0 becomes 12.
    if (field.id == 0) field.id = last_field_id_ + 1;
    last_field_id_ = std::max(last_field_id_, field.id);
  }
  // Taken before the move, since contact must not be read afterwards.
  const std::int32_t id = contact.id;
  contacts_[id] = std::move(contact);
  return id;
}

bool AddressBook::remove_contact(std::int32_t id) {
  if (contacts_.erase(id) == 0) return false;
  for (auto& [group_id, group] : groups_) group.members.erase(id);
  return true;
}

std::int32_t AddressBook::put_group(Group group) {
  if (group.id == 0) group.id = last_group_id_ + 1;
  last_group_id_ = std::max(last_group_id_, group.id);
  const std::int32_t id = group.id;
  groups_[id] = std::move(group);
  return id;
}

bool AddressBook::remove_group(std::int32_t id) { return groups_.erase(id) != 0; }

bool AddressBook::add_member(std::int32_t group_id, std::int32_t contact_id) {
  const auto found = groups_.find(group_id);
  if (found == groups_.end()) return false;
  // The contact id is not looked up, and adding a member twice still returns true because the set
  // keeps one copy.
  found->second.members.insert(contact_id);
  return true;
}

bool AddressBook::remove_member(std::int32_t group_id, std::int32_t contact_id) {
  const auto found = groups_.find(group_id);
  if (found == groups_.end()) return false;
  // Also false when the group exists but the contact was not in it.
  return found->second.members.erase(contact_id) != 0;
}

std::map<std::int32_t, std::set<std::int32_t>> AddressBook::membership() const {
  std::map<std::int32_t, std::set<std::int32_t>> index;
  for (const auto& [id, group] : groups_) {
    if (!group.members.empty()) index.emplace(id, group.members);
  }
  return index;
}

std::u16string pack_records(const std::vector<std::u16string>& texts) {
  constexpr std::size_t kMaxUnits = 0x7FFF;
  std::u16string value;
  // "Hi" and "" give four units: 0x0004, 'H', 'i', 0x0000. An empty text still takes its count, so
  // later records keep their positions.
  for (const std::u16string& text : texts) {
    // The cap keeps the byte count at 65,534 or below, which still fits one char16_t.
    const std::size_t units = std::min(text.size(), kMaxUnits);
    // The byte count is even, so the record starts and ends on a unit boundary
    // and the count itself is one unit.
    value.push_back(static_cast<char16_t>(units * 2));
    value.append(text, 0, units);
  }
  return value;
}

std::u16string pack_address(const std::u16string& street, const std::u16string& zip,
                            const std::u16string& city, const std::u16string& state,
                            const std::u16string& country) {
  return pack_records({u"", u"", street, zip, city, state, country});
}

std::u16string pack_company(const std::u16string& company, const std::u16string& title) {
  return pack_records({company, title});
}

}  // namespace kilvo::dev::model
