/*
 * Builds replies with their content types and status phrases, and implements a gate that threads
 * can wait on. The gate's open flag and arrival count share one mutex and one condition. A change
 * of either wakes every waiter, so each has to check again for what it needs.
 */
#include "devservice/reply.h"

namespace kilvo::dev {

void ReplyGate::open() {
  std::lock_guard lock(mutex_);
  open_ = true;
  changed_.notify_all();
}

bool ReplyGate::is_open() const {
  std::lock_guard lock(mutex_);
  return open_;
}

// Opening the gate wakes this wait too, but only the count or the timeout ends it. False means
// that fewer than `count` had arrived when the time ran out.
bool ReplyGate::wait_for_arrivals(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return arrivals_ >= count; });
}

std::size_t ReplyGate::arrivals() const {
  std::lock_guard lock(mutex_);
  return arrivals_;
}

void ReplyGate::arrive() {
  std::lock_guard lock(mutex_);
  ++arrivals_;
  changed_.notify_all();
}

Reply Reply::octets(std::string bytes) {
  Reply reply;
  reply.headers.emplace_back("Content-Type", "application/octet-stream");
  reply.body = std::move(bytes);
  return reply;
}

// No byte order mark is added, and a surrogate pair goes out as its two units in order.
Reply Reply::utf16(std::u16string_view text) {
  Reply reply;
  reply.headers.emplace_back("Content-Type", "text/plain; charset=UTF-16LE");
  // Written unit by unit so that the byte order does not depend on the host.
  reply.body.reserve(text.size() * 2);
  for (const char16_t unit : text) {
    // Low byte first: the unit 0x20AC becomes the bytes AC 20.
    reply.body.push_back(static_cast<char>(unit & 0xFF));
    reply.body.push_back(static_cast<char>(unit >> 8));
  }
  return reply;
}

Reply Reply::status_only(int status) {
  Reply reply;
  reply.status = status;
  return reply;
}

std::string_view reason_phrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 304:
      return "Not Modified";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 407:
      return "Proxy Authentication Required";
    case 500:
      return "Internal Server Error";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
  }
  // A status not listed above, such as 418, gets this general phrase.
  return "Status";
}

}  // namespace kilvo::dev
