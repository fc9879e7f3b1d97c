#pragma once
// What the binary and the text reader share when they build a reply: the
// object with the header's Cmd and transaction number, and the class choice
// of an acknowledgement.

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "tecore/zrp/replies.h"

namespace TeCore::Zrp::detail {

template <class T>
boost::shared_ptr<T> make(int cmd, unsigned trans_id) {
  auto msg = boost::make_shared<T>();
  msg->cmd = cmd;
  msg->trans_id = trans_id;
  return msg;
}

// Cmd 50: only code 2 (a contact added from here was stored) is followed by
// two numbers, read with `read_number`; any other code ends the body.
template <class ReadNumber>
boost::shared_ptr<ZRPMsg> make_ack(int cmd, unsigned trans_id, int code, ReadNumber read_number) {
  if (code != 2) {
    auto msg = make<ZRPAck>(cmd, trans_id);
    msg->code = code;
    return msg;
  }
  auto msg = make<ZRPContactAddedAck>(cmd, trans_id);
  msg->code = code;
  msg->pending_key = read_number();
  msg->reserved = read_number();
  return msg;
}

}  // namespace TeCore::Zrp::detail
