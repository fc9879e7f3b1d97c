#include "push/poll_cycle.h"

#include <algorithm>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <sstream>

#include "push/poll_exchange.h"
#include "tecore/transport/service_settings.h"
#include "tecore/transport/transport_hooks.h"
#include "tecore/zrp/binary_parser.h"
#include "tecore/zrp/commands.h"
#include "tecore/zrp/frame.h"
#include "tecore/zrp/session_requests.h"
#include "transport/keep_alive.h"

namespace asio = boost::asio;
using TeCore::Svc::session_manager;
using TeCore::Transport::poll_reply_framing;

namespace {

// A reply head longer than this is not a poll reply.
constexpr std::size_t kMaxHeadBytes = 64 * 1024;

}  // namespace

template <class Step>
auto zrp_poll_client::cycle::guarded(Step step) {
  return asio::bind_executor(m_strand, [this, step](auto&&... args) -> decltype(step(args...), void()) {
    try {
      step(args...);
    } catch (...) {
      // A handler that throws (an unreadable frame, an allocation failure,
      // a listener that failed) is a failed poll, never the end of the process.
      try {
        poll_failed();
      } catch (...) {
        m_owner.m_stopping = true;
        close_socket();
      }
    }
  });
}

zrp_poll_client::cycle::cycle(zrp_poll_client& owner)
    : m_owner(owner),
      m_strand(asio::make_strand(owner.m_io)),
      m_lookup(m_strand),
      m_socket(owner.m_io),
      m_watchdog(owner.m_clock, [this](unsigned generation) {
        asio::post(m_strand, guarded([this, generation] { on_step_timeout(generation); }));
      }) {}

zrp_poll_client::cycle::~cycle() = default;

void zrp_poll_client::cycle::prepare_run() { m_pause_cancel.reset(); }

void zrp_poll_client::cycle::run() {
  asio::post(m_strand, guarded([this] { send_poll(); }));
  // The steps catch what they throw; this is for anything else that shares
  // the service, so that it cannot end the process from the poll thread.
  for (;;) {
    try {
      m_owner.m_io.run();
      return;
    } catch (...) {
    }
  }
}

void zrp_poll_client::cycle::request_stop() {
  m_pause_cancel.wake();
  // The socket belongs to the poll thread: cancel and close it there.
  asio::post(m_strand, [this] {
    m_watchdog.disarm();
    abandon_lookup();
    close_socket();
  });
}

void zrp_poll_client::cycle::send_poll() {
  if (m_owner.m_stopping) return;
  reset_reply_state();
  if (!m_socket.is_open()) {
    connect();
    return;
  }
  write_poll();
}

// The lookup and the connect share the connect limit of the service
// settings, as a request's do: a path that swallows the connection request
// fails the poll in seconds rather than after the system's retries (minutes).
void zrp_poll_client::cycle::connect() {
  const TeCore::service_settings settings = TeCore::current_service_settings();
  const TeCore::proxy_record proxy = TeCore::current_proxy();
  const std::string& host = proxy.enabled ? proxy.host : settings.host;
  const std::string& port = proxy.enabled ? proxy.port : settings.zrp_port;
  m_connect_deadline = m_owner.m_clock.now() + settings.connect_timeout;
  arm_connect();
  m_lookup_work.emplace(m_owner.m_io.get_executor());
  // The lookup's own limit is the same, in real time; the watchdog may end
  // the step earlier on the core clock.
  m_lookup.start(host, port, std::chrono::steady_clock::now() + settings.connect_timeout,
                 guarded([this](const error_code& error, const std::vector<tcp::endpoint>& found) {
                   on_resolved(error, found);
                 }));
}

void zrp_poll_client::cycle::on_resolved(const error_code& error,
                                         const std::vector<tcp::endpoint>& addresses) {
  m_lookup_work.reset();
  m_watchdog.disarm();
  if (error || addresses.empty()) return poll_failed();
  arm_connect();
  asio::async_connect(m_socket, addresses,
                      guarded([this](const error_code& e, const tcp::endpoint&) { on_connected(e); }));
}

void zrp_poll_client::cycle::on_connected(const error_code& error) {
  m_watchdog.disarm();
  if (error) return poll_failed();
  m_owner.m_session.net_status_changed(session_manager::NETWORK_ONLINE);
  write_poll();
}

void zrp_poll_client::cycle::write_poll() {
  TeCore::Transport::enable_keep_alive(m_socket);
  std::string frame;
  TeCore::Zrp::write_frame(TeCore::Zrp::ZRPPollReq(m_owner.m_last_length.load()), frame);
  const TeCore::service_settings settings = TeCore::current_service_settings();
  m_request.clear();
  m_request = TeCore::Transport::poll_request_head(settings.host, settings.zrp_port, frame.size(),
                                                   TeCore::current_proxy());
  m_request += frame;
  arm_step();
  asio::async_write(m_socket, asio::buffer(m_request),
                    guarded([this](const error_code& e, std::size_t) { on_request_written(e); }));
}

void zrp_poll_client::cycle::on_request_written(const error_code& error) {
  m_watchdog.disarm();
  if (error) return poll_failed();
  read_reply();
}

// The reply is read as it arrives. Until its first bytes the service may hold
// the poll for minutes (the step limit); from then on the rest must keep
// coming (the stall limit), so that a reply cut short on a connection left
// open is noticed in seconds.
void zrp_poll_client::cycle::read_reply() {
  const bool begun = !m_reading_header || !m_response.empty();
  m_watchdog.arm(begun ? m_owner.m_timing.stall_limit : m_owner.m_timing.step_limit);
  m_socket.async_read_some(asio::buffer(m_chunk), guarded([this](const error_code& e, std::size_t size) {
                             on_reply_bytes(e, size);
                           }));
}

