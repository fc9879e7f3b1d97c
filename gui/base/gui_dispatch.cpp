#include "base/gui_dispatch.h"

#include "base/window_messages.h"

namespace TeGui {

gui_dispatch::gui_dispatch(engine::loop::MessageLoop& loop, TeCore::Svc::SignalManager& signals,
                           gui_task_queue& tasks)
    : loop_(loop), signals_(signals), tasks_(tasks) {}

gui_dispatch::~gui_dispatch() { shutdown(); }

void gui_dispatch::attach_frame(engine::loop::WindowId frame) {
  tasks_.wake().set(loop_, frame);
  signal_wake_.set(loop_, frame);
  loop_.set_filter([this](const engine::loop::Message& message) { return filter(message); });
  ready_ = signals_.ready.connect([this](int action, boost::any value) { on_ready(action, value); });
  attached_ = true;
  // Signals queued before the connection raised their ready signal into
  // nothing: one wake delivers them now rather than with the next signal.
  signal_wake_.post(WM_PROCESS_SIGNALS);
}

bool gui_dispatch::frame_message(const engine::loop::Message& message) {
  if (message.message == WM_PROCESS_SIGNALS) {
    signals_.processSignals();
    return true;
  }
  return message.message == WM_NULL;
}

void gui_dispatch::shutdown() {
  if (!attached_) return;
  attached_ = false;
  ready_.disconnect();
  signal_wake_.clear();  // a worker inside on_ready has finished its post
  tasks_.wake().clear();
  loop_.set_filter({});
  tasks_.discard_all();
}

bool gui_dispatch::filter(const engine::loop::Message& /*message*/) {
  if (loop_.modal_depth() == 0 && !tasks_.empty()) tasks_.run_all();
  return false;  // the message itself goes on to its window
}

void gui_dispatch::on_ready(int /*action*/, const boost::any& /*value*/) {
  signal_wake_.post(WM_PROCESS_SIGNALS);
}

}  // namespace TeGui
