#pragma once
// "mobile-status": the phone's signal and battery in the main page's
// dashboard, two progress inputs fed by session signal 40. A battery level
// above 100 means the phone is charging: the input then carries `charging`
// and keeps its last level. While the phone is offline both carry `unknown`
// and show no level.

#include <boost/any.hpp>
#include <boost/signals2/connection.hpp>

#include "engine/events/behavior.h"
#include "tecore/model/status.h"

namespace TeGui {

class mobile_status : public engine::events::ElementHandler {
 public:
  mobile_status();

  void attached(const engine::dom::Element& self) override;
  void detached(const engine::dom::Element& self) override;

  void on_signal(int action, const boost::any& value);
  void show_status(const TeCore::Mdl::mobile_status& status);

 private:
  engine::dom::Element element_;
  boost::signals2::scoped_connection session_;
};

}  // namespace TeGui
