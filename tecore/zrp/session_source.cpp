/*
 * Gives requests one process-wide source of session ids and transaction numbers, with a built-in
 * signed-out source when none is installed.
 */
#include "tecore/zrp/session_source.h"

#include <atomic>

namespace TeCore::Zrp {
namespace {

class SignedOutSource final : public SessionSource {
 public:
  std::string get_session_id() const override { return std::string(36, '0'); }
  unsigned next_transaction_id() override { return ++counter_; }
  unsigned get_ack_trans_id() const override { return 0; }

 private:
  std::atomic<unsigned> counter_{0};
};

SignedOutSource& default_source() {
  static SignedOutSource source;
  return source;
}

std::atomic<SessionSource*> installed{nullptr};

}  // namespace

SessionSource& session_source() {
  SessionSource* source = installed.load(std::memory_order_acquire);
  return source ? *source : default_source();
}

// Stores the bare pointer without taking ownership, so the source must outlive its use; null
// brings the built-in one back.
void set_session_source(SessionSource* source) { installed.store(source, std::memory_order_release); }

}  // namespace TeCore::Zrp
