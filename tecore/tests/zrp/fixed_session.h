#pragma once
// A session source with fixed answers, installed for the lifetime of a test.

#include <string>

#include "tecore/zrp/session_source.h"

namespace zrp_test {

class FixedSession : public TeCore::Zrp::SessionSource {
 public:
  FixedSession() { TeCore::Zrp::set_session_source(this); }
  ~FixedSession() override { TeCore::Zrp::set_session_source(nullptr); }
  FixedSession(const FixedSession&) = delete;
  FixedSession& operator=(const FixedSession&) = delete;

  std::string get_session_id() const override { return session_id; }
  unsigned next_transaction_id() override { return trans_id; }
  unsigned get_ack_trans_id() const override { return ack; }

  std::string session_id = "S1";
  unsigned trans_id = 0x11223344;
  unsigned ack = 0;
};

}  // namespace zrp_test
