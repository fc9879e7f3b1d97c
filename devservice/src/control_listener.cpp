/*
 * Accepts control commands on a loopback TCP port and answers them through the commands_ callback.
 * One background thread runs io_, and the handlers run there: accept_next takes a connection,
 * reads until the client closes its sending side, splits the bytes into words, and writes the
 * callback's answer back. As that thread is the only one, a slow command holds up the connections
 * after it.
 */
#include "devservice/control_listener.h"

#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <memory>
#include <stdexcept>

namespace kilvo::dev {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

// A command is a few words: anything longer is not one.
constexpr std::size_t kLongestCommand = 64 * 1024;

// Owned by the pending handlers through a shared_ptr, which keeps the socket and both buffers
// alive during asynchronous work. When the last handler is gone the socket closes, and the client
// takes that as the end of the answer.
struct Connection {
  explicit Connection(tcp::socket socket) : socket(std::move(socket)) {}
  tcp::socket socket;
  std::string received;
  std::string answer;
};

std::vector<std::string> words_of(const std::string& received) {
  std::vector<std::string> words;
  std::size_t start = 0;
  // Only words ended by a zero byte count: "a\0b\0" gives a and b, while "a\0b" gives just a.
  for (std::size_t end = received.find('\0'); end != std::string::npos; end = received.find('\0', start)) {
    words.push_back(received.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

tcp::endpoint loopback_endpoint(const std::string& address, std::uint16_t port) {
  boost::system::error_code error;
  const auto parsed = asio::ip::make_address(address, error);
  if (error || !parsed.is_loopback())
    throw std::runtime_error("the control port listens on loopback only, not " + address);
  return {parsed, port};
}

}  // namespace

ControlListener::ControlListener(const std::string& address, std::uint16_t port, Commands commands)
    : acceptor_(io_), commands_(std::move(commands)) {
  const tcp::endpoint endpoint = loopback_endpoint(address, port);
  try {
    acceptor_.open(endpoint.protocol());
    acceptor_.set_option(tcp::acceptor::reuse_address(true));
    acceptor_.bind(endpoint);
    acceptor_.listen();
  } catch (const boost::system::system_error& error) {
    throw std::runtime_error("devservice cannot listen for control on " + address + " port " +
                             std::to_string(port) + ": " + error.what());
  }
  // Read back from the socket, because with port 0 the system picks the number.
  port_ = acceptor_.local_endpoint().port();
  // Must come before the thread starts: io_.run() returns at once when no work is pending.
  accept_next();
  thread_ = std::thread([this] { io_.run(); });
}

ControlListener::~ControlListener() {
  // stop() makes run() return even with an accept pending; without it join() would wait for good.
  io_.stop();
  thread_.join();
}

void ControlListener::accept_next() {
  acceptor_.async_accept([this](boost::system::error_code error, tcp::socket socket) {
    if (error) return;
    auto connection = std::make_shared<Connection>(std::move(socket));
    // A command that fills the limit ends the read without end of file, so the handler returns and
    // the connection closes unanswered.
    asio::async_read(connection->socket, asio::dynamic_buffer(connection->received, kLongestCommand),
                     [this, connection](boost::system::error_code read_error, std::size_t) {
                       // The client ends its command by closing its side.
                       if (read_error != asio::error::eof) return;
                       connection->answer = commands_(words_of(connection->received)) + "\n";
                       asio::async_write(connection->socket, asio::buffer(connection->answer),
                                         [connection](boost::system::error_code, std::size_t) {});
                     });
    accept_next();
  });
}

}  // namespace kilvo::dev
