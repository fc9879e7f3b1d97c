/*
 * Reads one binary frame from a stream and builds the matching reply object. ParseZRPMsg takes the
 * header of command, transaction id and body length, and ParseBody picks a method by command. That
 * method reads the fields in wire order, one statement per read, because every read moves the
 * shared stream forward. No step skips to the end of the body, so the stream stays wherever the
 * chosen method stopped. Impossible lengths and counts raise corrupt_stream_error when the
 * remaining size is known.
 */
#include "tecore/zrp/binary_parser.h"

#include "tecore/util/string_util.h"
#include "tecore/zrp/commands.h"
#include "tecore/zrp/corrupt_stream.h"
#include "tecore/zrp/pack.h"
#include "tecore/zrp/replies.h"
#include "tecore/zrp/reply_records.h"
#include "zrp/reply_making.h"

namespace TeCore::Zrp {
namespace {

using detail::make;
using pack::read_string16;
using pack::read_string8;
using pack::read_uint16;
using pack::read_uint32;
using pack::read_uint8;

// Keeps the low byte of each unit, which undoes the sign extension of StringToWString: 0xFF89
// becomes 0x89 again. Characters above 0xFF that did not come from such a mapping lose their upper
// half.
std::string narrow(const std::u16string& text) { return StringUtil::WStringToString(text); }

ZRPContactField read_contact_field(std::istream& in) {
  ZRPContactField field;
  field.tag = read_uint8(in);
  field.text = read_string16(in);
  field.value = read_string16(in);
  // n counts the primary type together with the secondary ones: 3 means one primary and two
  // secondary. With 0 no type byte follows, and primary_type keeps its initial value.
  const unsigned n = read_uint8(in);
  if (n == 0) return field;
  field.primary_type = read_uint8(in);
  for (unsigned i = 1; i < n; ++i) field.secondary_types.insert(read_uint8(in));
  return field;
}

}  // namespace

boost::shared_ptr<ZRPMsg> ZRPBinaryParser::ParseZRPMsg(std::istream* in) {
  if (in == nullptr) throw corrupt_stream_error();
  // The three header reads must stay in this order, since the stream gives no other sign of which
  // field comes next.
  const int cmd = read_uint16(*in);
  const unsigned trans_id = read_uint32(*in);
  const std::uint32_t length = read_uint32(*in);
  // A frame that claims more than the stream still holds is cut short.
  std::optional<std::uint64_t> left = pack::bytes_left(*in);
  // A stream that cannot tell its remaining size skips this test. Bytes beyond the body are
  // accepted, so length may be smaller than what is left.
  if (left && length > *left) throw corrupt_stream_error();
  return ParseBody(*in, cmd, trans_id, length);
}

ZRPBinaryParser::Result ZRPBinaryParser::ParseBody(std::istream& in, int cmd, unsigned trans_id,
                                                   std::uint32_t length) {
  // Some commands share a body layout and thus a method; cmd is passed on so that the message is
  // still made for the command that arrived.
  switch (cmd) {
    case Cmd::PHONE_STATUS:
      return ParsePhoneStatus(in, cmd, trans_id, length);
    case Cmd::MSG_NOTIFICATION:
      return ParseMsgNotification(in, cmd, trans_id, length);
    case Cmd::MSG_RECV_NOTIFY:
      return ParseMsgRecvNotify(in, cmd, trans_id, length);
    case Cmd::MOBILE_ACTIVATION:
      return ParseMobileActivation(in, cmd, trans_id, length);
    case Cmd::CONTACT_ADDED:
    case Cmd::CONTACT_UPDATED:
      return ParseContactMsg(in, cmd, trans_id, length);
    case Cmd::CONTACTS_DELETED:
      return ParseContactDelMsg(in, cmd, trans_id, length);
    case Cmd::CONTACT_SYNC_STATUS:
      return ParseContactSyncStatus(in, cmd, trans_id, length);
    case Cmd::MSG_SYNC_STATUS:
      return ParseMsgSyncStatus(in, cmd, trans_id, length);
    case Cmd::LOAD_MSG_PROMPT:
      return ParseLoadMsgPrompt(in, cmd, trans_id, length);
    case Cmd::RETURN_PKTS:
      return ParseReturnPkts(in, cmd, trans_id, length);
    case Cmd::CONTACT_MERGED:
      return ParseContactMerged(in, cmd, trans_id, length);
    case Cmd::ACK:
      return ParseAck(in, cmd, trans_id, length);
    case Cmd::STATUS_NOTIFY:
    case Cmd::POLL_STATUS:
      return ParseStatusNotify(in, cmd, trans_id, length);
    case Cmd::MSG_SEND_ACK:
      return ParseMsgSendAck(in, cmd, trans_id, length);
    case Cmd::RESPONSE:
      return ParseResponse(in, cmd, trans_id, length);
    case Cmd::LOGIN_RESPONSE:
      return ParseLoginResponse(in, cmd, trans_id, length);
    case Cmd::SYNC_RESPONSE:
    case Cmd::SYNC_RESPONSE_2:
      return ParseMsgSyncResponse(in, cmd, trans_id, length);
    case Cmd::BIND_RESPONSE:
      return ParseBindResponse(in, cmd, trans_id, length);
    default:
      // Not a failure: the push dispatch decides what an unknown Cmd means.
      return make<ZRPMsg>(cmd, trans_id);
  }
}

ZRPBinaryParser::Result ZRPBinaryParser::ParsePhoneStatus(std::istream& in, int cmd, unsigned trans_id,
                                                          std::uint32_t) {
  auto msg = make<ZRPPhoneStatus>(cmd, trans_id);
  msg->reserved = read_uint32(in);
  // This value and the next are read and dropped to bring the stream to the battery byte; removing
  // either read would shift both fields below.
  read_uint32(in);
  read_uint16(in);
  msg->battery = read_uint8(in);
  msg->signal = read_uint8(in);
  return msg;
}

ZRPBinaryParser::Result ZRPBinaryParser::ParseMsgNotification(std::istream& in, int cmd, unsigned trans_id,
                                                              std::uint32_t) {
  auto msg = make<ZRPMsgNotification>(cmd, trans_id);
  msg->value = read_uint8(in);
  return msg;
}

ZRPBinaryParser::Result ZRPBinaryParser::ParseMsgRecvNotify(std::istream& in, int cmd, unsigned trans_id,
                                                            std::uint32_t) {
  auto msg = make<ZRPMsgRecvNotify>(cmd, trans_id);
  msg->msg_id = read_uint32(in);
  // The 32 bits are taken as a signed number, so 0xFFFFFFFF becomes -1.
  msg->sms.ref = static_cast<int>(read_uint32(in));
  msg->sms.notice = read_uint16(in);
  msg->sms.text = read_string16(in);
  msg->sms.address = read_string16(in);
  // Consumes a trailing 16-bit value that is not kept.
  read_uint16(in);
  return msg;
}

// This is the one body method that uses length, because the text carries no size of its own. A
// length of 10 gives 9 bytes of text. Lengths 0 and 1 leave the text as constructed, and the test
// also keeps length - 1 from wrapping round at 0.
ZRPBinaryParser::Result ZRPBinaryParser::ParseMobileActivation(std::istream& in, int cmd, unsigned trans_id,
                                                               std::uint32_t length) {
  auto msg = make<ZRPMobileActivation>(cmd, trans_id);
  // The text fills the body but for its last byte.
  if (length > 1) msg->text = pack::read_fixed_string(length - 1, in);
  return msg;
}

ZRPBinaryParser::Result ZRPBinaryParser::ParseContactMsg(std::istream& in, int cmd, unsigned trans_id,
                                                         std::uint32_t) {
  auto msg = make<ZRPContactMsg>(cmd, trans_id);
  // Refers into msg, so filling contact fills the message that is returned.
  ZRPContact& contact = msg->contact;
  contact.id = static_cast<int>(read_uint32(in));
  contact.first_name = read_string16(in);
  contact.last_name = read_string16(in);
  contact.extra_text = read_string16(in);
  const unsigned count = read_uint16(in);
  // Each field takes at least six bytes, so a count the body cannot hold
  // fails here instead of reserving room for it.
  std::optional<std::uint64_t> left = pack::bytes_left(in);
  // With 12 bytes left, a count of 2 passes and 3 throws. The six bytes are the tag, two 16-bit
  // string lengths and the type count of a field with empty strings and no types.
  if (left && count > *left / 6) throw corrupt_stream_error();
  // Room is reserved just for a count that has been checked; otherwise the vector grows as fields
  // are really read.
  if (left) contact.fields.reserve(count);
  for (unsigned i = 0; i < count; ++i) contact.fields.push_back(read_contact_field(in));
  return msg;
}

ZRPBinaryParser::Result ZRPBinaryParser::ParseContactDelMsg(std::istream& in, int cmd, unsigned trans_id,
                                                            std::uint32_t) {
  auto msg = make<ZRPContactDelMsg>(cmd, trans_id);
  // The list ends at the first id that is 0 or negative as a signed number.
  for (;;) {
    // Ids from 0x80000000 up turn negative here and so end the list. The ending value is consumed
    // but not stored, and neither a count nor the frame length bounds the loop.
    const auto id = static_cast<std::int32_t>(read_uint32(in));
    if (id <= 0) break;
    msg->ids.push_back(static_cast<unsigned>(id));
  }
  return msg;
}

ZRPBinaryParser::Result ZRPBinaryParser::ParseContactSyncStatus(std::istream& in, int cmd, unsigned trans_id,
                                                                std::uint32_t) {
  auto msg = make<ZRPContactSyncStatus>(cmd, trans_id);
  msg->synced = read_uint16(in);
  msg->remaining = read_uint16(in);
  // Any nonzero byte counts as true.
  msg->flag = read_uint8(in) != 0;
  return msg;
}

// Same two leading counters as ParseContactSyncStatus, but no flag byte follows.
ZRPBinaryParser::Result ZRPBinaryParser::ParseMsgSyncStatus(std::istream& in, int cmd, unsigned trans_id,
                                                            std::uint32_t) {
  auto msg = make<ZRPMsgSyncStatus>(cmd, trans_id);
  msg->synced = read_uint16(in);
  msg->remaining = read_uint16(in);
  return msg;
}

ZRPBinaryParser::Result ZRPBinaryParser::ParseLoadMsgPrompt(std::istream& in, int cmd, unsigned trans_id,
                                                            std::uint32_t) {
  auto msg = make<ZRPLoadMsgPrompt>(cmd, trans_id);
  msg->count = read_uint16(in);
  return msg;
}

ZRPBinaryParser::Result ZRPBinaryParser::ParseReturnPkts(std::istream& in, int cmd, unsigned trans_id,
                                                         std::uint32_t) {
  auto msg = make<ZRPReturnPkts>(cmd, trans_id);
  const unsigned count = read_uint16(in);
  std::optional<std::uint64_t> left = pack::bytes_left(in);
  // Each id takes four bytes, so 8 bytes left allow a count of 2 and refuse 3. Dividing the bytes
  // left, rather than multiplying the count, rules out overflow.
  if (left && count > *left / 4) throw corrupt_stream_error();
  // As in ParseContactMsg, an unchecked count reserves nothing.
  if (left) msg->ids.reserve(count);
  for (unsigned i = 0; i < count; ++i) msg->ids.push_back(read_uint32(in));
  return msg;
}

ZRPBinaryParser::Result ZRPBinaryParser::ParseContactMerged(std::istream& in, int cmd, unsigned trans_id,
                                                            std::uint32_t) {
  auto msg = make<ZRPContactMerged>(cmd, trans_id);
  msg->merged_count = read_uint16(in);
  return msg;
}

ZRPBinaryParser::Result ZRPBinaryParser::ParseAck(std::istream& in, int cmd, unsigned trans_id,
                                                  std::uint32_t) {
  const int code = read_uint16(in);
  // The code is read first, and make_ack gets a reader for 32-bit values instead of the values
  // themselves, so it decides whether to take more from the stream. The lambda holds in by
  // reference and must not outlive this call.
  return detail::make_ack(cmd, trans_id, code, [&in] { return read_uint32(in); });
}

ZRPBinaryParser::Result ZRPBinaryParser::ParseStatusNotify(std::istream& in, int cmd, unsigned trans_id,
                                                           std::uint32_t) {
  auto msg = make<ZRPStatusNotify>(cmd, trans_id);
  msg->status = read_uint8(in);
  return msg;
}

ZRPBinaryParser::Result ZRPBinaryParser::ParseMsgSendAck(std::istream& in, int cmd, unsigned trans_id,
                                                         std::uint32_t) {
  auto msg = make<ZRPMsgSendAck>(cmd, trans_id);
  msg->msg_id = read_uint32(in);
  msg->reserved = read_uint32(in);
  return msg;
}

ZRPBinaryParser::Result ZRPBinaryParser::ParseResponse(std::istream& in, int cmd, unsigned trans_id,
                                                       std::uint32_t) {
  auto msg = make<ZRPResponse>(cmd, trans_id);
  msg->code = read_uint8(in);
  return msg;
}

ZRPBinaryParser::Result ZRPBinaryParser::ParseLoginResponse(std::istream& in, int cmd, unsigned trans_id,
                                                            std::uint32_t) {
  auto msg = make<ZRPLoginResponse>(cmd, trans_id);
  msg->code = read_uint8(in);
  // The id travels as 16-bit text and is stored as bytes, so it keeps the low byte of each unit.
  msg->session_id = narrow(read_string16(in));
  return msg;
}

ZRPBinaryParser::Result ZRPBinaryParser::ParseMsgSyncResponse(std::istream& in, int cmd, unsigned trans_id,
                                                              std::uint32_t) {
  auto msg = make<ZRPSyncResponse>(cmd, trans_id);
  msg->code = read_uint8(in);
  // Skips a 16-bit value between the code and the id; without this read, id would start two bytes
  // early.
  read_uint16(in);
  msg->id = read_uint32(in);
  return msg;
}

ZRPBinaryParser::Result ZRPBinaryParser::ParseBindResponse(std::istream& in, int cmd, unsigned trans_id,
                                                           std::uint32_t) {
  auto msg = make<ZRPBindResponse>(cmd, trans_id);
  msg->code = read_uint8(in);
  // The offer is read for this one code. With another code the method stops after the code byte
  // and upgrade stays as constructed.
  if (msg->code != ZRPBindResponse::kUpgradeOffered) return msg;
  ZRPUpradeInfo& offer = msg->upgrade;
  offer.host = narrow(read_string8(in));
  offer.port = read_uint16(in);
  offer.path = narrow(read_string8(in));
  // These are the 16 raw bytes of an MD5 digest, whereas md5_file_hex returns 32 hex digits, so
  // one side must be converted before the two are compared.
  offer.md5 = pack::read_bytes(16, in);
  return msg;
}

}  // namespace TeCore::Zrp
