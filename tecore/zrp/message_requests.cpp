/*
 * Serialises the requests that send messages and those that act on threads or messages by id. A
 * constructor chooses the command code, takes a transaction number and moves its arguments into
 * the object; write_body turns them into bytes later. The id requests share ZRPIdListReq, whose
 * write_ids produces the counted list, so a subclass mostly just picks its command.
 */
#include "tecore/zrp/message_requests.h"

#include <algorithm>

#include "tecore/zrp/commands.h"
#include "tecore/zrp/pack.h"
#include "tecore/zrp/session_source.h"

namespace TeCore::Zrp {
namespace {

// Largest count that fits the 16-bit prefix. Without the cap, 65537 entries would be announced as
// 1 while all of them followed.
constexpr std::size_t kMaxListCount = 0xFFFF;

unsigned new_trans_id() { return session_source().next_transaction_id(); }

}  // namespace

// Delegates to the constructor that takes a command, so the transaction number is drawn once,
// there.
ZRPMsgSendReq::ZRPMsgSendReq(std::u16string text, int mode, std::u16string sender, unsigned reserved,
                             std::vector<std::u16string> recipients)
    : ZRPMsgSendReq(Cmd::MSG_SEND, std::move(text), mode, std::move(sender), reserved,
                    std::move(recipients)) {}

ZRPMsgSendReq::ZRPMsgSendReq(int cmd, std::u16string text, int mode, std::u16string sender, unsigned reserved,
                             std::vector<std::u16string> recipients)
    : ZRPMsg(cmd, new_trans_id()), reserved(reserved) {
  sms.mode = mode;
  sms.text = std::move(text);
  sms.address = std::move(sender);
  sms.recipients = std::move(recipients);
}

// The sender kept in sms.address is not written. Recipients past 65535 are dropped, and an empty
// list still writes its count of 0.
void ZRPMsgSendReq::write_body(std::ostream& out) const {
  pack::pack_uint32(out, reserved);
  pack::pack_uint8(out, static_cast<std::uint8_t>(sms.mode));
  pack::pack_string16(out, sms.text);
  std::size_t count = std::min(sms.recipients.size(), kMaxListCount);
  pack::pack_uint16(out, static_cast<std::uint16_t>(count));
  for (std::size_t i = 0; i < count; ++i) pack::pack_string16(out, sms.recipients[i]);
}

ZRPMsgGroupSendReq::ZRPMsgGroupSendReq(std::u16string text, int mode, std::u16string sender,
                                       unsigned reserved, std::vector<std::u16string> recipients)
    : ZRPMsgSendReq(Cmd::GROUP_SEND, std::move(text), mode, std::move(sender), reserved,
                    std::move(recipients)) {}

// Bypasses ZRPMsgSendReq::write_body, so the body is empty and the text and recipients stay in the
// object only.
void ZRPMsgGroupSendReq::write_body(std::ostream& out) const { ZRPMsg::write_body(out); }

ZRPMessageMarkThreadRead::ZRPMessageMarkThreadRead(unsigned thread_id)
    : ZRPMsg(Cmd::MARK_THREAD_READ, new_trans_id()), thread_id(thread_id) {}

ZRPMessageMarkThreadRead::~ZRPMessageMarkThreadRead() = default;

void ZRPMessageMarkThreadRead::write_body(std::ostream& out) const { pack::pack_uint32(out, thread_id); }

ZRPIdListReq::ZRPIdListReq(int cmd, std::vector<unsigned> ids)
    : ZRPMsg(cmd, new_trans_id()), ids(std::move(ids)) {}

void ZRPIdListReq::write_body(std::ostream& out) const { write_ids(out); }

// Separate from write_body so that a subclass can put its own bytes before the list. The ids 7 and
// 9 give the count 2 in two bytes, then four bytes for each id.
void ZRPIdListReq::write_ids(std::ostream& out) const {
  std::size_t count = std::min(ids.size(), kMaxListCount);
  pack::pack_uint16(out, static_cast<std::uint16_t>(count));
  for (std::size_t i = 0; i < count; ++i) pack::pack_uint32(out, ids[i]);
}

ZRPThreadsDelete::ZRPThreadsDelete(std::vector<unsigned> thread_ids)
    : ZRPIdListReq(Cmd::THREADS_DELETE, std::move(thread_ids)) {}

ZRPMessagesRemove::ZRPMessagesRemove(std::vector<unsigned> message_ids)
    : ZRPIdListReq(Cmd::MESSAGES_REMOVE, std::move(message_ids)) {}

ZRPMessagesDelete::ZRPMessagesDelete(std::vector<unsigned> message_ids)
    : ZRPIdListReq(Cmd::MESSAGES_DELETE, std::move(message_ids)) {}

ZRPMessagesRestore::ZRPMessagesRestore(std::vector<unsigned> message_ids)
    : ZRPIdListReq(Cmd::MESSAGES_RESTORE, std::move(message_ids)) {}

ZRPMessagesSpam::ZRPMessagesSpam(std::vector<unsigned> message_ids, bool spam)
    : ZRPIdListReq(Cmd::MESSAGES_SPAM, std::move(message_ids)), spam(spam) {}

void ZRPMessagesSpam::write_body(std::ostream& out) const {
  // The flag has to come before the count, which is why this calls write_ids after it.
  pack::pack_uint8(out, spam ? 1 : 0);
  write_ids(out);
}

ZRPMessagesSpamByThread::ZRPMessagesSpamByThread(std::vector<unsigned> thread_ids, bool spam)
    : ZRPIdListReq(Cmd::MESSAGES_SPAM_BY_THREAD, std::move(thread_ids)), spam(spam) {}

}  // namespace TeCore::Zrp
