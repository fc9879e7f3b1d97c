/*
 * Makes one asynchronous operation look like a blocking call by running its context on the calling
 * thread until the completion sets done or the deadline passes.
 */
#include "timed_io.h"

#include "tecore/transport/network_exception.h"

namespace TeCore::Transport {

std::size_t timed_io::run(const std::function<void(completion)>& start, const std::function<void()>& cancel,
                          clock::time_point deadline, boost::system::error_code& error) {
  bool done = false;
  std::size_t bytes = 0;
  // A context that ran out of work stays stopped and would run no handlers without this.
  m_context.restart();
  // The completion writes to this call's locals by reference, so it must not run after run() has
  // returned or thrown.
  start([&](const boost::system::error_code& result, std::size_t count) {
    done = true;
    error = result;
    bytes = count;
  });
  while (!done && clock::now() < deadline) {
    if (m_context.run_one_until(deadline) == 0 && m_context.stopped()) break;
  }
  if (done) return bytes;
  // Let the aborted operation finish before its buffers go away.
  cancel();
  m_context.restart();
  m_context.run();
  throw network_exception(NET_ERROR_OTHER);
}

}  // namespace TeCore::Transport
