#pragma once
// A sign-in that sends nothing, for trying the GUI without a service.

#include "tecore/services/login_service.h"

namespace TeCore::Svc {

class MockLoginService : public LoginService {
 public:
  using LoginService::login;
  using LoginService::loginAsync;
  using LoginService::LoginService;

  // Raises LOGIN_STATE_CHANGED with LOGGED_IN at once.
  virtual void login(Mdl::User& user);
  // login(User&) of a second mock on a new thread with a copy of the user,
  // kept in this object's `worker`.
  virtual void loginAsync(Mdl::User& user);
};

}  // namespace TeCore::Svc
