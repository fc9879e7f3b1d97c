#pragma once
// Requests of the session: sign-in, phone bind, long poll, message upload and
// profile. Sign-out (Cmd::LOGOUT), phone state (Cmd::PHONE_STATE), empty
// trash (Cmd::EMPTY_TRASH) and login SMS (Cmd::LOGIN_SMS) are a bare
// ZRPMsg(cmd) with transaction number 0.

#include <ostream>
#include <string>

#include "tecore/zrp/msg.h"

namespace TeCore::Zrp {

// Cmd 1. The body is nine constant bytes the service expects as they are.
class ZRPBindReq : public ZRPMsg {
 public:
  ZRPBindReq();
  void write_body(std::ostream& out) const override;
};

// Cmd 3. The acknowledgement number is read from the session when the body is
// written, so a frame built late carries the newest one.
class ZRPPollReq : public ZRPMsg {
 public:
  explicit ZRPPollReq(unsigned last_length);
  void write_body(std::ostream& out) const override;

  unsigned last_length;  // body length of the previous poll reply, 0 before the first
};

// Cmd 7, transaction number 0.
class ZRPLoginRequest : public ZRPMsg {
 public:
  ZRPLoginRequest(std::u16string account, std::u16string password);
  void write_body(std::ostream& out) const override;
  // The key/value text form of the request; numbers take the stream's
  // current base, width and fill. Nothing in the client sends it.
  virtual void write_text(std::wostream& out) const;

  std::u16string account;
  std::u16string password;
};

// Cmd 13.
class ZRPMsgUploadReq : public ZRPMsg {
 public:
  explicit ZRPMsgUploadReq(bool flag);
  void write_body(std::ostream& out) const override;

  bool flag;
};

// Cmd 15.
class ZRPSetProfile : public ZRPMsg {
 public:
  ZRPSetProfile(std::u16string first, std::u16string second);
  void write_body(std::ostream& out) const override;

  std::u16string first;
  std::u16string second;
};

}  // namespace TeCore::Zrp
