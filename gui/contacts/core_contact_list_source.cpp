#include "contacts/core_contact_list_source.h"

#include <utility>

#include "base/core_links.h"
#include "tecore/services/contact_service.h"

namespace TeGui {

core_contact_list_source::core_contact_list_source(monitor_token element) { requests_.bind(element); }

core_contact_list_source::~core_contact_list_source() {
  if (loading_) loading_->cancel();
}

void core_contact_list_source::load_all(std::function<void(contacts)> done, std::function<void()> failed) {
  // A newer load makes the one under way pointless. Each load has a service
  // of its own: the worker of the cancelled one may still read its handlers.
  if (loading_) loading_->cancel();
  loading_ = new_contact_service();
  using requests = request_adapter<core_contact_list_source>;
  auto deliver = [done = std::move(done)](core_contact_list_source&, contacts found) {
    done(std::move(found));
  };
  auto fail = [failed = std::move(failed)](core_contact_list_source&) { failed(); };
  requests_.start(*loading_, requests::payload<contacts>(std::move(deliver)),
                  requests::ignoring_value(std::move(fail)), requests::policy::every);
  loading_->getContactsAsync(-1);
}

void core_contact_list_source::find(const std::u16string& text, std::function<void(contacts)> done) {
  // On a worker, which may wait for the book; the model keeps only the
  // newest search's answer.
  auto service = new_contact_service();
  using requests = request_adapter<core_contact_list_source>;
  requests_.start(
      *service,
      requests::payload<contacts>(
          [done = std::move(done)](core_contact_list_source&, contacts found) { done(std::move(found)); }),
      {}, requests::policy::every);
  service->getMatchedContactsAsync(text, 0).detach();
}

}  // namespace TeGui
