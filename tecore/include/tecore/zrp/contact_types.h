#pragma once
// Address-book records as they travel on the wire, and the kinds of contact
// field. Shared by the frame writer, the binary reader and the model records.

#include <set>
#include <string>
#include <vector>

namespace TeCore::Zrp {

// What the user sees as the kind of a contact field.
enum ZRPContactFieldType {
  FIELD_COMPANY = 0,  // company and title
  FIELD_MOBILE = 1,
  FIELD_PHONE = 2,
  FIELD_FAX = 3,
  FIELD_EMAIL = 4,
  FIELD_ADDRESS = 5,
  FIELD_NOTE = 6,
  FIELD_OTHER = 7,
};

// The vCard type a field stores and sends to the service.
enum VCARD_PRIMARY_TYPE {
  VCARD_NONE = 0,
  VCARD_ADR = 6,
  VCARD_TEL = 8,
  VCARD_EMAIL = 9,
  VCARD_NOTE = 19,
  VCARD_ORG = 43,
};

// Qualifiers of the primary type; a field keeps a set of them.
enum VCARD_SECONDARY_TYPE {
  VCARD_HOME = 0,
  VCARD_OFFICE = 1,
  VCARD_FAX = 4,
  VCARD_CELL = 6,
};

// One field of an address-book entry.
struct ZRPContactField {
  int tag = 0;                    // first byte of a pushed field; carried, never interpreted
  std::u16string text;            // a second text; carried, never interpreted
  std::u16string value;           // number, address, note, or a packed record
  int primary_type = VCARD_NONE;  // a VCARD_PRIMARY_TYPE
  std::set<int> secondary_types;  // VCARD_SECONDARY_TYPE values, ascending

  bool operator==(const ZRPContactField&) const = default;
};

// An address-book entry on the wire.
struct ZRPContact {
  int id = 0;  // 0 for an entry not yet stored
  std::u16string first_name;
  std::u16string last_name;
  std::vector<ZRPContactField> fields;  // wire order
  std::u16string extra_text;            // third text of a pushed contact; not interpreted

  bool operator==(const ZRPContact&) const = default;
};

}  // namespace TeCore::Zrp
