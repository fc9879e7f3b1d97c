// kilvo-devservice: runs the service simulator on loopback until interrupted.
//
//   kilvo-devservice [--address A] [--zrp-port N] [--query-port N] [--web-port N]
//                    [--tls-port N --cert FILE --key FILE] [--data FILE]
//                    [--demo [--quiet-phone]] [--sent-log FILE] [--ctl-port N]
//   kilvo-devservice ctl [--address A] [--port N] COMMAND [ARGUMENTS...]
//   kilvo-devservice --help
//
// Ports default to 8080 (ZRP), 8081 (query pages), 8000 (web pages), 8443
// (TLS) and 8082 (control); 0 picks a free port. The TLS listener runs only with a certificate and key. The
// bound ports are printed one per line as "<listener> <port>". `--data` loads the accounts and address books
// the service answers from (model_file.h gives the format). The session road (sign-in, bind, long poll)
// answers from that model.
//
// `--demo` runs the simulated phone of the first account (adding the account
// 13800000000 with password "demo" when there is none, demo_phone.h): battery
// and signal every minute, a message every 30 to 90 seconds (now and then a
// spam one), sends delivered after a second or two (now and then one fails),
// synchronisation reports after each sign-in. The phone of an account made
// on the registration page activates 5 seconds after its first bind. Without --cert and
// --key it makes a certificate for localhost and prints its CA file as
// "ca <file>", for the client's KILVO_TLS_CA_FILE. With KILVO_DEMO_FIRST_SPAM_MS
// set, the phone's first message comes that many milliseconds after the start
// and is a spam one. `--quiet-phone` makes the demo phone do nothing on its
// own but deliver sends and tell a new session its battery and signal: no
// messages, no synchronisation, no later reports; the control asks for them
// (the desktop tests, which must not depend on the phone's timing).
//
// `--sent-log FILE` writes, when the simulator stops, every outgoing message
// of every account, one per line: account, number and text separated by
// tabs (line breaks in the text as "\n"), so that a test of the program on
// a real display can see what its sends stored.
//
// The control port drives the phone of the demo account (without --demo, of
// the first account) while the simulator runs: `kilvo-devservice ctl
// push-sms 10086 "hello"` and the other commands of phone_control.h. The
// client takes the port from --port, else from KILVO_CTL_PORT, else 8082.

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devservice/control_client.h"
#include "devservice/control_listener.h"
#include "devservice/demo_phone.h"
#include "devservice/model/model_file.h"
#include "devservice/model/utf.h"
#include "devservice/phone_control.h"
#include "devservice/service.h"
#include "devservice/session_road.h"
#include "devservice/testing/test_pki.h"

namespace {

constexpr std::uint16_t kDefaultControlPort = 8082;

void usage(std::ostream& out) {
  out << "usage: kilvo-devservice [--address A] [--zrp-port N] [--query-port N] [--web-port N]"
         " [--tls-port N --cert FILE --key FILE] [--data FILE] [--demo [--quiet-phone]] [--sent-log FILE]\n"
         "                        [--ctl-port N]\n"
         "       kilvo-devservice ctl [--address A] [--port N] COMMAND [ARGUMENTS...]\n"
         "\n"
         "The simulator prints its ports as \"<listener> <port>\" lines (\"ctl <port>\" is the control "
         "port).\n"
         "`ctl` drives the phone of the running simulator's demo account; the port comes from --port,\n"
         "else KILVO_CTL_PORT, else 8082. Commands:\n"
      << kilvo::dev::PhoneControl::commands();
}

std::uint16_t parse_port(const std::string& text) {
  const unsigned long value = std::stoul(text);
  if (value > 65535) throw std::out_of_range("port out of range: " + text);
  return static_cast<std::uint16_t>(value);
}

// Reads the options into `options`; false on a wrong command line.
bool parse_options(int argc, char** argv, kilvo::dev::ServiceOptions& options, std::string& data_file,
                   std::string& sent_log, std::uint16_t& control_port) {
  options.zrp_port = 8080;
  options.query_port = 8081;
  options.tls_port = 8443;
  options.web_port = 8000;
  kilvo::dev::TlsIdentity identity;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view name = argv[i];
    const std::string value = argv[i + 1];
    if (name == "--address")
      options.address = value;
    else if (name == "--zrp-port")
      options.zrp_port = parse_port(value);
    else if (name == "--query-port")
      options.query_port = parse_port(value);
    else if (name == "--web-port")
      options.web_port = parse_port(value);
    else if (name == "--tls-port")
      options.tls_port = parse_port(value);
    else if (name == "--cert")
      identity.certificate_chain_file = value;
    else if (name == "--key")
      identity.private_key_file = value;
    else if (name == "--data")
      data_file = value;
    else if (name == "--sent-log")
      sent_log = value;
    else if (name == "--ctl-port")
      control_port = parse_port(value);
    else
      return false;
  }
  if (argc % 2 == 0) return false;
  if (identity.certificate_chain_file.empty() != identity.private_key_file.empty()) return false;
  if (!identity.certificate_chain_file.empty()) options.tls = identity;
  return true;
}

// Takes the flag `flag` out of the arguments; true when it was there.
bool take_flag(int& argc, char** argv, std::string_view flag) {
  bool found = false;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == flag)
      found = true;
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  return found;
}

// The account whose phone the demo runs: the first one, or a new one.
std::u16string demo_account(kilvo::dev::model::Model& model) {
  const auto names = model.account_names();
  if (!names.empty()) return names.front();
  kilvo::dev::model::Account account;
  account.name = u"13800000000";
  account.password = u"demo";
  account.user_id = 1;
  account.display_name = u"Demo";
  model.put_account(account);
  return account.name;
}

