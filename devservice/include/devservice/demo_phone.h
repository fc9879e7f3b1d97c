#pragma once

// The phone of the program's demo account, so that a signed-in client looks
// alive: it reports battery and signal (both 0 to 100) as soon as a client
// signs in and then every minute, receives a message from
// a random contact every 30 to 90 seconds (now and then one it classes as
// spam), reports the synchronisation of messages and contacts after each
// sign-in, and sends what the client asked it to send: delivered after a
// second or two, now and then returned as failed. While its client is stopped
// (the control's "offline") it does none of this, so the phone stays offline
// until started again. Tests shorten the times.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "devservice/model/model.h"
#include "devservice/session_road.h"

namespace kilvo::dev {

struct DemoPhoneOptions {
  std::chrono::milliseconds status_period{std::chrono::seconds(60)};
  std::chrono::milliseconds message_gap_min{std::chrono::seconds(30)};
  std::chrono::milliseconds message_gap_max{std::chrono::seconds(90)};
  bool random_messages = true;  // false: messages come only when asked (the control)
  int spam_one_in = 6;          // 0: never
  // When set, the first message comes this long after the start and is spam.
  std::optional<std::chrono::milliseconds> first_spam_after;
  std::chrono::milliseconds send_delay_min{std::chrono::seconds(1)};
  std::chrono::milliseconds send_delay_max{std::chrono::seconds(2)};
  int send_fails_one_in = 10;  // 0: never; 1: always
  bool sync_after_sign_in = true;
  // The gap between the synchronisation reports after a sign-in.
  std::chrono::milliseconds sync_step{std::chrono::milliseconds(700)};
  // How often the phone looks for new sends and sign-ins.
  std::chrono::milliseconds tick{std::chrono::milliseconds(200)};
  std::uint32_t seed = 0;  // 0: a random seed
};

class DemoPhone {
 public:
  DemoPhone(SessionRoad& road, model::Model& model, std::u16string account, DemoPhoneOptions options = {});
  ~DemoPhone();  // stops the phone's thread
  DemoPhone(const DemoPhone&) = delete;
  DemoPhone& operator=(const DemoPhone&) = delete;

  // What a person or a desktop test asks of the phone while it runs (the
  // simulator's control); callable from any thread.
  // Sends seen from now on wait, undelivered, until release_sends().
  void hold_sends();
  // Delivers the sends held so far at once and stops holding; returns how many.
  std::size_t release_sends();
  // How many sends wait to be released.
  std::size_t held_sends();
  // The next `count` deliveries are returned as failed.
  void fail_next_sends(int count);
  // Reports this battery and signal now and in every later report.
  void set_status(int battery, int signal);

 private:
  using Clock = std::chrono::steady_clock;
  struct Due {
    Clock::time_point when;
    std::function<void()> act;
  };

  void run();
  // Waits until `deadline` or until the phone stops; false once stopped.
  bool sleep_until(Clock::time_point deadline);
  // Schedules what the account's state asks for: sends to acknowledge, the
  // synchronisation after a new session.
  void look_at_account(Clock::time_point now);
  void schedule_sync(Clock::time_point now, int messages, int contacts);
  void receive_random_message();
  void receive_spam();
  void report_status();
  // Acknowledges the send or returns it as failed: failed when a failure was
  // asked for, or when `random_failure` says so.
  void deliver(std::uint32_t msg_id, bool random_failure);
  std::chrono::milliseconds between(std::chrono::milliseconds low, std::chrono::milliseconds high);

  Phone& phone_;
  model::Model& model_;
  std::u16string account_;
  DemoPhoneOptions options_;
  std::mt19937 random_;
  std::vector<Due> due_;              // used on the phone's thread only
  std::int32_t last_message_id_ = 0;  // sends above it are new
  std::string last_session_;
  int battery_ = 80;  // drifts a little with each report
  std::mutex mutex_;  // guards what follows
  std::condition_variable stop_changed_;
  bool stopping_ = false;
  bool holding_sends_ = false;
  std::vector<std::pair<std::uint32_t, bool>> held_sends_;  // id, random failure
  int failures_asked_ = 0;
  std::optional<std::pair<int, int>> fixed_status_;  // battery, signal
  std::thread thread_;
};

}  // namespace kilvo::dev
