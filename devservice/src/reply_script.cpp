/*
 * Stores replies by command and by path and hands them out to matching requests. Each key has a
 * queue of one-time replies in front of a kept one; a lookup tries the command, then the path, and
 * otherwise leaves the choice to its caller. One mutex guards all of it, so a change takes effect
 * at the next lookup.
 */
#include "reply_script.h"

namespace kilvo::dev {

ReplyScript::ReplyScript() : default_(Reply::status_only(404)) {}

// Replaces only the kept reply; one-time replies already queued for `cmd` still go out first.
void ReplyScript::set_command(std::uint16_t cmd, Reply reply) {
  std::lock_guard lock(mutex_);
  commands_[cmd].kept = std::move(reply);
}

void ReplyScript::push_command(std::uint16_t cmd, Reply reply) {
  std::lock_guard lock(mutex_);
  commands_[cmd].once.push_back(std::move(reply));
}

void ReplyScript::set_path(std::string path, Reply reply) {
  std::lock_guard lock(mutex_);
  paths_[std::move(path)].kept = std::move(reply);
}

void ReplyScript::push_path(std::string path, Reply reply) {
  std::lock_guard lock(mutex_);
  paths_[std::move(path)].once.push_back(std::move(reply));
}

void ReplyScript::set_default(Reply reply) {
  std::lock_guard lock(mutex_);
  default_ = std::move(reply);
}

// The handler and the delays stay as they are.
void ReplyScript::clear() {
  std::lock_guard lock(mutex_);
  commands_.clear();
  paths_.clear();
  default_ = Reply::status_only(404);
}

std::optional<Reply> ReplyScript::take_scripted(const RecordedRequest& request) {
  std::lock_guard lock(mutex_);
  if (request.command) {
    const auto found = commands_.find(*request.command);
    if (found != commands_.end()) {
      // An entry with an empty queue and no kept reply yields nothing, and the search goes on with
      // the path.
      if (auto reply = take_from(found->second)) return reply;
    }
  }
  const auto found = paths_.find(request.path);
  if (found != paths_.end()) {
    if (auto reply = take_from(found->second)) return reply;
  }
  return std::nullopt;
}

Reply ReplyScript::default_reply() const {
  std::lock_guard lock(mutex_);
  return default_;
}

void ReplyScript::set_handler(std::shared_ptr<RequestHandler> handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

// Returns a shared owner, so a handler in use outlives its replacement by set_handler().
std::shared_ptr<RequestHandler> ReplyScript::handler() {
  std::lock_guard lock(mutex_);
  return handler_;
}

// The caller must hold mutex_. With A and B pushed and K kept, successive calls give A, B, K, K.
std::optional<Reply> ReplyScript::take_from(Entry& entry) {
  if (!entry.once.empty()) {
    Reply reply = std::move(entry.once.front());
    entry.once.pop_front();
    return reply;
  }
  return entry.kept;
}

void ReplyScript::set_delay(Listener listener, std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  delays_[listener] = delay;
}

std::chrono::milliseconds ReplyScript::delay(Listener listener) const {
  std::lock_guard lock(mutex_);
  const auto found = delays_.find(listener);
  return found == delays_.end() ? std::chrono::milliseconds(0) : found->second;
}

}  // namespace kilvo::dev
