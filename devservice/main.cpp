// kilvo-devservice: runs the service simulator on loopback until interrupted.
//
//   kilvo-devservice [--address A] [--zrp-port N] [--query-port N]
//                    [--tls-port N --cert FILE --key FILE] [--data FILE]
//
// Ports default to 8080 (ZRP), 8081 (query pages) and 8443 (TLS); 0 picks a free
// port. The TLS listener runs only with a certificate and key. The bound ports are
// printed one per line as "<listener> <port>". `--data` loads the accounts and
// address books the service answers from (model_file.h gives the format).

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "devservice/model/model_file.h"
#include "devservice/service.h"

namespace {

void usage() {
  std::cerr << "usage: kilvo-devservice [--address A] [--zrp-port N] [--query-port N]"
               " [--tls-port N --cert FILE --key FILE] [--data FILE]\n";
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

}  // namespace

int main(int argc, char** argv) {
  kilvo::dev::ServiceOptions options;
  std::string data_file;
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
    kilvo::dev::Service service(options);
    std::cout << "zrp " << service.zrp_port() << "\nquery " << service.query_port() << "\n";
    if (options.tls) std::cout << "tls " << service.tls_port() << "\n";
    std::cout.flush();
    int received = 0;
    sigwait(&stop_signals, &received);
    service.stop();
  } catch (const std::exception& error) {
    std::cerr << "kilvo-devservice: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
