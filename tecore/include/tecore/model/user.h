#pragma once

#include <string>

namespace TeCore::Mdl {

// The signed-in user.
//
// Beware: constructing a User from another one (copy or move construction,
// which includes passing or returning by value and storing in a payload)
// carries ONLY `account` and `password`; the new object's `id` is 0 and its
// `name` empty. Sign-in hands users around this way on purpose, so never rely
// on such a copy for the identifier or the display name: read those from the
// object that was filled. Assignment (`a = b`) copies every member.
class User {
 public:
  int id = 0;               // the service's user identifier
  std::u16string account;   // sign-in name (a phone number); names the per-account folder
  std::u16string name;      // display name from the user query
  std::u16string password;  // the password or the remembered 40-digit digest

  User() = default;
  User(const User& other);
  User& operator=(const User&) = default;
  ~User() = default;
};

}  // namespace TeCore::Mdl
