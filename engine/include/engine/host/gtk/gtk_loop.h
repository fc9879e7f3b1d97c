#pragma once

#include "engine/loop/headless_loop.h"

typedef struct _GSource GSource;
typedef struct _GMainContext GMainContext;

namespace engine::host {

// The message loop of the running program: the engine's queue and timers
// (the headless loop's, on the steady clock) held by a GLib source on the
// default main context, so GTK's events and ours run on one thread in one
// loop. Posting from any thread wakes the context; a nested GTK loop (a
// dialog) keeps delivering, with the modal hold deciding what waits.
class GtkLoop : public loop::HeadlessLoop {
 public:
  GtkLoop();
  ~GtkLoop() override;
  GtkLoop(const GtkLoop&) = delete;
  GtkLoop& operator=(const GtkLoop&) = delete;

  // Iterates the main context until quit; returns the quit code.
  int run() override;

  // GLib's source functions for the queue (gboolean and gint are int).
  static int prepare_source(GSource* source, int* timeout);
  static int check_source(GSource* source);
  static int dispatch_source(GSource* source);

 protected:
  void wake() override;

 private:
  int timeout_ms() const;

  GMainContext* context_;
  GSource* source_;
};

}  // namespace engine::host
