#pragma once
// What the page benchmarks share: the simulator serving one account, the
// core's query pages pointed at it, and a session that never changes.

#include <string>
#include <utility>

#include "devservice/service.h"
#include "tecore/transport/service_settings.h"
#include "tecore/zrp/session_source.h"

namespace bench_service {

class FixedSession : public TeCore::Zrp::SessionSource {
 public:
  std::string get_session_id() const override { return "S1"; }
  unsigned next_transaction_id() override { return 1; }
  unsigned get_ack_trans_id() const override { return 0; }
};

// Puts `account` on the simulator as "bench" with the session of
// FixedSession, and points the core's query pages there.
inline TeCore::service_settings serve(kilvo::dev::Service& service, kilvo::dev::model::Account account) {
  account.name = u"bench";
  account.session_id = "S1";
  service.model().put_account(std::move(account));
  TeCore::service_settings settings;
  settings.host = "127.0.0.1";
  settings.query_port = std::to_string(service.query_port());
  TeCore::set_service_settings(settings);
  return settings;
}

}  // namespace bench_service
