/*
 * Runs the grouped list's loads, searches and deletes on service workers and hands their replies
 * on through one request adapter bound to the panel. Each of these calls makes its own service,
 * registers its handlers and only then starts the work, so that a quick reply still finds its
 * handler. The expanded groups and the change signals bypass the adapter and go straight to the
 * core's shared objects; where those are absent, the calls do nothing or give an empty set.
 */
#include "contacts/core_contact_group_source.h"

#include <utility>

#include "base/core_links.h"
#include "base/messages_table.h"
#include "tecore/services/contact_service.h"
#include "tecore/services/message_service.h"

namespace TeGui {

namespace {

contact_group_source::status_map group_panel_status() {
  contact_group_source::status_map status;
  TeCore::Svc::MessageService().get_contact_status(status);
  return status;
}

}  // namespace

core_contact_group_source::core_contact_group_source(monitor_token panel) { requests_.bind(panel); }

core_contact_group_source::~core_contact_group_source() = default;

void core_contact_group_source::load_book(book_done done) {
  using adapter = request_adapter<core_contact_group_source>;
  auto service = new_contact_service();
  // The reader runs on the service's worker, the status read with it.
  requests_.start(
      *service,
      [done = std::move(done)](boost::any value) -> adapter::work {
        book_ptr book;
        // The pointer form of any_cast gives null for a value of another type instead of throwing.
        // `book` then stays as constructed, and `done` still runs with it.
        if (auto* given = boost::any_cast<book_ptr>(&value)) book = std::move(*given);
        // The status is read while this closure is being built, so the read happens on the worker
        // and not when the reply runs. The closure is mutable so that it can move both results
        // into `done`.
        return [done, book = std::move(book), status = group_panel_status()](
                   core_contact_group_source&) mutable { done(std::move(book), std::move(status)); };
      },
      {}, adapter::policy::every);
  service->getContactBookAsync().detach();
}

void core_contact_group_source::search(const std::u16string& text, search_done done) {
  // On a worker, which may wait for the book; the model keeps only the
  // newest search's answer.
  using adapter = request_adapter<core_contact_group_source>;
  using found_contacts = std::vector<TeCore::Mdl::Contact>;
  auto service = new_contact_service();
  requests_.start(*service,
                  adapter::payload<found_contacts>(
                      [done = std::move(done)](core_contact_group_source&, found_contacts found) {
                        done(std::move(found));
                      }),
                  {}, adapter::policy::every);
  service->getMatchedContactsAsync(text, 0).detach();
}

void core_contact_group_source::delete_contact(int id, delete_failed failed) {
  using adapter = request_adapter<core_contact_group_source>;
  auto service = new_contact_service();
  // Only the text travels; the table of texts is read on the GUI thread.
  requests_.watch_failure(*service,
                          adapter::payload<std::u16string>(
                              [failed = std::move(failed)](core_contact_group_source&, std::u16string text) {
                                // A failure that brings no text of its own gets the general
                                // network message.
                                failed(text.empty() ? lookup_message(u"network-error") : text);
                              }));
  service->delContactAsync(id).detach();
}

std::set<unsigned> core_contact_group_source::saved_expanded_groups() {
  return core().history ? core().history->get_expanded_group_ids() : std::set<unsigned>();
}

void core_contact_group_source::save_expanded_groups(const std::set<unsigned>& ids) {
  if (core().history) core().history->set_expanded_group_ids(ids);
}

void core_contact_group_source::watch_changes(change_slot changed) {
  if (!core().signals) return;
  // Both signals get a copy of this slot, so the receiver has only `action` and `value` to tell a
  // contact change from a group change.
  auto slot = [changed = std::move(changed)](int action, boost::any value) { changed(action, value); };
  // Assigning to a scoped connection ends the one it held, so a second call replaces the first
  // receiver.
  contact_connection_ = core().signals->contact_changed.connect(slot);
  group_connection_ = core().signals->group_changed.connect(slot);
}

}  // namespace TeGui
