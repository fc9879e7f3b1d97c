/*
 * Lets the engine's message loop run as a source of GLib's default main context. GLib asks the
 * source how long it may sleep, and when an item is due the dispatch step pumps the loop. Any loop
 * that iterates this context, such as a dialog's, thus delivers the messages too. Once quitting is
 * requested the source is no longer ready.
 */
#include "engine/host/gtk/gtk_loop.h"

#include <glib.h>

#include <algorithm>

namespace engine::host {
namespace {

// GLib allocates this by the size given to g_source_new() and uses its start as the GSource, so
// `base` must stay first.
struct LoopSource {
  GSource base;
  GtkLoop* loop;
};

loop::Clock& steady_clock() {
  static loop::SteadyClock clock;
  return clock;
}

GSourceFuncs& loop_source_funcs();

}  // namespace

GtkLoop::GtkLoop() : HeadlessLoop(steady_clock()), context_(g_main_context_default()) {
  source_ = g_source_new(&loop_source_funcs(), sizeof(LoopSource));
  reinterpret_cast<LoopSource*>(source_)->loop = this;
  // A handler that runs a dialog's nested loop must not stop our messages.
  g_source_set_can_recurse(source_, TRUE);
  g_source_attach(source_, context_);
}

GtkLoop::~GtkLoop() {
  // Destroying takes the source off the context; the unref then drops our own reference.
  g_source_destroy(source_);
  g_source_unref(source_);
}

int GtkLoop::timeout_ms() const {
  if (has_ready_items()) return 0;
  auto due = next_due();
  if (!due) return -1;
  auto wait = (*due - clock().now()).count();
  // An overdue item gives a negative wait, raised to 0. A distant one is cut to 86400000, which
  // fits an int; GLib simply asks again after that.
  return static_cast<int>(std::clamp<long long>(wait, 0, 24LL * 3600 * 1000));
}

int GtkLoop::prepare_source(GSource* source, int* timeout) {
  auto* self = reinterpret_cast<LoopSource*>(source)->loop;
  *timeout = self->quit_requested() ? -1 : self->timeout_ms();
  return *timeout == 0;
}

int GtkLoop::check_source(GSource* source) {
  auto* self = reinterpret_cast<LoopSource*>(source)->loop;
  // Asked after the poll, when an item may have come due.
  return !self->quit_requested() && self->timeout_ms() == 0;
}

int GtkLoop::dispatch_source(GSource* source) {
  reinterpret_cast<LoopSource*>(source)->loop->pump();
  return G_SOURCE_CONTINUE;
}

// Ends a blocking wait, so that the timeout is worked out anew.
void GtkLoop::wake() { g_main_context_wakeup(context_); }

int GtkLoop::run() {
  while (!quit_requested()) g_main_context_iteration(context_, TRUE);
  return quit_code().value_or(0);
}

namespace {

GSourceFuncs& loop_source_funcs() {
  static GSourceFuncs funcs = {
      [](GSource* s, gint* timeout) -> gboolean { return GtkLoop::prepare_source(s, timeout); },
      [](GSource* s) -> gboolean { return GtkLoop::check_source(s); },
      [](GSource* s, GSourceFunc, gpointer) -> gboolean { return GtkLoop::dispatch_source(s); },
      nullptr,
      nullptr,
      nullptr};
  return funcs;
}

}  // namespace
}  // namespace engine::host
