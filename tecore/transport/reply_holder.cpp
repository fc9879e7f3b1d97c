/*
 * Parses a reply's body on first demand and keeps the result.
 */
#include "tecore/transport/reply_holder.h"

#include "reply_frame.h"

namespace TeCore {

reply_holder::reply_holder() = default;
reply_holder::~reply_holder() = default;

boost::shared_ptr<Zrp::ZRPMsg> reply_holder::message() {
  if (m_parsed) return m_message;
  // Set before the parse, so an empty or unreadable body is not tried again on later calls.
  m_parsed = true;
  if (!body.empty()) m_message = Transport::read_reply_frame(body);
  return m_message;
}

}  // namespace TeCore
