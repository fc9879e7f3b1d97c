#pragma once
// The one sign-in under way, whoever started it: the sign-in page, the
// automatic sign-in at start or the activation page. Keeping it in one place
// lets the page's cancel reach the automatic sign-in, refuses a second
// sign-in while one runs, and tells the page whether a finished sign-in was
// its own (only then do its check boxes decide what is remembered). GUI
// thread only.

#include <boost/shared_ptr.hpp>

#include "base/element_monitor.h"
#include "common/request_adapter.h"
#include "engine/dom/element.h"
#include "tecore/services/login_service.h"

namespace TeGui {

enum class sign_in_origin { none, page, automatic, activation };

class sign_in_slot {
 public:
  // The slot of the running program.
  static sign_in_slot& instance();

  // Takes `service` as the sign-in under way, held for `owner` (the element
  // of the page that started it; empty: held for the program); false (and
  // nothing kept) while another one runs.
  bool start(boost::shared_ptr<TeCore::Svc::LoginService> service, sign_in_origin origin,
             const engine::dom::Element& owner);
  // The sign-in ended (signed in, failed, signed out or cancelled).
  void finish();
  // Interrupts the sign-in under way, if any.
  void cancel();

  // A sign-in whose page was replaced is no longer held: like the page's own
  // hold, it went with the page.
  bool running() const;
  sign_in_origin origin() const { return origin_; }
  const boost::shared_ptr<TeCore::Svc::LoginService>& service() const { return service_; }

 private:
  boost::shared_ptr<TeCore::Svc::LoginService> service_;
  sign_in_origin origin_ = sign_in_origin::none;
  monitor_token owner_;
  request_adapter<sign_in_slot> requests_{*this};
};

}  // namespace TeGui
