#pragma once
// The SMS carried by a send request and by a received-SMS push.

#include <string>
#include <vector>

namespace TeCore::Zrp {

struct ZRPSmsData {
  int mode = 0;         // send mode (Message::type)
  std::u16string text;  // the SMS text
  // In a send request the sender's account name (kept, not sent); in a
  // received-SMS push the peer's number.
  std::u16string address;
  std::vector<std::u16string> recipients;  // numbers of a send request
  int ref = 0;                             // second number of a received push; not interpreted
  int notice = 0;                          // 2-byte notice of a received push (Message::notice_value)

  bool operator==(const ZRPSmsData&) const = default;
};

}  // namespace TeCore::Zrp
