#pragma once
// SMS and mailbox requests.

#include <ostream>
#include <string>
#include <vector>

#include "tecore/zrp/msg.h"
#include "tecore/zrp/sms_data.h"

namespace TeCore::Zrp {

// Cmd 2. The sender account is kept in sms.address but not written.
class ZRPMsgSendReq : public ZRPMsg {
 public:
  ZRPMsgSendReq(std::u16string text, int mode, std::u16string sender, unsigned reserved,
                std::vector<std::u16string> recipients);
  void write_body(std::ostream& out) const override;

  unsigned reserved;
  ZRPSmsData sms;

 protected:
  ZRPMsgSendReq(int cmd, std::u16string text, int mode, std::u16string sender, unsigned reserved,
                std::vector<std::u16string> recipients);
};

// Cmd 255: built like a send request but sent with an empty body.
class ZRPMsgGroupSendReq : public ZRPMsgSendReq {
 public:
  ZRPMsgGroupSendReq(std::u16string text, int mode, std::u16string sender, unsigned reserved,
                     std::vector<std::u16string> recipients);
  void write_body(std::ostream& out) const override;
};

// Cmd 22. Exported: the GUI keeps copies.
class ZRPMessageMarkThreadRead : public ZRPMsg {
 public:
  explicit ZRPMessageMarkThreadRead(unsigned thread_id);
  ZRPMessageMarkThreadRead(const ZRPMessageMarkThreadRead&) = default;
  ZRPMessageMarkThreadRead& operator=(const ZRPMessageMarkThreadRead&) = default;
  ~ZRPMessageMarkThreadRead() override;
  void write_body(std::ostream& out) const override;

  unsigned thread_id;
};

// A request whose body is a 2-byte count and one 4-byte id per element, in
// the caller's order (no sorting, duplicates kept). More than 65535 ids are
// cut to the first 65535 so that the count never wraps.
class ZRPIdListReq : public ZRPMsg {
 public:
  ZRPIdListReq(int cmd, std::vector<unsigned> ids);
  void write_body(std::ostream& out) const override;

  std::vector<unsigned> ids;

 protected:
  void write_ids(std::ostream& out) const;
};

// Cmd 18.
class ZRPThreadsDelete : public ZRPIdListReq {
 public:
  explicit ZRPThreadsDelete(std::vector<unsigned> thread_ids);
};

// Cmd 23: moves messages to the trash.
class ZRPMessagesRemove : public ZRPIdListReq {
 public:
  explicit ZRPMessagesRemove(std::vector<unsigned> message_ids);
};

// Cmd 30: deletes messages from the trash for good.
class ZRPMessagesDelete : public ZRPIdListReq {
 public:
  explicit ZRPMessagesDelete(std::vector<unsigned> message_ids);
};

// Cmd 34.
class ZRPMessagesRestore : public ZRPIdListReq {
 public:
  explicit ZRPMessagesRestore(std::vector<unsigned> message_ids);
};

// Cmd 37: a flag byte before the id list.
class ZRPMessagesSpam : public ZRPIdListReq {
 public:
  ZRPMessagesSpam(std::vector<unsigned> message_ids, bool spam);
  void write_body(std::ostream& out) const override;

  bool spam;
};

// Cmd 38. The flag is kept but the service receives only the id list.
class ZRPMessagesSpamByThread : public ZRPIdListReq {
 public:
  ZRPMessagesSpamByThread(std::vector<unsigned> thread_ids, bool spam);

  bool spam;
};

}  // namespace TeCore::Zrp
