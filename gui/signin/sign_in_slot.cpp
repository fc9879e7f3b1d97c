#include "signin/sign_in_slot.h"

#include "base/gui_task.h"
#include "base/gui_task_queue.h"

namespace TeGui {

sign_in_slot& sign_in_slot::instance() {
  static sign_in_slot slot;
  return slot;
}

namespace {

void release(const void* service) {
  sign_in_slot& slot = sign_in_slot::instance();
  if (slot.service().get() == service) slot.finish();
}

// A cancel is reported on the sign-in thread; the slot lets go of that
// sign-in (and only of that one) on the GUI thread, and only while the page
// that started it is still there: a page replaced meanwhile drops it.
class release_task : public tvr_monitored_task {
 public:
  release_task(monitor_token owner, const void* service) : tvr_monitored_task(owner), service_(service) {}

 protected:
  void run_on_element(const engine::dom::Element& /*owner*/) override { release(service_); }

 private:
  const void* service_;  // compared, never used
};

// The same for a sign-in held for the program (no page).
class program_release_task : public tvr_gui_task {
 public:
  explicit program_release_task(const void* service) : service_(service) {}
  void run() override { release(service_); }

 private:
  const void* service_;  // compared, never used
};

}  // namespace

bool sign_in_slot::running() const {
  if (origin_ == sign_in_origin::none) return false;
  return owner_.id == 0 || monitor_table::instance().alive(owner_);
}

bool sign_in_slot::start(boost::shared_ptr<TeCore::Svc::LoginService> service, sign_in_origin origin,
                         const engine::dom::Element& owner) {
  if (running()) return false;
  const void* started = service.get();
  const monitor_token token = owner.is_valid() ? monitor_table::instance().watch(owner) : monitor_token{};
  if (token.id == 0) {
    service->on_cancelled = [started] { post_gui_task(new program_release_task(started)); };
  } else {
    service->on_cancelled = [token, started] { post_gui_task(new release_task(token, started)); };
  }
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
