// The contacts page's three parts: contacts, groups and the membership index.
#include "services/json_readers.h"

namespace TeCore::Svc {
namespace {

namespace json = boost::json;

// Contact row: id, last name, first name, three ignored, display name, pinyin,
// then the field rows (at 8; a group member's at 9).
constexpr std::size_t kContactId = 0;
constexpr std::size_t kLastName = 1;
constexpr std::size_t kFirstName = 2;
constexpr std::size_t kDisplayName = 6;
constexpr std::size_t kPinyin = 7;
constexpr std::size_t kFields = 8;
constexpr std::size_t kMemberFields = 9;

// Field row: id, contact, primary type, secondary types, label, value.
constexpr std::size_t kFieldId = 0;
constexpr std::size_t kFieldContact = 1;
constexpr std::size_t kFieldType = 2;
constexpr std::size_t kFieldSecondary = 3;
constexpr std::size_t kFieldText = 4;
constexpr std::size_t kFieldValue = 5;

// Group row: id, name, member count, member rows.
constexpr std::size_t kGroupId = 0;
constexpr std::size_t kGroupName = 1;
constexpr std::size_t kGroupCount = 2;
constexpr std::size_t kGroupMembers = 3;
constexpr std::size_t kGroupRowLength = 4;

const json::array* element_array(const json::array& row, std::size_t index) {
  return index < row.size() ? row[index].if_array() : nullptr;
}

Mdl::ContactField read_field(const json::array& row, bool with_secondary_types) {
  Mdl::ContactField field;
  field.id = element_int(row, kFieldId);
  field.contact_id = element_int(row, kFieldContact);
  field.data.primary_type = element_int(row, kFieldType);
  if (with_secondary_types) {
    for (const int type : split_ids(element_text(row, kFieldSecondary)))
      field.data.secondary_types.insert(type);
  }
  field.data.text = element_text(row, kFieldText);
  field.data.value = element_text(row, kFieldValue);
  return field;
}

// Fills the texts of `contact` from a contact or member row and appends its
// field rows.
void fill_contact(const json::array& row, Mdl::Contact& contact, bool member) {
  contact.last_name = element_text(row, kLastName);
  contact.first_name = element_text(row, kFirstName);
  const std::u16string delivered = element_text(row, kDisplayName);
  contact.pinyin = element_text(row, kPinyin);
  if (const json::array* fields = element_array(row, member ? kMemberFields : kFields)) {
    for (const json::value& each : *fields) contact.fields.push_back(read_field(row_of(each), !member));
  }
  // One shown name everywhere: the rule this library applies to pushed and
  // written contacts too, so a name the service spelt otherwise ("Marco
  // Rossi") reads the same in the message list, the contacts and the editor.
  // The delivered text stays only for a contact without names or company.
  contact.display_name = contact.getDisplayName(delivered.c_str());
}

void read_group_row(const json::array& row, group_map& groups) {
  Mdl::Group& group = groups[element_int(row, kGroupId)];
  group.id = element_int(row, kGroupId);
  group.name = element_text(row, kGroupName);
  group.contact_count = element_int(row, kGroupCount);
  const json::array* members = element_array(row, kGroupMembers);
  if (!members) return;
  for (const json::value& each : *members) {
    const json::array& member_row = row_of(each);
    Mdl::Contact member;
    member.id = element_int(member_row, kContactId);
    fill_contact(member_row, member, true);
    group.contacts.push_back(std::move(member));
  }
}

}  // namespace

bool read_contacts(const json::value& value, contact_map& contacts) {
  const json::array* rows = value.if_array();
  if (!rows) return false;
  for (const json::value& each : *rows) {
    const json::array& row = row_of(each);
    const int id = element_int(row, kContactId);
    Mdl::Contact& contact = contacts[id];
    contact.id = id;
    fill_contact(row, contact, false);
  }
  return true;
}

bool read_groups(const json::value& value, group_map& groups) {
  const json::array* rows = value.if_array();
  if (!rows) return false;
  for (const json::value& each : *rows) {
    const json::array& row = row_of(each);
    read_group_row(row, groups);
    // A short row ends the list: the service cuts it there.
    if (row.size() < kGroupRowLength) break;
  }
  return true;
}

bool read_group_contacts(const json::value& value, group_members& members) {
  const json::object* index = value.if_object();
  if (!index) return false;
  for (const auto& entry : *index) {
    std::set<int>& group = members[leading_int(entry.key())];
    for (const json::value& member : row_of(entry.value())) group.insert(value_to_int(member));
  }
  return true;
}

}  // namespace TeCore::Svc
