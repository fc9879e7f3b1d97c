#include "conversation/core_thread_source.h"

#include <string>
#include <utility>
#include <vector>

#include "base/core_links.h"

namespace TeGui {

using TeCore::Mdl::Message;

core_thread_source::core_thread_source(monitor_token element) { requests_.bind(element); }

core_thread_source::~core_thread_source() = default;

bool core_thread_source::online() const {
  return !core().sessions || core().sessions->network_state() == TeCore::Svc::session_manager::NETWORK_ONLINE;
}

// Every reply is delivered: which page is still wanted is the model's call.
core_thread_source::service_ptr core_thread_source::start(waiting callbacks) {
  const unsigned number = ++last_number_;
  waiting_.emplace(number, std::move(callbacks));
  auto service = new_message_service();
  const auto reader = [number](bool ok) {
    return [number, ok](boost::any value) -> requests::work {
      return [number, ok, value = std::move(value)](core_thread_source& source) {
        source.answer(number, ok, value);
      };
    };
  };
  requests_.start(*service, reader(true), reader(false), requests::policy::every);
  return service;
}

void core_thread_source::answer(unsigned number, bool ok, const boost::any& value) {
  const auto found = waiting_.find(number);
  if (found == waiting_.end()) return;
  const waiting callbacks = std::move(found->second);
  waiting_.erase(found);
  if (callbacks.page || callbacks.page_failed) {
    if (ok && callbacks.page) {
      const auto* page = boost::any_cast<std::vector<Message>>(&value);
      callbacks.page(page ? *page : std::vector<Message>());
    } else if (!ok && callbacks.page_failed) {
      const auto* text = boost::any_cast<std::u16string>(&value);
      callbacks.page_failed(text ? *text : std::u16string());
    }
    return;
  }
  if (ok && callbacks.removed) callbacks.removed();
  if (!ok && callbacks.remove_failed) callbacks.remove_failed();
}

void core_thread_source::load_page(const thread_request& request, page_done done, load_failed failed) {
  service_ptr service = start({std::move(done), std::move(failed), {}, {}});
  std::vector<Message> scratch;
  service->getMessagesByThreadAsync(request.thread_id, request.key, scratch, request.message_id,
                                    request.around, request.older);
}

void core_thread_source::remove_message(int id, std::function<void()> done, std::function<void()> failed) {
  service_ptr service = start({{}, {}, std::move(done), std::move(failed)});
  service->removeMessagesAsync({id}).detach();
}

}  // namespace TeGui
