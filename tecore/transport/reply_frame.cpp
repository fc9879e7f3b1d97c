#include "reply_frame.h"

#include <sstream>

#include "tecore/zrp/binary_parser.h"
#include "tecore/zrp/corrupt_stream.h"

namespace TeCore::Transport {

boost::shared_ptr<Zrp::ZRPMsg> read_reply_frame(const std::string& body) {
  // A seekable stream lets the reader check every claimed length against
  // what the body really holds.
  std::istringstream in(body);
  try {
    return Zrp::ZRPBinaryParser::ParseZRPMsg(&in);
  } catch (const Zrp::corrupt_stream_error&) {
    return {};
  }
}

}  // namespace TeCore::Transport
