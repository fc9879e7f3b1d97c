#pragma once

// One account of the simulated service.

#include <cstdint>
#include <string>

#include "devservice/model/address_book.h"

namespace kilvo::dev::model {

struct Account {
  std::u16string name;      // the account name the sign-in sends
  std::u16string password;  // exactly as the sign-in must send it
  std::int32_t user_id = 0;
  std::u16string display_name;
  std::string session_id;  // the current session; empty while signed out
  AddressBook address_book;

  bool operator==(const Account&) const = default;
};

}  // namespace kilvo::dev::model
