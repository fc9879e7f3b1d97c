#pragma once
// The two roads from other threads to the GUI thread, wired to the loop:
// queued GUI tasks run from the loop's message filter, and the core's ready
// signal becomes one WM_PROCESS_SIGNALS per queued record, which the frame
// answers with processSignals(). Modal loops hold the frame's messages and
// the filter stands aside while one is up, so neither tasks nor signals run
// until the modal window ends.

#include <boost/signals2/connection.hpp>

#include "base/gui_task_queue.h"
#include "base/wake_target.h"
#include "engine/loop/message_loop.h"
#include "tecore/session/signal_manager.h"

namespace TeGui {

class gui_dispatch {
 public:
  gui_dispatch(engine::loop::MessageLoop& loop, TeCore::Svc::SignalManager& signals,
               gui_task_queue& tasks = gui_task_queue::instance());
  ~gui_dispatch();
  gui_dispatch(const gui_dispatch&) = delete;
  gui_dispatch& operator=(const gui_dispatch&) = delete;

  // GUI thread: the main frame's window becomes the wake target, the filter
  // is installed and the ready signal connected. Signals queued before this
  // are delivered by one wake posted at once.
  void attach_frame(engine::loop::WindowId frame);
  // The frame's window procedure offers its messages here first; true when
  // the message was the bridge's.
  bool frame_message(const engine::loop::Message& message);
  // GUI thread, when the loop has ended: no more wake-ups, the ready slot is
  // gone, and tasks still queued are deleted without running.
  void shutdown();

 private:
  bool filter(const engine::loop::Message& message);
  void on_ready(int action, const boost::any& value);

  engine::loop::MessageLoop& loop_;
  TeCore::Svc::SignalManager& signals_;
  gui_task_queue& tasks_;
  wake_target signal_wake_;
  boost::signals2::scoped_connection ready_;
  bool attached_ = false;
};

}  // namespace TeGui
