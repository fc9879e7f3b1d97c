#include "tecore/push/zrp_poll_client.h"

#include <boost/thread/locks.hpp>

#include "push/poll_cycle.h"

using TeCore::Svc::session_manager;

zrp_poll_client::zrp_poll_client(boost::asio::io_context& io, session_manager& session,
                                 TeCore::Svc::SignalManager& signals, TeCore::Util::Clock* clock)
    : m_io(io),
      m_session(session),
      m_signals(signals),
      m_clock(clock ? *clock : TeCore::Util::following_core_clock()),
      m_cycle(std::make_unique<cycle>(*this)) {}

zrp_poll_client::~zrp_poll_client() {
  {
    boost::lock_guard<boost::mutex> lock(m_start_stop);
    stop_thread();
  }
  // Run what the cycle left queued (a late expiry, the close) while the
  // cycle still exists, so that nothing queued outlives it.
  m_io.restart();
  m_io.poll();
  m_cycle.reset();
  m_io.restart();
  m_io.poll();
}

void zrp_poll_client::set_timing(const poll_timing& timing) { m_timing = timing; }

void zrp_poll_client::set_message_sink(message_sink sink) { m_sink = std::move(sink); }

void zrp_poll_client::start_polling() {
  {
    boost::lock_guard<boost::mutex> lock(m_start_stop);
    // The I/O service is restarted only once no thread runs it any more.
    stop_thread();
    m_io.restart();
    m_cycle->prepare_run();
    m_stopping = false;
    m_thread = std::make_shared<boost::thread>([this] { m_cycle->run(); });
  }
  m_session.bind_changed(session_manager::BIND_ONLINE);
}

void zrp_poll_client::stop_polling() {
  {
    boost::lock_guard<boost::mutex> lock(m_start_stop);
    stop_thread();
  }
  m_session.bind_changed(session_manager::BIND_OFFLINE);
}

void zrp_poll_client::stop_thread() {
  m_stopping = true;
  if (!m_thread) return;
  m_cycle->request_stop();
  // Called on the poll thread itself (a listener of the signals it raises),
  // it cannot wait for itself; the cycle ends after this step.
  if (m_thread->get_id() == boost::this_thread::get_id()) return;
  m_thread->join();
  m_thread.reset();
  // The poll thread may have ended before the close was posted (after a
  // session-ended reply): no thread runs the service now, so run it here.
  m_io.restart();
  m_io.poll();
}
