/*
 * Remembers which thread is the GUI thread and tells an installed handler when that thread is
 * about to wait.
 */
#include "tecore/util/gui_thread.h"

#include <atomic>

namespace TeCore::Util {
namespace {

std::atomic<std::thread::id> gui_thread_id{};
std::atomic<gui_wait_handler> wait_handler{nullptr};

}  // namespace

void mark_gui_thread(std::thread::id id) { gui_thread_id = id; }

bool on_gui_thread() {
  const std::thread::id gui = gui_thread_id;
  // A default id belongs to no running thread; until one is marked, the answer is false
  // everywhere.
  return gui != std::thread::id() && gui == std::this_thread::get_id();
}

void set_gui_wait_handler(gui_wait_handler handler) { wait_handler = handler; }

void check_gui_may_wait(const char* what) {
  if (!on_gui_thread()) return;
  if (gui_wait_handler handler = wait_handler) handler(what);
}

}  // namespace TeCore::Util
