#pragma once
// One field of an address-book entry: the wire payload plus the identifiers
// the service gave it, and the mapping between the kinds of field the user
// sees and the vCard types the field stores.

#include <string>

#include "tecore/model/address_fields.h"
#include "tecore/zrp/contact_types.h"

namespace TeCore::Mdl {

class ContactField {
 public:
  int id = 0;          // the service's field identifier; 0 until stored
  int contact_id = 0;  // the owning contact
  Zrp::ZRPContactField data;

  ContactField() = default;
  ContactField(int contact_id, Zrp::ZRPContactField data);

  // Sets the primary type of `kind` and adds its secondary type (mobile: cell,
  // fax: fax); secondary types already present stay. A kind outside 0..6 sets
  // primary type 0.
  void setVCardType(Zrp::ZRPContactFieldType kind);
  // The kind the user sees. A telephone with the cell type is mobile even when
  // it also has the fax type; an unknown primary type is FIELD_OTHER.
  Zrp::ZRPContactFieldType getContactFieldType() const;

  void addSecondaryVCardType(Zrp::VCARD_SECONDARY_TYPE t);
  bool hasSecondaryType(Zrp::VCARD_SECONDARY_TYPE t) const;
  bool hasPrimaryType(Zrp::VCARD_PRIMARY_TYPE t) const;

  // The text shown for the field: "title, company" (or the one that is set)
  // for a company field, "city street zip" for an address, else the value.
  std::u16string GetContent() const;

  // Unpacks a company-and-title value. An empty value leaves both texts as
  // they were; a value that cannot be read puts the whole stored value into
  // `title` and leaves in `company` what was read before the failure.
  void GetCompanyTitle(std::u16string& company, std::u16string& title) const;
  // Unpacks an address value. An empty value gives an empty address; a value
  // that cannot be read gives the whole stored value as the street.
  AddressFields GetAddrFields() const;

  bool operator==(const ContactField&) const = default;
};

}  // namespace TeCore::Mdl
