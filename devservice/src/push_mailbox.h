#pragma once

// The pushes waiting for one account's long poll. A frame stays until a later
// poll acknowledges its transaction number, so a reply lost on the way (a cut
// connection, a restarted service) is sent again and nothing is lost.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace kilvo::dev {

class PushMailbox {
 public:
  // Queues a frame of `cmd` with the next transaction number; wakes the waiters.
  void push(std::uint16_t cmd, const std::string& body);
  // Forgets the oldest frame when `ack` is its transaction number.
  void acknowledge(std::uint32_t ack);
  // The oldest frame not yet acknowledged.
  std::optional<std::string> front() const;
  // Forgets the oldest frame unacknowledged (one that ends the session,
  // after which no poll will acknowledge it).
  void drop_front();
  std::size_t size() const;

  // `wake` is called (from the pushing thread) at the next push; the waiter
  // is removed again by forget(id).
  std::uint64_t wait(std::function<void()> wake);
  void forget(std::uint64_t id);

 private:
  struct Entry {
    std::uint32_t trans_id;
    std::string frame;
  };

  mutable std::mutex mutex_;
  std::deque<Entry> frames_;
  std::uint32_t next_trans_ = 1;
  std::map<std::uint64_t, std::function<void()>> waiters_;
  std::uint64_t next_waiter_ = 1;
};

}  // namespace kilvo::dev
