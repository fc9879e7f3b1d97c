// The program's exit path while the sign-out request is still under way:
// sign-off, APP_EXITING, TeCore::shutdown(), then the end of the process.
// Argument "slow": the service answers after half a second, within the
// shutdown's grace, and main returns. Argument "never": the service never
// answers, shutdown gives up after its grace and the program ends with
// quick_exit, as the shutdown header asks.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "devservice/service.h"
#include "devservice_session.h"
#include "tecore/lifecycle/process_objects.h"
#include "tecore/zrp/commands.h"

using namespace TeCore::Svc;
using lifecycle_programs::bound;
using lifecycle_programs::command_arrived;
using lifecycle_programs::point_at;

int main(int argc, char** argv) {
  const bool never = argc > 1 && std::string(argv[1]) == "never";
  kilvo::dev::Service service;
  point_at(service);
  service.set_command_reply(TeCore::Zrp::Cmd::BIND, bound());
  kilvo::dev::Reply late = kilvo::dev::Reply::status_only(200);
  if (never) late.delivery = kilvo::dev::Delivery::never_answer;
  late.body = "late";  // a body, so that the client waits for it
  late.body_delay = std::chrono::milliseconds(500);
  service.set_command_reply(TeCore::Zrp::Cmd::LOGOUT, late);

  TeCore::Mdl::User user;
  user.account = u"13800000000";
  _session_mgr.handle_login(std::string(36, '1'), user);
  if (!_session_mgr.is_logged_in()) return 2;

  // The GUI's exit path, then the core's shutdown.
  _session_mgr.logoff();
  // The sign-out request, which the service holds (the bind and the contact
  // refresh came before it).
  if (!command_arrived(service, TeCore::Zrp::Cmd::LOGOUT)) return 3;
  return lifecycle_programs::exit_program();
}
