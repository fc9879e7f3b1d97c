/*
 * Builds an address from its five texts and tells whether all of them are empty.
 */
#include "tecore/model/address_fields.h"

#include <utility>

namespace TeCore::Mdl {

AddressFields::AddressFields(std::u16string street, std::u16string zip, std::u16string city,
                             std::u16string state, std::u16string country)
    : street(std::move(street)),
      city(std::move(city)),
      zip(std::move(zip)),
      state(std::move(state)),
      country(std::move(country)) {}

// ctype is not looked at, so an address with nothing but a type counts as empty.
bool AddressFields::IsEmpty() const {
  return street.empty() && city.empty() && zip.empty() && state.empty() && country.empty();
}

}  // namespace TeCore::Mdl
