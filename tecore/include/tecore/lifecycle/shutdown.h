#pragma once
// The orderly end of the core. The program calls shutdown() once, on its GUI
// thread, after its own exit path (sign-off, APP_EXITING) and before it
// returns from main or calls exit():
//
//   1. no new session, reconnect or restore starts, and reconnect waits end;
//   2. the push channel stops;
//   3. a running update download is cancelled;
//   4. detached workers (the sign-out request, service threads, push
//      dispatch) get `grace` to finish;
//   5. settings and history are saved.
//
// When it returns false, some worker still runs and may touch the
// process-wide objects: the program must then end with std::quick_exit (or
// _exit), which destroys no static object. When it returns true, returning
// from main is safe.

#include <chrono>

namespace TeCore {

inline constexpr std::chrono::milliseconds kShutdownGrace{2000};

bool shutdown(std::chrono::milliseconds grace = kShutdownGrace);

}  // namespace TeCore
