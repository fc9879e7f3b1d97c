#pragma once

// The scripted replies of a simulator, shared by the test thread that writes them
// and the serving thread that takes them.

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "devservice/recorded_request.h"
#include "devservice/reply.h"
#include "devservice/request_handler.h"

namespace kilvo::dev {

class ReplyScript {
 public:
  ReplyScript();

  void set_command(std::uint16_t cmd, Reply reply);
  void push_command(std::uint16_t cmd, Reply reply);
  void set_path(std::string path, Reply reply);
  void push_path(std::string path, Reply reply);
  void set_default(Reply reply);
  void clear();

  // The reply scripted for a request's command or path; takes a pushed
  // one-time reply out of its queue. Nothing when neither is scripted.
  std::optional<Reply> take_scripted(const RecordedRequest& request);
  Reply default_reply() const;
  // What answers requests that neither the script nor a model route matched,
  // before the default; it may suspend (a held long poll).
  void set_handler(std::shared_ptr<RequestHandler> handler);
  std::shared_ptr<RequestHandler> handler();
  // Every reply on `listener` goes out `delay` late (zero: at once), as
  // over a slow forwarder.
  void set_delay(Listener listener, std::chrono::milliseconds delay);
  std::chrono::milliseconds delay(Listener listener) const;

 private:
  // The replies of one route: one-time ones first, then the kept one.
  struct Entry {
    std::deque<Reply> once;
    std::optional<Reply> kept;
  };

  static std::optional<Reply> take_from(Entry& entry);

  mutable std::mutex mutex_;
  std::map<std::uint16_t, Entry> commands_;
  std::map<std::string, Entry> paths_;
  Reply default_;
  std::shared_ptr<RequestHandler> handler_;
  std::map<Listener, std::chrono::milliseconds> delays_;
};

}  // namespace kilvo::dev
