#include "reply_frame.h"

namespace TeCore::Transport {

// TODO(zrp): read the frame with TeCore::Zrp::ZRPBinaryParser::ParseZRPMsg
// over an input stream on `body`, and return empty when it throws. Until the
// wire reader joins the library, no reply yields a message.
boost::shared_ptr<Zrp::ZRPMsg> read_reply_frame(const std::string& body) {
  static_cast<void>(body);
  return {};
}

}  // namespace TeCore::Transport
