#pragma once

// The address book of one account as the simulated service keeps it: contacts
// with their fields, groups and group membership. Plain values; the Model
// guards them.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kilvo::dev::model {

// Primary vCard types the service gives meaning to.
inline constexpr int kFieldAddress = 6;
inline constexpr int kFieldTelephone = 8;
inline constexpr int kFieldCompany = 43;

struct ContactField {
  std::int32_t id = 0;  // 0: the address book assigns one
  int primary_type = 0;
  std::vector<int> secondary_types;
  std::u16string text;   // the field's label
  std::u16string value;  // address and company fields hold packed records (pack_records)

  bool operator==(const ContactField&) const = default;
};

struct Contact {
  std::int32_t id = 0;  // 0: the address book assigns one
  std::u16string last_name;
  std::u16string first_name;
  std::u16string display_name;
  std::u16string pinyin;
  std::vector<ContactField> fields;

  bool operator==(const Contact&) const = default;
};

struct Group {
  std::int32_t id = 0;  // 0: the address book assigns one
  std::u16string name;
  std::set<std::int32_t> members;  // contact identifiers

  bool operator==(const Group&) const = default;
};

class AddressBook {
 public:
  const std::map<std::int32_t, Contact>& contacts() const { return contacts_; }
  const std::map<std::int32_t, Group>& groups() const { return groups_; }
  const Contact* contact(std::int32_t id) const;
  const Group* group(std::int32_t id) const;

  // Adds a contact, or replaces the one with the same identifier. A contact or
  // field identifier of 0 gets the next free one. Returns the stored identifier.
  std::int32_t put_contact(Contact contact);
  // Removes the contact and its group memberships; false when there was none.
  bool remove_contact(std::int32_t id);

  // Adds or replaces a group (identifier 0: the next free one); members that
  // name no contact are kept, as the service keeps them. Returns the identifier.
  std::int32_t put_group(Group group);
  bool remove_group(std::int32_t id);
  // False when the group does not exist.
  bool add_member(std::int32_t group_id, std::int32_t contact_id);
  bool remove_member(std::int32_t group_id, std::int32_t contact_id);

  // Group identifier -> members, for every group that has at least one member.
  std::map<std::int32_t, std::set<std::int32_t>> membership() const;

  bool operator==(const AddressBook&) const = default;

 private:
  std::map<std::int32_t, Contact> contacts_;
  std::map<std::int32_t, Group> groups_;
  std::int32_t last_contact_id_ = 0;
  std::int32_t last_field_id_ = 0;
  std::int32_t last_group_id_ = 0;
};

// Several texts in one field value as the phone stores them: each a 16-bit
// little-endian byte count followed by its UTF-16 units, with each pair of
// bytes taken as one unit of the value. Texts longer than 32,767 units are cut.
std::u16string pack_records(const std::vector<std::u16string>& texts);
// An address field value: the seven records empty, empty, street, zip, city,
// state, country.
std::u16string pack_address(const std::u16string& street, const std::u16string& zip,
                            const std::u16string& city, const std::u16string& state,
                            const std::u16string& country);
// A company field value: company, then title.
std::u16string pack_company(const std::u16string& company, const std::u16string& title);

}  // namespace kilvo::dev::model
