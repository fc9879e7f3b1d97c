#pragma once
// The push channel: one long-poll request outstanding at the service while the
// session is bound. Each reply is one ZRP frame; its transaction number is
// acknowledged by the next poll, the message goes to the message sink, and
// the client polls again on the same connection.
//
// The poll runs as a chain of asynchronous steps on the given I/O service,
// driven by the client's own poll thread: resolve, connect, write, read the
// head, read the body, handle, pause, next poll. Each step has a time limit
// and every pause is a wait on the core clock. After ten failed polls in a
// row, or failed polls in a row for 30 seconds (a dead path fails slowly: each
// connect waits out its limit), the channel gives up with CONNECTION_LOST and
// goes offline.

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

#include "tecore/session/session_manager.h"
#include "tecore/session/signal_manager.h"
#include "tecore/util/clock.h"
#include "tecore/zrp/msg.h"

// The limits and pauses of the channel.
struct poll_timing {
  // Each write, and the wait for a reply. The lookup and the connect are held
  // to the shorter connect limit of the service settings.
  std::chrono::milliseconds step_limit{310000};
  // Silence allowed inside a reply once its first bytes came: the service
  // holds a poll, never a reply it has begun.
  std::chrono::milliseconds stall_limit{30000};
  std::chrono::milliseconds pause{1000};         // before every new poll
  std::chrono::milliseconds failure_wait{1000};  // after a failure, before the pause
  unsigned max_failures = 10;                    // failures in a row that end the channel
  // Failures in a row that have lasted this long end the channel however few
  // they are, so that a dead path is reported within two minutes.
  std::chrono::milliseconds give_up_after{30000};
  std::size_t max_body = 1 << 20;  // a longer pushed body fails the poll unread
};

class zrp_poll_client {
 public:
  // Receives each pushed message on the poll thread; it must hand it on
  // quickly. Whatever it throws drops that message.
  using message_sink = std::function<void(boost::shared_ptr<TeCore::Zrp::ZRPMsg>)>;

  // Waits run on `clock`, or on the core clock when none is given.
  zrp_poll_client(boost::asio::io_context& io, TeCore::Svc::session_manager& session,
                  TeCore::Svc::SignalManager& signals, TeCore::Util::Clock* clock = nullptr);
  virtual ~zrp_poll_client();
  zrp_poll_client(const zrp_poll_client&) = delete;
  zrp_poll_client& operator=(const zrp_poll_client&) = delete;

  // Both before the first start.
  void set_timing(const poll_timing& timing);
  void set_message_sink(message_sink sink);

  // Stops a poll thread that still runs, then starts a new one and reports
  // the push channel online. The last length and a kept connection survive.
  void start_polling();
  // Stops polling from any thread: the poll thread's socket is cancelled and
  // closed on that thread, a pause is cut short, and the call returns once
  // the poll thread has ended. Reports the push channel offline.
  void stop_polling();

  // Body length of the last reply handled (sent with the next poll).
  unsigned last_length() const { return m_last_length.load(); }
  // Failed polls in a row.
  unsigned failures() const { return m_failures.load(); }

 private:
  class cycle;

  void stop_thread();

  boost::asio::io_context& m_io;
  TeCore::Svc::session_manager& m_session;
  TeCore::Svc::SignalManager& m_signals;
  TeCore::Util::Clock& m_clock;
  poll_timing m_timing;
  message_sink m_sink;

  std::atomic<bool> m_stopping{false};
  std::atomic<unsigned> m_last_length{0};
  std::atomic<unsigned> m_failures{0};
  boost::mutex m_start_stop;       // start_polling and stop_polling, one at a time
  std::unique_ptr<cycle> m_cycle;  // the steps and the socket, used on the poll thread
  std::shared_ptr<boost::thread> m_thread;
};
