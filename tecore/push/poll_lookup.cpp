/*
 * Runs each lookup on a detached thread and uses a generation number to discard stale results. The
 * number is checked when the thread finishes and again on the strand, since an abandon or a newer
 * start can fall between the two.
 */
#include "push/poll_lookup.h"

#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <thread>

#include "tecore/transport/network_exception.h"
#include "transport/name_lookup.h"

namespace TeCore::Transport {

poll_lookup::poll_lookup(strand executor) { m_state->executor.emplace(std::move(executor)); }

poll_lookup::~poll_lookup() {
  // Waits out a thread that is posting; later ones find no executor and leave.
  std::lock_guard lock(m_state->mutex);
  m_state->executor.reset();
  m_state->done = nullptr;
}

void poll_lookup::abandon() {
  std::lock_guard lock(m_state->mutex);
  ++m_state->generation;
}

void poll_lookup::start(const std::string& host, const std::string& port,
                        std::chrono::steady_clock::time_point deadline, completion done) {
  unsigned generation = 0;
  {
    std::lock_guard lock(m_state->mutex);
    generation = ++m_state->generation;
    m_state->done = std::move(done);
  }
  std::thread([state = m_state, generation, host, port, deadline] {
    endpoints found;
    boost::system::error_code error;
    try {
      found = resolve_within(host, port, deadline);
    } catch (...) {
      // Whatever is thrown becomes an error code, because an exception leaving the thread would
      // end the process.
      error = boost::asio::error::host_not_found;
    }
    // Posted under the lock, so that the cycle cannot go between the look
    // at the executor and the post.
    std::lock_guard lock(state->mutex);
    if (!state->executor || state->generation != generation) return;
    boost::asio::post(*state->executor, [state, generation, error, found] {
      completion done;
      {
        std::lock_guard lock(state->mutex);
        if (!state->executor || state->generation != generation) return;
        // Copied so it can run unlocked: a completion that calls start or abandon would otherwise
        // deadlock on this mutex.
        done = state->done;
      }
      done(error, found);
    });
  }).detach();
}

}  // namespace TeCore::Transport
