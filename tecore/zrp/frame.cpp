#include "tecore/zrp/frame.h"

#include <cassert>
#include <sstream>

#include "tecore/zrp/pack.h"
#include "tecore/zrp/session_source.h"

namespace TeCore::Zrp {

void write_frame(const ZRPMsg& msg, std::string& out) {
  assert(msg.cmd > 0 && msg.cmd <= 0xFFFF && "a request needs a command code");
  // The body goes first into its own buffer so that its length is known.
  std::ostringstream body;
  msg.write_body(body);
  const std::string body_bytes = body.str();

  std::ostringstream frame;
  pack::pack_uint16(frame, static_cast<std::uint16_t>(msg.cmd));
  frame << session_source().get_session_id();
  pack::pack_uint32(frame, msg.trans_id);
  pack::pack_uint32(frame, static_cast<std::uint32_t>(body_bytes.size()));
  out += frame.str();
  out += body_bytes;
}

}  // namespace TeCore::Zrp
