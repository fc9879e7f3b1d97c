#pragma once
// The poll cycle's name lookup, which the cycle can walk away from.
//
// Asio's asynchronous resolve delivers even a cancelled lookup only when the
// system's lookup returns, and its I/O service keeps running until then, so
// a hanging lookup would hold stop_polling. Here the lookup runs on a thread
// of its own (resolve_within, name_lookup.h) and hands its result to the
// cycle's strand, unless the cycle abandoned it meanwhile or is gone.

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <boost/system/error_code.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace TeCore::Transport {

class poll_lookup {
 public:
  using strand = boost::asio::strand<boost::asio::io_context::executor_type>;
  using endpoints = std::vector<boost::asio::ip::tcp::endpoint>;
  using completion = std::function<void(const boost::system::error_code&, const endpoints&)>;

  explicit poll_lookup(strand executor);
  // No completion runs after this.
  ~poll_lookup();
  poll_lookup(const poll_lookup&) = delete;
  poll_lookup& operator=(const poll_lookup&) = delete;

  // Looks up host and port by `deadline` (real time); `done` runs on the
  // strand unless the lookup was abandoned or a newer one started.
  void start(const std::string& host, const std::string& port, std::chrono::steady_clock::time_point deadline,
             completion done);
  // Forgets the lookup in flight.
  void abandon();

 private:
  // Shared with the lookup threads, which may outlive the cycle and its I/O
  // service: they reach the strand and the completion only through here, and
  // both are dropped when the cycle goes.
  struct state {
    std::mutex mutex;
    unsigned generation = 0;
    std::optional<strand> executor;
    completion done;
  };

  std::shared_ptr<state> m_state = std::make_shared<state>();
};

}  // namespace TeCore::Transport
