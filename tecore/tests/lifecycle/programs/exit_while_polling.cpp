// The program's exit path while the push channel waits for its long poll:
// APP_EXITING, TeCore::shutdown(), then the end of the process. The service
// holds the poll for ever, so the channel must be stopped, not waited out.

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

int main() {
  kilvo::dev::Service service;
  point_at(service);
  service.set_command_reply(TeCore::Zrp::Cmd::BIND, bound());
  kilvo::dev::Reply held = kilvo::dev::Reply::status_only(200);
  held.delivery = kilvo::dev::Delivery::never_answer;
  service.set_command_reply(TeCore::Zrp::Cmd::POLL, held);

  TeCore::Mdl::User user;
  user.account = u"13800000000";
  _session_mgr.handle_login(std::string(36, '1'), user);
  if (!_session_mgr.is_logged_in()) return 2;
  if (!command_arrived(service, TeCore::Zrp::Cmd::POLL)) {
    for (const auto& r : service.requests())
      std::printf("seen %d %s\n", r.command ? int(*r.command) : -1, r.request_line.c_str());
    return 3;
  }

  return lifecycle_programs::exit_program();
}
