/*
 * Translates between field kinds and vCard types, and unpacks company and address values.
 * setVCardType writes a primary type and, for mobile and fax, a secondary one; getContactFieldType
 * derives the kind back from these, and GetContent chooses its format by that kind. Packed values
 * are read record by record, and one that lacks a record is kept whole as title or street, so its
 * text is not lost.
 */
#include "tecore/model/contact_field.h"

#include <utility>

#include "model/packed_value.h"

namespace TeCore::Mdl {

using namespace TeCore::Zrp;

namespace {

struct KindTypes {
  int primary;
  int secondary;  // -1: none added
};

KindTypes types_of(ZRPContactFieldType kind) {
  switch (kind) {
    case FIELD_COMPANY:
      return {VCARD_ORG, -1};
    case FIELD_MOBILE:
      return {VCARD_TEL, VCARD_CELL};
    case FIELD_PHONE:
      return {VCARD_TEL, -1};
    case FIELD_FAX:
      return {VCARD_TEL, VCARD_FAX};
    case FIELD_EMAIL:
      return {VCARD_EMAIL, -1};
    case FIELD_ADDRESS:
      return {VCARD_ADR, -1};
    case FIELD_NOTE:
      return {VCARD_NOTE, -1};
    case FIELD_OTHER:
      return {VCARD_NONE, -1};
  }
  return {VCARD_NONE, -1};  // a value outside the enumeration
}

}  // namespace

ContactField::ContactField(int contact_id, ZRPContactField data)
    : contact_id(contact_id), data(std::move(data)) {}

void ContactField::setVCardType(ZRPContactFieldType kind) {
  const KindTypes types = types_of(kind);
  data.primary_type = types.primary;
  // Secondary types are added, never removed: setting FIELD_FAX on a field that already has
  // VCARD_CELL still reads back as FIELD_MOBILE.
  if (types.secondary >= 0) data.secondary_types.insert(types.secondary);
}

ZRPContactFieldType ContactField::getContactFieldType() const {
  switch (data.primary_type) {
    case VCARD_ORG:
      return FIELD_COMPANY;
    case VCARD_TEL:
      // Cell wins over fax: a mobile that was once a fax stays a mobile.
      if (hasSecondaryType(VCARD_CELL)) return FIELD_MOBILE;
      return hasSecondaryType(VCARD_FAX) ? FIELD_FAX : FIELD_PHONE;
    case VCARD_EMAIL:
      return FIELD_EMAIL;
    case VCARD_ADR:
      return FIELD_ADDRESS;
    case VCARD_NOTE:
      return FIELD_NOTE;
    default:
      return FIELD_OTHER;  // the primary type is an int from the wire
  }
}

void ContactField::addSecondaryVCardType(VCARD_SECONDARY_TYPE t) { data.secondary_types.insert(t); }

bool ContactField::hasSecondaryType(VCARD_SECONDARY_TYPE t) const {
  return data.secondary_types.count(t) != 0;
}

bool ContactField::hasPrimaryType(VCARD_PRIMARY_TYPE t) const { return data.primary_type == t; }

std::u16string ContactField::GetContent() const {
  switch (getContactFieldType()) {
    case FIELD_COMPANY: {
      std::u16string company, title;
      GetCompanyTitle(company, title);
      // Title "Clerk" and company "Mill" give "Clerk, Mill"; with one of them empty the other
      // stands alone, without the comma.
      if (company.empty()) return title;
      if (title.empty()) return company;
      return title + u", " + company;
    }
    case FIELD_ADDRESS: {
      const AddressFields address = GetAddrFields();
      // State and country are left out: city "Rome", street "Via 1" and zip "00100" give "Rome Via
      // 1 00100".
      return address.city + u" " + address.street + u" " + address.zip;
    }
    case FIELD_MOBILE:
    case FIELD_PHONE:
    case FIELD_FAX:
    case FIELD_EMAIL:
    case FIELD_NOTE:
    case FIELD_OTHER:
      return data.value;
  }
  return data.value;
}

void ContactField::GetCompanyTitle(std::u16string& company, std::u16string& title) const {
  // An empty value leaves both texts as the caller passed them.
  if (data.value.empty()) return;
  detail::PackedValue packed(data.value);
  // Company comes first, as AddComapnyTitle packs it. If either read fails, the whole stored value
  // becomes the title.
  if (!packed.read(company) || !packed.read(title)) title = data.value;
}

AddressFields ContactField::GetAddrFields() const {
  AddressFields address;
  if (data.value.empty()) return address;
  detail::PackedValue packed(data.value);
  // One slot for each record AddAddress packs, in the same order.
  std::u16string records[7];
  for (auto& record : records) {
    if (packed.read(record)) continue;
    // One record short is enough to treat the value as plain text: all of it becomes the street,
    // and the records already read are dropped.
    address.street = data.value;
    return address;
  }
  // The two leading records are empty in what this client writes; anything
  // another writer put there is kept as part of the street.
  address.street = records[2] + records[0] + records[1];
  address.zip = std::move(records[3]);
  address.city = std::move(records[4]);
  address.state = std::move(records[5]);
  address.country = std::move(records[6]);
  // An address carries a single type, so of several secondary types just the one at the start of
  // the set is taken.
  if (!data.secondary_types.empty()) address.ctype = *data.secondary_types.begin();
  return address;
}

}  // namespace TeCore::Mdl