void zrp_poll_client::cycle::on_reply_bytes(const error_code& error, std::size_t size) {
  m_watchdog.disarm();
  if (error) return poll_failed();
  m_response.append(m_chunk.data(), size);
  if (!m_reading_header) {
    if (m_response.size() >= m_content_length) return handle_poll_reply();
    return read_reply();
  }
  // Bytes that cannot begin "HTTP/1.x" are no reply, however long one waits.
  if (!TeCore::Transport::could_begin_status_line(m_response)) return poll_failed();
  const std::size_t end = m_response.find("\r\n\r\n");
  if (end != std::string::npos) return on_head_read(end + 4);
  if (m_response.size() > kMaxHeadBytes) return poll_failed();
  read_reply();
}

void zrp_poll_client::cycle::on_head_read(std::size_t head_size) {
  const std::size_t limit = m_owner.m_timing.max_body;
  const poll_reply_framing framing =
      TeCore::Transport::read_poll_reply_head(std::string_view(m_response).substr(0, head_size), limit);
  m_response.erase(0, head_size);
  m_reading_header = false;
  // Only a reply with a length can end on a kept connection; the service
  // never chunks a poll reply, and a body beyond the bound is not read.
  if (framing.framing != poll_reply_framing::kind::length || framing.length > limit) return poll_failed();
  m_content_length = framing.length;
  if (m_response.size() >= m_content_length) return handle_poll_reply();
  read_reply();
}

void zrp_poll_client::cycle::handle_poll_reply() {
  // Bytes beyond the announced length are not part of this reply: dropped.
  const std::string body = m_response.substr(0, m_content_length);
  reset_reply_state();
  if (body.empty()) {
    // An empty reply is a poll that had nothing to say: it counts as a
    // success and the channel polls again.
    m_owner.m_failures = 0;
    return next_poll();
  }
  hand_over(body);
  next_poll();
}

void zrp_poll_client::cycle::hand_over(const std::string& body) {
  std::istringstream in(body);
  const boost::shared_ptr<TeCore::Zrp::ZRPMsg> message = TeCore::Zrp::ZRPBinaryParser::ParseZRPMsg(&in);
  m_owner.m_failures = 0;
  if (message->cmd == TeCore::Zrp::Cmd::SESSION_ABORTED || message->cmd == TeCore::Zrp::Cmd::SESSION_CLOSED) {
    m_owner.m_stopping = true;
  } else {
    m_owner.m_session.set_ack_trans_id(message->trans_id);
    m_owner.m_last_length = static_cast<unsigned>(body.size());
  }
  if (!m_owner.m_sink) return;
  try {
    m_owner.m_sink(message);
  } catch (...) {
    // The message is dropped; the channel goes on.
  }
}

void zrp_poll_client::cycle::next_poll() {
  reset_reply_state();
  m_request.clear();
  if (!pause(m_owner.m_timing.pause)) return;
  send_poll();
}

void zrp_poll_client::cycle::poll_failed() {
  m_watchdog.disarm();
  reset_reply_state();
  if (m_owner.m_stopping) return;
  if (m_owner.m_failures == 0) m_first_failure = m_owner.m_clock.now();
  close_socket();
  if (!pause(m_owner.m_timing.failure_wait)) return;
  const unsigned failures = ++m_owner.m_failures;
  if (failures >= m_owner.m_timing.max_failures ||
      m_owner.m_clock.now() - m_first_failure >= m_owner.m_timing.give_up_after)
    return give_up();
  next_poll();
}

void zrp_poll_client::cycle::give_up() {
  m_owner.m_failures = 0;
  m_owner.m_stopping = true;
  // The channel is gone: say so before the reconnect logic hears of it.
  m_owner.m_session.bind_changed(session_manager::BIND_OFFLINE);
  m_owner.m_signals.signal_session_changed(TeCore::Svc::CONNECTION_LOST, 0);
}

void zrp_poll_client::cycle::arm_step() { m_watchdog.arm(m_owner.m_timing.step_limit); }

void zrp_poll_client::cycle::arm_connect() {
  const TeCore::Util::Clock::duration left = m_connect_deadline - m_owner.m_clock.now();
  m_watchdog.arm(std::max(left, TeCore::Util::Clock::duration::zero()));
}

void zrp_poll_client::cycle::on_step_timeout(unsigned generation) {
  // A step that ended meanwhile has started a new generation: this expiry
  // belongs to it no longer.
  if (generation != m_watchdog.generation()) return;
  if (m_lookup_work) {
    // A lookup has no operation to abort: leave it and fail the poll here.
    abandon_lookup();
    return poll_failed();
  }
  error_code ignored;
  if (m_socket.is_open()) m_socket.cancel(ignored);
  // The aborted operation completes with an error and reaches poll_failed.
}

void zrp_poll_client::cycle::abandon_lookup() {
  m_lookup.abandon();
  m_lookup_work.reset();
}

void zrp_poll_client::cycle::close_socket() {
  error_code ignored;
  if (!m_socket.is_open()) return;
  m_socket.cancel(ignored);
  m_socket.close(ignored);
}

void zrp_poll_client::cycle::reset_reply_state() {
  // After a failure in the middle of a reply, the next reply must again be
  // read from its head.
  m_reading_header = true;
  m_content_length = 0;
  m_response.clear();
}

bool zrp_poll_client::cycle::pause(std::chrono::milliseconds length) {
  if (m_owner.m_stopping) return false;
  m_owner.m_clock.wait_for(length, m_pause_cancel);
  return !m_owner.m_stopping;
}
