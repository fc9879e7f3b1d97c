/*
 * Serialises the requests that open and run a session: bind, poll, login, upload and profile.
 * Apart from login, which uses the fixed number 0, the constructors take a transaction number from
 * the session source. Bodies come from constants and stored members, and login has a text form as
 * well.
 */
#include "tecore/zrp/session_requests.h"

#include "tecore/zrp/commands.h"
#include "tecore/zrp/pack.h"
#include "tecore/zrp/session_source.h"

namespace TeCore::Zrp {
namespace {

// Widens each UTF-16 unit into a wchar_t unchanged, for the text form only.
std::wstring as_wide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

}  // namespace

ZRPBindReq::ZRPBindReq() : ZRPMsg(Cmd::BIND, session_source().next_transaction_id()) {}

void ZRPBindReq::write_body(std::ostream& out) const {
  for (std::uint8_t b : {4, 1, 1, 9}) pack::pack_uint8(out, b);
  pack::pack_uint32(out, 0);
  pack::pack_uint8(out, 3);
}

ZRPPollReq::ZRPPollReq(unsigned last_length)
    : ZRPMsg(Cmd::POLL, session_source().next_transaction_id()), last_length(last_length) {}

void ZRPPollReq::write_body(std::ostream& out) const {
  // Asked for when the body is written, not when the request is built, so the value is current and
  // two writes of one request can differ.
  pack::pack_uint32(out, session_source().get_ack_trans_id());
  pack::pack_uint32(out, last_length);
  pack::pack_uint16(out, 10240);
  pack::pack_uint16(out, 0);
  pack::pack_uint16(out, 300);
}

ZRPLoginRequest::ZRPLoginRequest(std::u16string account, std::u16string password)
    : ZRPMsg(Cmd::LOGIN, 0), account(std::move(account)), password(std::move(password)) {}

void ZRPLoginRequest::write_body(std::ostream& out) const {
  pack::pack_uint8(out, 0);
  pack::pack_string16(out, u"");
  pack::pack_string16(out, account);
  pack::pack_string16(out, password);
}

void ZRPLoginRequest::write_text(std::wostream& out) const {
  const std::streamsize width = 4;
  // The lengths follow the base and fill already set on the stream: with hex and a '0' fill, 10
  // characters show as 000a.
  out << L"&User_Len=0x";
  out.width(width);
  out << account.size() << L"&User_Text=" << as_wide(account) << L"&Pass_Len=0x";
  // A width holds for one output only, so it must be set again for the second length.
  out.width(width);
  out << password.size() << L"&Pass_Text=" << as_wide(password) << L"&Type=0x00";
}

ZRPMsgUploadReq::ZRPMsgUploadReq(bool flag)
    : ZRPMsg(Cmd::MSG_UPLOAD, session_source().next_transaction_id()), flag(flag) {}

void ZRPMsgUploadReq::write_body(std::ostream& out) const { pack::pack_uint8(out, flag ? 1 : 0); }

ZRPSetProfile::ZRPSetProfile(std::u16string first, std::u16string second)
    : ZRPMsg(Cmd::SET_PROFILE, session_source().next_transaction_id()),
      first(std::move(first)),
      second(std::move(second)) {}

void ZRPSetProfile::write_body(std::ostream& out) const {
  pack::pack_string8(out, first);
  pack::pack_string8(out, second);
}

}  // namespace TeCore::Zrp
