#pragma once
// Reading the ZRP frame of a reply body, kept apart so that the transport
// does not depend on the wire reader's internals.

#include <boost/shared_ptr.hpp>
#include <string>

namespace TeCore::Zrp {
class ZRPMsg;
}

namespace TeCore::Transport {

// The message in `body`, or empty when it holds no readable frame.
boost::shared_ptr<Zrp::ZRPMsg> read_reply_frame(const std::string& body);

}  // namespace TeCore::Transport
