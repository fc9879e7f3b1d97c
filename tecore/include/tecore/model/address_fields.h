#pragma once
// One postal address as the contact editor shows it. Inside a contact field it
// travels packed (see ContactField::GetAddrFields and Contact::AddAddress).

#include <string>

namespace TeCore::Mdl {

struct AddressFields {
  std::u16string street;
  std::u16string city;
  std::u16string zip;    // postal code
  std::u16string state;  // province
  std::u16string country;
  int ctype = -1;  // the address's VCARD_SECONDARY_TYPE (home, office); -1 for none

  AddressFields() = default;
  // Note the order: street, zip, city - not the member order.
  AddressFields(std::u16string street, std::u16string zip, std::u16string city, std::u16string state,
                std::u16string country);

  // True when all five texts are empty, whatever ctype holds.
  bool IsEmpty() const;

  bool operator==(const AddressFields&) const = default;
};

}  // namespace TeCore::Mdl
