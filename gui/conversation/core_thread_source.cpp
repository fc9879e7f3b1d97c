/*
 * Runs page loads and removals on a message service made anew for each call, and hands the outcome
 * to the caller's callbacks through the request adapter. In both requests the callbacks are
 * registered before the asynchronous call starts, so that a quick reply finds them in place.
 */
#include "conversation/core_thread_source.h"

#include <string>
#include <utility>
#include <vector>

#include "base/core_links.h"

namespace TeGui {

using TeCore::Mdl::Message;

core_thread_source::core_thread_source(monitor_token element) { requests_.bind(element); }

bool core_thread_source::online() const {
  // Without a session manager the source counts as online.
  return !core().sessions || core().sessions->network_state() == TeCore::Svc::session_manager::NETWORK_ONLINE;
}

void core_thread_source::load_page(const thread_request& request, page_done done, load_failed failed) {
  auto service = new_message_service();
  requests_.start(
      *service,
      requests::payload<std::vector<Message>>(
          [done = std::move(done)](core_thread_source&, std::vector<Message> page) {
            done(std::move(page));
          }),
      requests::payload<std::u16string>(
          [failed = std::move(failed)](core_thread_source&, std::u16string text) { failed(text); }),
      requests::policy::every);
  std::vector<Message> scratch;
  service->getMessagesByThreadAsync(request.thread_id, request.key, scratch, request.message_id,
                                    request.around, request.older);
}

void core_thread_source::remove_message(int id, std::function<void()> done, std::function<void()> failed) {
  auto service = new_message_service();
  // Both callbacks drop what the reply carries, so the caller learns only whether the removal
  // worked, not the error text that load_page passes on.
  requests_.start(*service,
                  requests::ignoring_value([done = std::move(done)](core_thread_source&) { done(); }),
                  requests::ignoring_value([failed = std::move(failed)](core_thread_source&) { failed(); }),
                  requests::policy::every);
  service->removeMessagesAsync({id}).detach();
}

}  // namespace TeGui
