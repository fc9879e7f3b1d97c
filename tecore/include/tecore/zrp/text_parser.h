#pragma once
// Reader of the key/value text form of incoming messages. Every number is
// hexadecimal ("0x" accepted) after a key whose characters are skipped by
// count; every text is its hexadecimal length in characters, one separator
// character, then the characters. The header reads
//   [Cmd]=<cmd>&[Trans]=<trans>&[BodyLen]=<length>
// and each body field follows an 8-character key such as "&[Code]=", in the
// order of the binary body; the key texts themselves are never checked.
// Nothing in the client produces this form.

#include <boost/shared_ptr.hpp>
#include <istream>
#include <string>

#include "tecore/zrp/msg.h"

namespace TeCore::Zrp {

class ZRPTextParser {
 public:
  // Reads one message; throws corrupt_stream_error on a short or malformed
  // input. Cmds 4096, 4097 and 4102 are read as a plain ZRPResponse.
  static boost::shared_ptr<ZRPMsg> ParseZRPMsg(std::wistream* in);

  // Reads `count` characters into `target`, which ends at the first zero
  // character; a count below 1 reads nothing and leaves `target` empty.
  static void read_stream(std::u16string& target, std::wistream* in, int count);

 private:
  using Result = boost::shared_ptr<ZRPMsg>;
  static unsigned read_number(std::wistream& in, std::size_t key_length);
  static std::u16string read_text(std::wistream& in, std::size_t key_length);
  static Result ParseBody(std::wistream& in, int cmd, unsigned trans_id);
  static Result ParsePhoneStatus(std::wistream& in, int cmd, unsigned trans_id);
  static Result ParseMsgRecvNotify(std::wistream& in, int cmd, unsigned trans_id);
  static Result ParseMobileActivation(std::wistream& in, int cmd, unsigned trans_id);
  static Result ParseContactMsg(std::wistream& in, int cmd, unsigned trans_id);
  static Result ParseContactDelMsg(std::wistream& in, int cmd, unsigned trans_id);
  static Result ParseContactSyncStatus(std::wistream& in, int cmd, unsigned trans_id);
  static Result ParseMsgSyncStatus(std::wistream& in, int cmd, unsigned trans_id);
  static Result ParseLoadMsgPrompt(std::wistream& in, int cmd, unsigned trans_id);
  static Result ParseReturnPkts(std::wistream& in, int cmd, unsigned trans_id);
  static Result ParseAck(std::wistream& in, int cmd, unsigned trans_id);
  static Result ParseStatusNotify(std::wistream& in, int cmd, unsigned trans_id);
  static Result ParseResponse(std::wistream& in, int cmd, unsigned trans_id);
};

}  // namespace TeCore::Zrp
