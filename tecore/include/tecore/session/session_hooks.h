#pragma once
// What the session manager asks of the layers above and beside it: the bind
// exchange, the sign-in and sign-out requests, the contact cache, the push
// channel. Each is a function object so that the session logic stands on its
// own (and in tests); an empty one does nothing. The bind defaults to
// send_bind_over_transport (bind_exchange.h).

#include <functional>
#include <optional>

#include "tecore/model/user.h"
#include "tecore/zrp/replies.h"

namespace TeCore::Svc {

struct session_hooks {
  // Sends the bind request (Cmd 1) with transaction number `trans_id` and the
  // current session, and returns the reply; nullopt for a network failure, a
  // reply of another kind or one the reader rejects.
  std::function<std::optional<Zrp::ZRPBindResponse>(unsigned trans_id)> send_bind;
  // Starts a sign-in with `user` on its own thread (not quiet), tagged with
  // the session manager's sign-in generation when the sign-in was decided
  // (session_manager::sign_in_generation), so that a sign-out in between
  // makes it drop its result.
  std::function<void(const Mdl::User& user, unsigned generation)> start_login;
  // Interrupts the sign-ins started through start_login (sign-out, shutdown).
  // Returns at once; the owner of their threads joins them.
  std::function<void()> cancel_login;
  // Starts the sign-out request on a detached thread.
  std::function<void()> start_logout;
  // Asks for the phone's state and waits for the answer.
  std::function<void()> query_mobile_state;
  // Starts the contact cache refresh on a detached thread.
  std::function<void()> refresh_contacts;
  // Marks the contact caches out of date (sign-out; the contact hooks also
  // empty them).
  std::function<void()> invalidate_contacts;
  // The session is over (sign-out, a refused or broken sign-in): what waited
  // on it is dropped.
  std::function<void()> end_session;
  // Starts the push channel; stops it and waits for its poll thread.
  std::function<void()> start_push;
  std::function<void()> stop_push;
};

}  // namespace TeCore::Svc
