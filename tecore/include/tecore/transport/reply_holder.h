#pragma once
// The decoded reply of one exchange, and the ZRP message read from it.

#include <boost/shared_ptr.hpp>
#include <string>

namespace TeCore::Zrp {
class ZRPMsg;
}

namespace TeCore {

class reply_holder {
 public:
  reply_holder();
  ~reply_holder();
  reply_holder(const reply_holder&) = delete;
  reply_holder& operator=(const reply_holder&) = delete;

  // The reply body with chunked transfer coding and gzip or deflate content
  // coding undone. Query pages read it as text; ZRP callers use message().
  std::string body;

  // The ZRP message in the body, read on the first call and kept; empty when
  // the body holds no readable frame (an empty body included), which callers
  // treat like a request that got no reply.
  boost::shared_ptr<Zrp::ZRPMsg> message();

 private:
  boost::shared_ptr<Zrp::ZRPMsg> m_message;
  bool m_parsed = false;
};

}  // namespace TeCore
