#include "signin/sign_in_slot.h"

namespace TeGui {

sign_in_slot& sign_in_slot::instance() {
  static sign_in_slot slot;
  return slot;
}

bool sign_in_slot::running() const {
  if (origin_ == sign_in_origin::none) return false;
  return owner_.id == 0 || monitor_table::instance().alive(owner_);
}

bool sign_in_slot::start(boost::shared_ptr<TeCore::Svc::LoginService> service, sign_in_origin origin,
                         const engine::dom::Element& owner) {
  if (running()) return false;
  const void* started = service.get();
  const monitor_token token = owner.is_valid() ? monitor_table::instance().watch(owner) : monitor_token{};
  // The sign-in reports through the core's signals; only a cancel comes
  // back here, and it lets go of that sign-in (and only of that one), while
  // the page that started it is still there: a page replaced meanwhile
  // dropped it already.
  requests_.bind(token);
  requests_.watch(*service, {}, {}, [started](sign_in_slot& slot) {
    if (slot.service_.get() == started) slot.finish();
  });
  owner_ = token;
  service_ = std::move(service);
  origin_ = origin;
  return true;
}

void sign_in_slot::finish() {
  service_.reset();
  origin_ = sign_in_origin::none;
  owner_ = {};
}

void sign_in_slot::cancel() {
  if (service_) service_->cancel();
}

}  // namespace TeGui
