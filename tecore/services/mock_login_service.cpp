#include "tecore/services/mock_login_service.h"

#include <boost/make_shared.hpp>

namespace TeCore::Svc {

void MockLoginService::login(Mdl::User&) {
  // The payload is the state, as for every LOGIN_STATE_CHANGED: receivers
  // take it out by that exact type.
  raise(LOGIN_STATE_CHANGED, session_manager::LOGGED_IN);
}

void MockLoginService::loginAsync(Mdl::User& user) {
  const auto other = boost::make_shared<MockLoginService>(sessions_, signals_);
  void (MockLoginService::*operation)(Mdl::User&) = &MockLoginService::login;
  keep_worker(start_async(*other, operation, user));
}

}  // namespace TeCore::Svc
