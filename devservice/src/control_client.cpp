/*
 * Sends one command to the control port over a fresh TCP connection and waits, blocking, for the
 * whole answer.
 */
#include "devservice/control_client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <stdexcept>

namespace kilvo::dev {

std::string send_control_command(const std::string& address, std::uint16_t port,
                                 const std::vector<std::string>& command) {
  namespace asio = boost::asio;
  using asio::ip::tcp;
  std::string request;
  // A zero byte ends each word, so words may hold spaces or be empty; ControlListener splits at
  // the same byte.
  for (const std::string& word : command) request += word + '\0';
  std::string answer;
  try {
    asio::io_context io;
    tcp::socket socket(io);
    socket.connect(tcp::endpoint(asio::ip::make_address(address), port));
    asio::write(socket, asio::buffer(request));
    // Marks the end of the command. The listener answers only after it reads end of file, so
    // without this both sides would wait.
    socket.shutdown(tcp::socket::shutdown_send);
    boost::system::error_code end;
    asio::read(socket, asio::dynamic_buffer(answer), end);
    // End of file is the normal end of an answer; other errors join the connection failures below.
    if (end != asio::error::eof) throw boost::system::system_error(end);
  } catch (const boost::system::system_error& error) {
    throw std::runtime_error("no answer from the control port " + address + ":" + std::to_string(port) +
                             ": " + error.code().message());
  }
  while (!answer.empty() && answer.back() == '\n') answer.pop_back();
  return answer;
}

}  // namespace kilvo::dev
