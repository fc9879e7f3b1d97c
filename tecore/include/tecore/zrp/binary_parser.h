#pragma once
// Reader of incoming ZRP frames: Cmd (2 bytes), transaction number (4 bytes),
// body length (4 bytes), body. The class of the result follows the Cmd (see
// replies.h and reply_records.h); an unknown Cmd gives a bare ZRPMsg whose
// body is left unread.

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <istream>

#include "tecore/zrp/msg.h"

namespace TeCore::Zrp {

class ZRPBinaryParser {
 public:
  // Reads one frame from `in`; never returns an empty pointer. Throws
  // corrupt_stream_error when the header or a field cannot be read in full,
  // or when the header claims a longer body than the stream holds.
  static boost::shared_ptr<ZRPMsg> ParseZRPMsg(std::istream* in);

 private:
  using Result = boost::shared_ptr<ZRPMsg>;
  static Result ParseBody(std::istream& in, int cmd, unsigned trans_id, std::uint32_t length);
  static Result ParsePhoneStatus(std::istream& in, int cmd, unsigned trans_id, std::uint32_t length);
  static Result ParseMsgNotification(std::istream& in, int cmd, unsigned trans_id, std::uint32_t length);
  static Result ParseMsgRecvNotify(std::istream& in, int cmd, unsigned trans_id, std::uint32_t length);
  static Result ParseMobileActivation(std::istream& in, int cmd, unsigned trans_id, std::uint32_t length);
  static Result ParseContactMsg(std::istream& in, int cmd, unsigned trans_id, std::uint32_t length);
  static Result ParseContactDelMsg(std::istream& in, int cmd, unsigned trans_id, std::uint32_t length);
  static Result ParseContactSyncStatus(std::istream& in, int cmd, unsigned trans_id, std::uint32_t length);
  static Result ParseMsgSyncStatus(std::istream& in, int cmd, unsigned trans_id, std::uint32_t length);
  static Result ParseLoadMsgPrompt(std::istream& in, int cmd, unsigned trans_id, std::uint32_t length);
  static Result ParseReturnPkts(std::istream& in, int cmd, unsigned trans_id, std::uint32_t length);
  static Result ParseContactMerged(std::istream& in, int cmd, unsigned trans_id, std::uint32_t length);
  static Result ParseAck(std::istream& in, int cmd, unsigned trans_id, std::uint32_t length);
  // Cmd 51 and 4099 share one body.
  static Result ParseStatusNotify(std::istream& in, int cmd, unsigned trans_id, std::uint32_t length);
  static Result ParseMsgSendAck(std::istream& in, int cmd, unsigned trans_id, std::uint32_t length);
  static Result ParseResponse(std::istream& in, int cmd, unsigned trans_id, std::uint32_t length);
  static Result ParseLoginResponse(std::istream& in, int cmd, unsigned trans_id, std::uint32_t length);
  static Result ParseMsgSyncResponse(std::istream& in, int cmd, unsigned trans_id, std::uint32_t length);
  static Result ParseBindResponse(std::istream& in, int cmd, unsigned trans_id, std::uint32_t length);
};

}  // namespace TeCore::Zrp
