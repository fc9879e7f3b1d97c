// kilvo-devservice: runs the service simulator on loopback until interrupted.
//
//   kilvo-devservice [--address A] [--zrp-port N] [--query-port N] [--web-port N]
//                    [--tls-port N --cert FILE --key FILE] [--data FILE] [--demo]
//
// Ports default to 8080 (ZRP), 8081 (query pages), 8000 (web pages) and 8443
// (TLS); 0 picks a free port. The TLS listener runs only with a certificate and key. The bound ports are
// printed one per line as "<listener> <port>". `--data` loads the accounts and
// address books the service answers from (model_file.h gives the format). The
// session road (sign-in, bind, long poll) answers from that model.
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
// and is a spam one (the desktop tests show the spam notice without waiting).

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "devservice/demo_phone.h"
#include "devservice/model/model_file.h"
#include "devservice/service.h"
#include "devservice/session_road.h"
#include "devservice/testing/test_pki.h"

namespace {

void usage() {
  std::cerr << "usage: kilvo-devservice [--address A] [--zrp-port N] [--query-port N] [--web-port N]"
               " [--tls-port N --cert FILE --key FILE] [--data FILE] [--demo]\n";
}

std::uint16_t parse_port(const std::string& text) {
  const unsigned long value = std::stoul(text);
  if (value > 65535) throw std::out_of_range("port out of range: " + text);
  return static_cast<std::uint16_t>(value);
}

// Reads the options into `options`; false on a wrong command line.
bool parse_options(int argc, char** argv, kilvo::dev::ServiceOptions& options, std::string& data_file) {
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
    else
      return false;
  }
  if (argc % 2 == 0) return false;
  if (identity.certificate_chain_file.empty() != identity.private_key_file.empty()) return false;
  if (!identity.certificate_chain_file.empty()) options.tls = identity;
  return true;
}

// Takes the flag "--demo" out of the arguments; true when it was there.
bool take_demo_flag(int& argc, char** argv) {
  bool found = false;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--demo")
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

}  // namespace

int main(int argc, char** argv) {
  kilvo::dev::ServiceOptions options;
  std::string data_file;
  const bool demo = take_demo_flag(argc, argv);
  try {
    if (!parse_options(argc, argv, options, data_file)) {
      usage();
      return 2;
    }
  } catch (const std::exception& error) {
    std::cerr << "kilvo-devservice: " << error.what() << "\n";
    usage();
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
      demo_phone.emplace(*road, *options.model, demo_name, phone_options);
    }
    std::cout << "zrp " << service.zrp_port() << "\nquery " << service.query_port() << "\n";
    std::cout << "web " << service.web_port() << "\n";
    if (options.tls) std::cout << "tls " << service.tls_port() << "\n";
    if (demo_pki) std::cout << "ca " << demo_pki->ca_file() << "\n";
    std::cout.flush();
    int received = 0;
    sigwait(&stop_signals, &received);
    demo_phone.reset();
    service.stop();
  } catch (const std::exception& error) {
    std::cerr << "kilvo-devservice: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
