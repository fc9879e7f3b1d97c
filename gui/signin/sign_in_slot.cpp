#include "signin/sign_in_slot.h"

#include "app/gui_task.h"
#include "app/gui_task_queue.h"

namespace TeGui {

sign_in_slot& sign_in_slot::instance() {
  static sign_in_slot slot;
  return slot;
}

namespace {

// A cancel is reported on the sign-in thread; the slot lets go of that
// sign-in (and only of that one) on the GUI thread.
class release_task : public tvr_gui_task {
 public:
  explicit release_task(const void* service) : service_(service) {}
  void run() override {
    sign_in_slot& slot = sign_in_slot::instance();
    if (slot.service().get() == service_) slot.finish();
  }

 private:
  const void* service_;  // compared, never used
};

}  // namespace

bool sign_in_slot::start(boost::shared_ptr<TeCore::Svc::LoginService> service, sign_in_origin origin) {
  if (running()) return false;
  const void* started = service.get();
  service->on_cancelled = [started] { post_gui_task(new release_task(started)); };
  service_ = std::move(service);
  origin_ = origin;
  return true;
}

void sign_in_slot::finish() {
  service_.reset();
  origin_ = sign_in_origin::none;
}

void sign_in_slot::cancel() {
  if (service_) service_->cancel();
}

}  // namespace TeGui
