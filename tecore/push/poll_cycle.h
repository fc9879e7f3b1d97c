#pragma once
// The steps of the push channel's poll cycle. Everything here runs on the
// poll thread, serialised by one strand, except request_stop().

#include <array>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <boost/system/error_code.hpp>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "push/poll_lookup.h"
#include "tecore/push/zrp_poll_client.h"
#include "tecore/util/clock.h"
#include "transport/step_watchdog.h"

class zrp_poll_client::cycle {
 public:
  explicit cycle(zrp_poll_client& owner);
  ~cycle();

  // The poll thread's body: the first poll, then the I/O service until the
  // cycle has nothing left outstanding.
  void run();
  // From any thread, after the stopping flag is set: cut a pause short and
  // have the poll thread cancel and close its socket.
  void request_stop();
  // Forgets an earlier request_stop() before a new run.
  void prepare_run();

 private:
  using error_code = boost::system::error_code;
  using tcp = boost::asio::ip::tcp;

  void send_poll();
  void connect();
  void on_resolved(const error_code& error, const std::vector<tcp::endpoint>& addresses);
  void on_connected(const error_code& error);
  void write_poll();
  void on_request_written(const error_code& error);
  void read_reply();
  void on_reply_bytes(const error_code& error, std::size_t size);
  void on_head_read(std::size_t head_size);
  void handle_poll_reply();
  void hand_over(const std::string& body);
  void next_poll();
  void poll_failed();
  void give_up();
  void arm_step();
  // Arms what is left of the connect limit that began with the lookup.
  void arm_connect();
  void on_step_timeout(unsigned generation);
  void close_socket();
  void abandon_lookup();
  void reset_reply_state();
  // Waits on the core clock; false when stopping cut it short.
  bool pause(std::chrono::milliseconds length);
  // A completion handler that runs on the strand and turns whatever the step
  // throws into a failed poll.
  template <class Step>
  auto guarded(Step step);

  zrp_poll_client& m_owner;
  boost::asio::strand<boost::asio::io_context::executor_type> m_strand;
  TeCore::Transport::poll_lookup m_lookup;
  // Keeps the service running while a lookup is out on its own thread.
  std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> m_lookup_work;
  tcp::socket m_socket;
  std::string m_request;
  std::string m_response;
  std::array<char, 16384> m_chunk;
  bool m_reading_header = true;
  std::size_t m_content_length = 0;
  TeCore::Util::Clock::time_point m_connect_deadline{};  // on the core clock
  TeCore::Util::Clock::time_point m_first_failure{};     // of the failures in a row
  TeCore::Util::WaitCancel m_pause_cancel;
  TeCore::Transport::step_watchdog m_watchdog;
};
