#pragma once

// The commands that drive a running simulator's phone, so that a person at
// the run command, or a test of the program on a real display, can make the
// phone do what it otherwise does at random or not at all: an SMS arrives,
// the phone goes offline, a send is refused, held or fails. The control
// listener (control_listener.h) reads them from `kilvo-devservice ctl`.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kilvo::dev {

class DemoPhone;
class Phone;
class ReplyGate;
class Service;
class SessionRoad;

class PhoneControl {
 public:
  // Commands act on `phone`; those on deliveries (hold, release, fail) and
  // a lasting battery and signal need the demo phone, which may be null;
  // holding sign-ins needs `road`, which may be null too; slowing the query
  // port needs `service`, which may be null too.
  PhoneControl(Phone& phone, DemoPhone* demo, SessionRoad* road = nullptr, Service* service = nullptr);

  // Runs one command, its name first. The answer is one line: "ok", with a
  // detail after a space where there is one, or "error: <why>".
  std::string run(const std::vector<std::string>& command);

  // One line per command: its name, its arguments and what it does.
  static std::string_view commands();

 private:
  std::string push_sms(const std::vector<std::string>& command);
  std::string deliveries(const std::vector<std::string>& command);
  std::string phone_state(const std::vector<std::string>& command);
  std::string sign_ins(const std::vector<std::string>& command);
  std::string delay_queries(const std::vector<std::string>& command);

  Phone& phone_;
  DemoPhone* demo_;
  SessionRoad* road_;
  Service* service_;
  std::shared_ptr<ReplyGate> sign_in_gate_;  // while sign-ins are held
};

}  // namespace kilvo::dev
