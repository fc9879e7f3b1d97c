#pragma once
// Replies and pushes read by ZRPBinaryParser, apart from the exported records
// of reply_records.h. Cmd and transaction number come from the frame header.

#include <string>
#include <vector>

#include "tecore/zrp/contact_types.h"
#include "tecore/zrp/msg.h"
#include "tecore/zrp/sms_data.h"

namespace TeCore::Zrp {

// Cmd 50 with a code other than 2, and the base of the contact pushes.
class ZRPAck : public ZRPMsg {
 public:
  int code = 0;
};

// Cmd 50 with code 2: a contact added from this client was stored.
class ZRPContactAddedAck : public ZRPAck {
 public:
  unsigned pending_key = 0;  // key of the waiting contact in the pending table
  unsigned reserved = 0;     // second number; not interpreted
};

// Cmd 19 (added) and 20 (updated); the code stays 0.
class ZRPContactMsg : public ZRPAck {
 public:
  ZRPContact contact;
};

// Cmd 21; the code stays 0.
class ZRPContactDelMsg : public ZRPAck {
 public:
  std::vector<unsigned> ids;  // wire order, without the end marker
};

// Cmd 3 (incoming).
class ZRPPhoneStatus : public ZRPMsg {
 public:
  int battery = 0;        // 0..100; above 100 while charging
  int signal = 0;         // signal level
  unsigned reserved = 0;  // first number of the body; not interpreted
};

// Cmd 6: an SMS arrived at the phone.
class ZRPMsgRecvNotify : public ZRPMsg {
 public:
  unsigned msg_id = 0;
  ZRPSmsData sms;  // ref, notice, text and the peer number in address
};

// Cmd 14.
class ZRPMobileActivation : public ZRPMsg {
 public:
  std::u16string text;
};

// Cmd 32.
class ZRPLoadMsgPrompt : public ZRPMsg {
 public:
  unsigned count = 0;
};

// Cmd 36: sends that the phone returned as failed.
class ZRPReturnPkts : public ZRPMsg {
 public:
  std::vector<unsigned> ids;  // wire order
};

// Cmd 51 and 4099: the phone's bind state.
class ZRPStatusNotify : public ZRPMsg {
 public:
  int status = 0;
};

// Cmd 4096, and the base of the replies that carry a result code.
class ZRPResponse : public ZRPMsg {
 public:
  int code = 0;
};

// Cmd 4097.
class ZRPLoginResponse : public ZRPResponse {
 public:
  std::string session_id;  // each code unit cut to its low byte
};

// Cmd 4100 and 4101.
class ZRPSyncResponse : public ZRPResponse {
 public:
  unsigned id = 0;
};

// An update offer (payload of the session signal that announces it).
struct ZRPUpradeInfo {
  std::string host;  // each code unit cut to its low byte
  unsigned port = 0;
  std::string path;  // each code unit cut to its low byte
  std::string md5;   // the 16 digest bytes as they came

  bool operator==(const ZRPUpradeInfo&) const = default;
};

// Cmd 4102. Only code 11 carries an update offer.
class ZRPBindResponse : public ZRPResponse {
 public:
  static constexpr int kUpgradeOffered = 11;
  ZRPUpradeInfo upgrade;
};

}  // namespace TeCore::Zrp