void write_sent_log(const kilvo::dev::model::Model& model, const std::string& path) {
  using kilvo::dev::model::utf16_to_utf8;
  std::ofstream out(path, std::ios::trunc);
  for (const std::u16string& name : model.account_names()) {
    const auto account = model.account(name);
    if (!account) continue;
    for (const auto& [id, message] : account->messages.messages()) {
      if (message.direction != 1) continue;
      std::string text;
      for (char c : utf16_to_utf8(message.body)) text += c == '\n' ? std::string("\\n") : std::string(1, c);
      out << utf16_to_utf8(name) << '\t' << utf16_to_utf8(message.number) << '\t' << text << '\n';
    }
  }
}

// `kilvo-devservice ctl ...`: sends one command and prints the answer; 0
// when the simulator did it.
int control_client(int argc, char** argv) {
  std::string address = "127.0.0.1";
  const char* from_environment = std::getenv("KILVO_CTL_PORT");
  std::uint16_t port = kDefaultControlPort;
  std::vector<std::string> command;
  try {
    if (from_environment && *from_environment) port = parse_port(from_environment);
    int i = 2;
    for (; i + 1 < argc; i += 2) {
      const std::string_view name = argv[i];
      if (name == "--address")
        address = argv[i + 1];
      else if (name == "--port")
        port = parse_port(argv[i + 1]);
      else
        break;
    }
    command.assign(argv + i, argv + argc);
    if (command.empty()) {
      usage(std::cerr);
      return 2;
    }
    const std::string answer = kilvo::dev::send_control_command(address, port, command);
    std::cout << answer << "\n";
    return answer == "ok" || answer.rfind("ok ", 0) == 0 ? 0 : 1;
  } catch (const std::exception& error) {
    std::cerr << "kilvo-devservice ctl: " << error.what() << "\n";
    return 1;
  }
}

// What the control port answers: commands for the phone of `account`.
kilvo::dev::ControlListener::Commands control_commands(kilvo::dev::Service& service,
                                                       kilvo::dev::SessionRoad& road,
                                                       const std::optional<std::u16string>& account,
                                                       kilvo::dev::DemoPhone* demo) {
  if (!account) {
    return [](const std::vector<std::string>&) -> std::string {
      return "error: the simulator has no account (give --data or --demo)";
    };
  }
  auto control = std::make_shared<kilvo::dev::PhoneControl>(road.phone(*account), demo, &road, &service);
  return [control](const std::vector<std::string>& command) { return control->run(command); };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "ctl") return control_client(argc, argv);
  if (argc > 1 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    usage(std::cout);
    return 0;
  }
  kilvo::dev::ServiceOptions options;
  std::string data_file;
  std::string sent_log;
  std::uint16_t control_port = kDefaultControlPort;
  const bool demo = take_flag(argc, argv, "--demo");
  const bool quiet_phone = take_flag(argc, argv, "--quiet-phone");
  try {
    if (!parse_options(argc, argv, options, data_file, sent_log, control_port)) {
      usage(std::cerr);
      return 2;
    }
  } catch (const std::exception& error) {
    std::cerr << "kilvo-devservice: " << error.what() << "\n";
    usage(std::cerr);
    return 2;
  }
  // Block the stop signals before the serving thread starts, so only sigwait sees them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  try {
    options.model = std::make_shared<kilvo::dev::model::Model>();
    if (!data_file.empty()) kilvo::dev::model::load_model_file(*options.model, data_file);
    std::optional<kilvo::dev::testing::TestPki> demo_pki;
    std::u16string demo_name;
    if (demo) {
      demo_name = demo_account(*options.model);
      if (!options.tls) options.tls = demo_pki.emplace().server();
    }
    kilvo::dev::Service service(options);
    auto road = std::make_shared<kilvo::dev::SessionRoad>(options.model);
    road->serve(service);
    std::optional<kilvo::dev::DemoPhone> demo_phone;
    if (demo) {
      road->set_activation_delay(std::chrono::seconds(5));
      kilvo::dev::DemoPhoneOptions phone_options;
      if (const char* first_spam = std::getenv("KILVO_DEMO_FIRST_SPAM_MS"))
        phone_options.first_spam_after = std::chrono::milliseconds(std::atoll(first_spam));
      if (quiet_phone) {
        phone_options.random_messages = false;
        phone_options.sync_after_sign_in = false;
        phone_options.status_period = std::chrono::hours(24 * 365);
      }
      demo_phone.emplace(*road, *options.model, demo_name, phone_options);
    }
    std::optional<std::u16string> controlled;
    if (demo)
      controlled = demo_name;
    else if (const auto names = options.model->account_names(); !names.empty())
      controlled = names.front();
    std::optional<kilvo::dev::ControlListener> control;
    control.emplace(options.address, control_port,
                    control_commands(service, *road, controlled, demo_phone ? &*demo_phone : nullptr));
    std::cout << "zrp " << service.zrp_port() << "\nquery " << service.query_port() << "\n";
    std::cout << "web " << service.web_port() << "\n";
    if (options.tls) std::cout << "tls " << service.tls_port() << "\n";
    if (demo_pki) std::cout << "ca " << demo_pki->ca_file() << "\n";
    std::cout << "ctl " << control->port() << "\n";
    std::cout.flush();
    int received = 0;
    sigwait(&stop_signals, &received);
    control.reset();
    demo_phone.reset();
    service.stop();
    if (!sent_log.empty()) write_sent_log(*options.model, sent_log);
  } catch (const std::exception& error) {
    std::cerr << "kilvo-devservice: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
