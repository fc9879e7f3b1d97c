#pragma once

// The simulator's control port: a loopback listener that takes one command
// a connection. The client writes the command's words, each ended by a NUL
// byte, and closes its sending side; the listener answers with one line and
// closes. `kilvo-devservice ctl` is that client (control_client.h).

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace kilvo::dev {

class ControlListener {
 public:
  // Runs a command and gives the answer line (without its end).
  using Commands = std::function<std::string(const std::vector<std::string>&)>;

  // Binds `address` (loopback only) and `port` (0: a free one) and serves on
  // a thread of its own. Throws std::runtime_error when it cannot bind.
  ControlListener(const std::string& address, std::uint16_t port, Commands commands);
  ~ControlListener();  // stops serving and joins the thread
  ControlListener(const ControlListener&) = delete;
  ControlListener& operator=(const ControlListener&) = delete;

  std::uint16_t port() const { return port_; }

 private:
  void accept_next();

  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  Commands commands_;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

}  // namespace kilvo::dev
