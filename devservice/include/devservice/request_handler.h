#pragma once

// Answers that the simulator computes rather than takes from the script: the
// service's own behaviour (sign-in, bind, the long poll) on top of its model.

#include <boost/asio/awaitable.hpp>
#include <optional>

#include "devservice/recorded_request.h"
#include "devservice/reply.h"

namespace kilvo::dev {

class RequestHandler {
 public:
  virtual ~RequestHandler() = default;
  // The answer to a request that no scripted reply matched, on the serving
  // thread; nullopt leaves it to the default reply. It may suspend (a long
  // poll held until something is pushed); it is dropped when the simulator
  // stops or the client goes away.
  virtual boost::asio::awaitable<std::optional<Reply>> answer(const RecordedRequest& request) = 0;
};

}  // namespace kilvo::dev
