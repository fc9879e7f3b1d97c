#pragma once
// A proxy on loopback between the poll client and the simulator that spoils
// the first whole reply it carries back: replaces it by bytes that are no
// reply, announces ten times its length, or swallows it; the spoiled
// connection stays open and carries nothing more. Every other reply and
// every later connection passes untouched.

#include <atomic>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <cctype>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace push_test {

class FaultProxy {
 public:
  enum class Fault { garble, inflate_length, swallow };

  FaultProxy(std::uint16_t upstream, Fault fault)
      : upstream_(upstream), fault_(fault), acceptor_(io_, {boost::asio::ip::make_address("127.0.0.1"), 0}) {
    boost::asio::co_spawn(io_, accept_loop(), boost::asio::detached);
    thread_ = std::thread([this] { io_.run(); });
  }
  ~FaultProxy() {
    io_.stop();
    thread_.join();
  }
  FaultProxy(const FaultProxy&) = delete;
  FaultProxy& operator=(const FaultProxy&) = delete;

  std::uint16_t port() const { return acceptor_.local_endpoint().port(); }
  bool spoiled() const { return spoiled_; }

 private:
  using tcp = boost::asio::ip::tcp;
  template <class T>
  using awaitable = boost::asio::awaitable<T>;
  static constexpr auto use_awaitable = boost::asio::use_awaitable;

  awaitable<void> accept_loop() {
    for (;;) {
      auto client = std::make_shared<tcp::socket>(co_await acceptor_.async_accept(use_awaitable));
      auto service = std::make_shared<tcp::socket>(io_);
      co_await service->async_connect({boost::asio::ip::make_address("127.0.0.1"), upstream_}, use_awaitable);
      boost::asio::co_spawn(io_, requests(client, service), boost::asio::detached);
      boost::asio::co_spawn(io_, replies(service, client), boost::asio::detached);
    }
  }

  awaitable<void> requests(std::shared_ptr<tcp::socket> from, std::shared_ptr<tcp::socket> to) {
    char buffer[4096];
    try {
      for (;;) {
        const std::size_t got = co_await from->async_read_some(boost::asio::buffer(buffer), use_awaitable);
        co_await boost::asio::async_write(*to, boost::asio::buffer(buffer, got), use_awaitable);
      }
    } catch (const std::exception&) {
      boost::system::error_code ignored;
      to->close(ignored);
    }
  }

  // Forwards whole replies; the first one after arming is spoiled instead.
  awaitable<void> replies(std::shared_ptr<tcp::socket> from, std::shared_ptr<tcp::socket> to) {
    std::string pending;
    char buffer[4096];
    bool spoiled_here = false;
    try {
      for (;;) {
        const std::size_t got = co_await from->async_read_some(boost::asio::buffer(buffer), use_awaitable);
        if (spoiled_here) continue;
        pending.append(buffer, got);
        while (const std::optional<std::size_t> size = whole_reply(pending)) {
          std::string reply = pending.substr(0, *size);
          pending.erase(0, *size);
          if (!spoiled_.exchange(true)) {
            spoiled_here = true;
            co_await boost::asio::async_write(*to, boost::asio::buffer(spoil(reply)), use_awaitable);
            break;
          }
          co_await boost::asio::async_write(*to, boost::asio::buffer(reply), use_awaitable);
        }
      }
    } catch (const std::exception&) {
      // The spoiled connection stays open towards the client.
      boost::system::error_code ignored;
      if (!spoiled_here) to->close(ignored);
    }
  }

  std::string spoil(const std::string& reply) const {
    switch (fault_) {
      case Fault::garble:
        return std::string("\x15\x03\x03\x00\x02\x02\x50 no reply at all", 24);
      case Fault::inflate_length: {
        const std::size_t at = header_value_at(reply, "content-length:");
        const std::size_t end = reply.find("\r\n", at);
        const std::size_t length = std::stoul(reply.substr(at, end - at));
        return reply.substr(0, at) + " " + std::to_string(length * 10) + reply.substr(end);
      }
      case Fault::swallow:
        return {};
    }
    return {};
  }

  // Where the value of `name` (lower case, with its colon) begins in a head.
  static std::size_t header_value_at(const std::string& head, const std::string& name) {
    std::string lower = head.substr(0, head.find("\r\n\r\n"));
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::size_t found = lower.find("\r\n" + name);
    return found == std::string::npos ? std::string::npos : found + 2 + name.size();
  }

  // The size of the first whole reply (head and Content-Length body) in `bytes`.
  static std::optional<std::size_t> whole_reply(const std::string& bytes) {
    const std::size_t head_end = bytes.find("\r\n\r\n");
    if (head_end == std::string::npos) return std::nullopt;
    const std::size_t at = header_value_at(bytes, "content-length:");
    const std::size_t length = at == std::string::npos ? 0 : std::stoul(bytes.substr(at));
    if (bytes.size() < head_end + 4 + length) return std::nullopt;
    return head_end + 4 + length;
  }

  const std::uint16_t upstream_;
  const Fault fault_;
  boost::asio::io_context io_;
  tcp::acceptor acceptor_;
  std::atomic<bool> spoiled_{false};
  std::thread thread_;
};

}  // namespace push_test
