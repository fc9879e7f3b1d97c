#pragma once
// Runs the asynchronous operations of one exchange on the calling thread,
// each no longer than a deadline.
//
// A request is synchronous for its caller, yet every step must be bounded
// (a service that accepts and never answers must not hold a worker forever).
// So each exchange owns an I/O context that only the calling thread runs:
// the step is started asynchronously and the context runs until the step
// completes or its deadline passes. The shared I/O service is not used for
// this because other threads run it, and its handlers are not ours to run.

#include <boost/asio/io_context.hpp>
#include <boost/system/error_code.hpp>
#include <chrono>
#include <cstddef>
#include <functional>

namespace TeCore::Transport {

class timed_io {
 public:
  using clock = std::chrono::steady_clock;
  using completion = std::function<void(const boost::system::error_code&, std::size_t)>;

  boost::asio::io_context& context() { return m_context; }

  // Starts one operation through `start`, which must arrange for the given
  // completion to be called once, and waits for it. Returns the byte count
  // and sets `error`. When `deadline` passes first, `cancel` aborts the
  // operation (closing the socket) and network_exception(NET_ERROR_OTHER)
  // is thrown.
  std::size_t run(const std::function<void(completion)>& start, const std::function<void()>& cancel,
                  clock::time_point deadline, boost::system::error_code& error);

 private:
  boost::asio::io_context m_context{1};
};

}  // namespace TeCore::Transport
