#include "reply_frame.h"

namespace TeCore::Transport {

// TODO(zrp): once the wire reader is in the library, read the frame with it:
//   std::istringstream in(body);
//   try { return Zrp::ZRPBinaryParser::ParseZRPMsg(&in); }
//   catch (const Zrp::corrupt_stream_error&) { return {}; }
// (tecore/zrp/binary_parser.h, tecore/zrp/corrupt_stream.h). Until then no
// reply yields a message, which callers treat as no reply.
boost::shared_ptr<Zrp::ZRPMsg> read_reply_frame(const std::string& body) {
  static_cast<void>(body);
  return {};
}

}  // namespace TeCore::Transport
