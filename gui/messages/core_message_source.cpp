/*
 * Turns the list's load, search and wait calls into asynchronous service requests. Each call makes
 * a new service, registers its callbacks through requests_ and only then launches the request, so
 * that the answer finds a listener. The template start does the registering for the calls that
 * return data; waiting for the address book registers by itself, as it passes on no value and no
 * failure.
 */
#include "messages/core_message_source.h"

#include <utility>

#include "base/core_links.h"
#include "messages/message_paging.h"
#include "tecore/services/contact_service.h"
#include "tecore/services/message_service.h"

namespace TeGui {

namespace {

// The page size is the user's setting; kDefaultPageSize stands in when there are no settings or
// the setting is 0, which would ask for empty pages.
unsigned list_page_size() {
  const unsigned delta = core().settings ? core().settings->get_delta() : 0;
  return delta == 0 ? static_cast<unsigned>(kDefaultPageSize) : delta;
}

}  // namespace

core_message_source::core_message_source(monitor_token element) { requests_.bind(element); }

template <class Reply>
void core_message_source::start(TeCore::Svc::AsyncService& service, std::function<void(Reply)> done,
                                failed fail) {
  // The policy lets several requests run side by side without a newer one displacing the answer of
  // an older one.
  requests_.start(service,
                  requests::payload<Reply>([done = std::move(done)](core_message_source&, Reply reply) {
                    done(std::move(reply));
                  }),
                  requests::ignoring_value([fail = std::move(fail)](core_message_source&) {
                    // A caller may pass no failure callback, and calling an empty std::function
                    // would throw.
                    if (fail) fail();
                  }),
                  requests::policy::every);
}

void core_message_source::load_threads(int page, threads_done done, failed fail) {
  auto service = new_message_service();
  start<TeCore::Svc::page_thread>(*service, std::move(done), std::move(fail));
  service->getThreadsAsync(static_cast<unsigned>(page), list_page_size()).detach();
}

void core_message_source::load_mailbox(int folder, int page, mailbox_done done, failed fail) {
  auto service = new_message_service();
  start<TeCore::Svc::page_message>(*service, std::move(done), std::move(fail));
  service
      ->loadMessagesAsync(static_cast<TeCore::Svc::VIEW_TYPES>(folder), static_cast<unsigned>(page),
                          list_page_size())
      .detach();
}

void core_message_source::search(std::u16string text, results_done done, failed fail) {
  auto service = new_message_service();
  start<std::vector<TeCore::Mdl::Message>>(*service, std::move(done), std::move(fail));
  std::vector<TeCore::Mdl::Message> unused;
  service->searchMessagesAsync(std::move(text), unused, 0).detach();
}

void core_message_source::wait_for_address_book(std::function<void()> done) {
  auto contacts = new_contact_service();
  // Reads wait for the refresh under way (or make one) and never fail.
  requests_.start(*contacts,
                  requests::ignoring_value([done = std::move(done)](core_message_source&) { done(); }), {},
                  requests::policy::every);
  contacts->getContactBookAsync().detach();
}

}  // namespace TeGui
