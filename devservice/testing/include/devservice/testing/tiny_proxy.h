#pragma once

// A real HTTP proxy for tests: the tinyproxy program, run as a child process on
// loopback with a configuration written for the test.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "devservice/testing/temp_dir.h"

namespace kilvo::dev::testing {

struct TinyProxyOptions {
  // With a user, the proxy asks for Basic credentials and answers 407 without them.
  // Both must be free of blanks and quotes (the configuration syntax has no escapes).
  std::string user;
  std::string password;
  // Ports that CONNECT may reach; empty allows every port.
  std::vector<std::uint16_t> connect_ports;
};

class TinyProxy {
 public:
  // Writes the configuration, starts the proxy on a free loopback port and returns
  // once it accepts connections. Throws std::runtime_error (with the proxy's own
  // output) when the program is missing or does not come up.
  explicit TinyProxy(TinyProxyOptions options);
  ~TinyProxy();  // stop()
  TinyProxy(const TinyProxy&) = delete;
  TinyProxy& operator=(const TinyProxy&) = delete;

  std::uint16_t port() const { return port_; }
  // The proxy's log so far.
  std::string log() const;
  // Ends the child (SIGTERM, then SIGKILL if it lingers) and reaps it. Safe to call twice.
  void stop();

  // The tinyproxy program's path, or empty when it is not installed.
  static std::string program();

 private:
  bool try_start(std::uint16_t port);
  bool wait_until_accepting();
  void write_config(std::uint16_t port) const;
  std::string output() const;

  TinyProxyOptions options_;
  TempDir dir_;
  std::uint16_t port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace kilvo::dev::testing
