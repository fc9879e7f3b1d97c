#pragma once

// One account of the simulated service.

#include <cstdint>
#include <string>

#include "devservice/model/address_book.h"
#include "devservice/model/message_store.h"

namespace kilvo::dev::model {

struct Account {
  std::u16string name;      // the account name the sign-in sends
  std::u16string password;  // exactly as the sign-in must send it
  std::int32_t user_id = 0;
  std::u16string display_name;
  std::string session_id;  // the current session; empty while signed out
  AddressBook address_book;
  MessageStore messages;
  // False until the account's phone binds for the first time: the sign-in
  // then answers "accepted, phone inactive" (6).
  bool phone_active = true;
  // The answer to the next sends (Cmd 2): result code 4 accepts, 1 refuses,
  // anything else is sent as it is; without an answer the reply is empty.
  int send_result = 4;
  bool answer_sends = true;

  bool operator==(const Account&) const = default;
};

}  // namespace kilvo::dev::model
