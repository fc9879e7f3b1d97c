#pragma once
// The GUI test bench, the one way to test a page, a window or a view: a
// page of the program's own resources in the headless engine, every
// behavior registered as the program registers them (into a registry of the
// bench's own), windows on the headless host, the real core (core_bench:
// the real services against the service simulator in this process) with
// its signals bridged to the loop as the main frame bridges them, the
// process-wide GUI task queue, and a virtual clock. core() points at the
// bench's core while it lives. Helpers click, type, pick menu items and
// read what the page shows; each pumps the loop until nothing is left to
// run.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/behavior_registration.h"
#include "base/gui_dispatch.h"
#include "engine/events/behavior.h"
#include "engine/testing/test_page.h"
#include "testing/core_bench.h"
#include "testing/window_recorder.h"

namespace TeGui::testing {

class GuiBench {
 public:
  GuiBench();
  ~GuiBench();
  GuiBench(const GuiBench&) = delete;
  GuiBench& operator=(const GuiBench&) = delete;

  // Loads one of the program's pages ("res:<id>.html") and pumps.
  bool load_page(int id);

  engine::testing::TestPage& page() { return page_; }
  engine::loop::HeadlessLoop& loop() { return page_.loop(); }
  engine::events::BehaviorRegistry& registry() { return registry_; }
  // The real core and the simulator it talks to.
  core_bench& core() { return core_; }
  TeCore::Svc::SignalManager& signals() { return core_.signals(); }
  TeCore::Svc::session_manager& sessions() { return core_.sessions(); }
  const std::vector<boost::shared_ptr<bench_login_service>>& login_services() const {
    return core_.login_services();
  }
  // Windows with pages of their own, on the bench's loop.
  recording_window_host& windows() { return windows_; }
  engine::page::PageView& page(engine::loop::WindowId window) { return *windows_.page(window); }
  engine::dom::Element find(engine::loop::WindowId window, std::string_view selector);
  gui_dispatch& dispatch() { return dispatch_; }
  engine::loop::WindowId frame() const { return frame_; }

  // Runs everything that is ready; `advance` moves the virtual clock, and
  // the core's reconnect clock with it.
  void pump() { page_.pump(); }
  void advance(int ms);
  // Pumps (after advancing the clock by `advance_ms`) until `done` holds;
  // between rounds it waits for a request of the GUI to start or end, a
  // little at a time, since signals and other work wake it too. False when
  // `limit` passed first.
  bool pump_until(const std::function<bool()>& done, int advance_ms = 0,
                  std::chrono::seconds limit = std::chrono::seconds(60));
  // Pumps until no request of the GUI is out and no GUI task waits, twice
  // in a row, since a task may start another request. False (and the
  // calling test fails, naming `what`) when that never came.
  bool settle(std::string_view what = "the GUI's requests", int advance_ms = 0);
  // For benchmarks: `settle` without a deadline.
  void pump_until_idle(int advance_ms = 0);
  // Brings the simulator's address book as it is now into the core's copy,
  // as a signed-in program holds it before its pages read contacts, and
  // pumps until the copy holds contact `id`. False when it never came.
  bool load_contact(int id);

  // Page access by selector; a missing element fails the calling test.
  engine::dom::Element find(std::string_view selector) const;
  bool exists(std::string_view selector) const;
  std::string text(std::string_view selector) const;
  std::string attribute(std::string_view selector, std::string_view name) const;
  void click(std::string_view selector);
  void type(std::string_view selector, std::string_view text);
  // Raises the menu-item click that choosing `item` in an open menu raises.
  void pick_menu_item(std::string_view item);

  // A modal window on the GUI thread, as a message box puts up.
  void open_modal_box();
  void close_modal_box();

  // Messages that reached the frame window, by message number.
  int frame_messages(unsigned message) const;
  // Called with each message as it reaches the frame window.
  std::function<void(const engine::loop::Message&)> on_frame_message;

 private:
  std::intptr_t frame_proc(const engine::loop::Message& message);
  // Nothing out and nothing queued, before and after one more pump.
  bool idle_twice();

  core_bench core_;
  engine::events::BehaviorRegistry registry_;
  std::unique_ptr<behavior_set> behaviors_;
  std::unique_ptr<behavior_set> runtime_;
  engine::testing::TestPage page_;
  recording_window_host windows_{page_.loop(), page_.resources(), registry_};
  gui_dispatch dispatch_;
  engine::loop::WindowId frame_ = 0;
  engine::loop::WindowId modal_box_ = 0;
  std::map<unsigned, int> frame_messages_;
};

}  // namespace TeGui::testing
