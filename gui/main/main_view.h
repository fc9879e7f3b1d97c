#pragma once
// The main frame's client: hosts the sign-in page (1000) and the main page
// (1001) in the frame's window. Its parts: the page in the frame
// (frame_page, with compact mode), the sign-in road and the phone's state
// (session_road), the windows it opens (window_openers), the page's events
// that open them (main_page_events) and an offered update
// (update_download).

#include <memory>
#include <string>

#include "engine/events/event_handler.h"
#include "engine/host/window_host.h"
#include "main/frame_page.h"
#include "main/main_page_events.h"
#include "main/main_view_seams.h"
#include "main/session_road.h"
#include "main/update_download.h"
#include "main/window_openers.h"

namespace TeGui {
namespace testing {
class main_view_probe;
}

class MainView : public engine::events::EventHandler {
 public:
  static constexpr unsigned kPhoneWaitTimer = session_road::kPhoneWaitTimer;
  static constexpr unsigned kClientStartTimer = session_road::kClientStartTimer;
  static constexpr int kCompactHeight = frame_page::kCompactHeight;

  MainView(engine::host::WindowHost& windows, engine::loop::WindowId frame,
           engine::events::BehaviorRegistry& behaviors, main_view_seams seams = core_seams());
  ~MainView() override;
  MainView(const MainView&) = delete;
  MainView& operator=(const MainView&) = delete;

  // Connects the signals, loads the sign-in page and starts the automatic
  // sign-in (the frame's WM_CREATE).
  void create();
  // Stores the frame's rectangle and closes every window it opened.
  void destroy();
  // The frame's messages for its client; true when taken.
  bool handle(const engine::loop::Message& message);

  void close_thread_windows() { openers_.close_thread_windows(); }

  bool on_event(const engine::dom::Element& self, engine::events::BehaviorEvent& event) override;
  bool on_timer(const engine::dom::Element& self, unsigned id) override;

 private:
  friend class testing::main_view_probe;  // the tests' view of the parts

  engine::host::WindowHost& windows_;
  engine::loop::WindowId frame_;
  main_view_seams seams_;
  frame_page page_;
  window_openers openers_;
  update_download update_;
  session_road road_;
  main_page_events events_;
};

}  // namespace TeGui
