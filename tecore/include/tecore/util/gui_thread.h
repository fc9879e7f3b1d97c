#pragma once
// The thread that paints the program's windows. The core keeps it from
// waiting on the network, or on a turn that another thread holds across a
// request: a read on it answers from the caches as they are and leaves the
// refresh to a worker. A wait that would happen anyway is a fault, reported
// to the handler the GUI's tests set.

#include <thread>

namespace TeCore::Util {

// The calling thread becomes the GUI's (the default id: none is).
void mark_gui_thread(std::thread::id id = std::this_thread::get_id());
bool on_gui_thread();

// Called on the GUI thread just before it would wait, with what it waits for;
// null (the default) lets it wait.
using gui_wait_handler = void (*)(const char* what);
void set_gui_wait_handler(gui_wait_handler handler);
// Calls the handler when the calling thread is the GUI's.
void check_gui_may_wait(const char* what);

}  // namespace TeCore::Util
