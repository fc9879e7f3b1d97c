#pragma once
// How the program keeps its heap in bounds across sign-ins (glibc malloc).
// The program calls these, and so do the benchmarks that stand for it.

#include <malloc.h>

#include <atomic>
#include <thread>

#include "tecore/services/contact_service.h"

namespace TeGui {

// A sign-out has just let go of the account's address book and lists, or a
// read of the address book of its temporaries: the free pages of every arena
// go back to the system instead of waiting there for a next sign-in.
inline void release_free_heap() { malloc_trim(0); }

// A window has closed: the free pages its page and lists leave go back too,
// but off the GUI thread, as a trim of a big heap walks all of it. Asks that
// come while a trim runs make it run once more rather than start another.
inline void release_free_heap_soon() {
  static std::atomic<unsigned> asks{0};
  if (asks.fetch_add(1) != 0) return;
  std::thread([] {
    unsigned served = 0;
    do {
      served = asks.load();
      release_free_heap();
    } while (asks.fetch_sub(served) != served);
  }).detach();
}

// The core runs each request on a thread of its own, and glibc gives busy
// threads arenas of their own (up to eight per core), each keeping the
// pages it freed: a big address book read on one thread and copied on
// another left hundreds of megabytes held after a few sign-ins. Threads that
// mostly wait on the network lose nothing by sharing two.
// Reading the address book takes buffers of megabytes (the reply, its text,
// the parser's pool). glibc maps such a block on its own and unmaps it when
// freed, but the first such free raises its threshold to the block's size, so
// that from then on every one came from an arena and stayed held there: 30 to
// 40 MB more after each later sign-in. A fixed threshold keeps big blocks
// mapped, and given back whole as soon as they are freed.
// The small pieces of the read (texts, rows) are freed in between others
// that stay, where no threshold helps: they are given back after each read.
// Call it first thing, before any thread starts.
inline void bound_heap_arenas() {
  mallopt(M_ARENA_MAX, 2);
  mallopt(M_MMAP_THRESHOLD, 256 << 10);
  TeCore::Svc::ContactService::set_after_refresh(release_free_heap);
}

}  // namespace TeGui
