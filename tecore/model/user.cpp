#include "tecore/model/user.h"

namespace TeCore::Mdl {

// Carries only the sign-in credentials; see the header.
User::User(const User& other) : account(other.account), password(other.password) {}

}  // namespace TeCore::Mdl
