#include "push_mailbox.h"

#include "zrp_frames.h"

namespace kilvo::dev {

void PushMailbox::push(std::uint16_t cmd, const std::string& body) {
  std::lock_guard lock(mutex_);
  const std::uint32_t trans = next_trans_++;
  frames_.push_back({trans, zrp_reply_frame(cmd, trans, body)});
  // Waking only posts to the serving thread, so it may run under the lock;
  // that keeps a waiter from being woken after it was forgotten.
  for (const auto& [id, wake] : waiters_) wake();
}

void PushMailbox::acknowledge(std::uint32_t ack) {
  std::lock_guard lock(mutex_);
  if (!frames_.empty() && frames_.front().trans_id == ack) frames_.pop_front();
}

std::optional<std::string> PushMailbox::front() const {
  std::lock_guard lock(mutex_);
  if (frames_.empty()) return std::nullopt;
  return frames_.front().frame;
}

void PushMailbox::drop_front() {
  std::lock_guard lock(mutex_);
  if (!frames_.empty()) frames_.pop_front();
}

std::size_t PushMailbox::size() const {
  std::lock_guard lock(mutex_);
  return frames_.size();
}

std::uint64_t PushMailbox::wait(std::function<void()> wake) {
  std::lock_guard lock(mutex_);
  const std::uint64_t id = next_waiter_++;
  waiters_.emplace(id, std::move(wake));
  return id;
}

void PushMailbox::forget(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  waiters_.erase(id);
}

}  // namespace kilvo::dev
