/*
 * Passes a question to the installed host while the loop is modal for the owner window, or answers
 * at once when no host is installed.
 */
#include "engine/controls/message_box.h"

namespace engine::controls {
namespace {

// Not owned: whoever installs a host must replace or clear it before destroying it.
MessageBoxHost* installed_host = nullptr;

// Leaves the modal state however the host returns.
class ModalScope {
 public:
  ModalScope(loop::MessageLoop& loop, loop::WindowId owner) : loop_(loop) { loop_.enter_modal(owner); }
  ~ModalScope() { loop_.leave_modal(); }
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;

 private:
  loop::MessageLoop& loop_;
};

}  // namespace

MessageBoxHost* message_box_host() { return installed_host; }

void set_message_box_host(MessageBoxHost* host) { installed_host = host; }

MessageAnswer message_box(loop::MessageLoop& loop, const MessageBoxRequest& request) {
  // Without a host, the modal state is never entered.
  if (!installed_host)
    return request.buttons == MessageButtons::yes_no ? MessageAnswer::no : MessageAnswer::ok;
  ModalScope modal(loop, request.owner);
  return installed_host->ask(request);
}

}  // namespace engine::controls
