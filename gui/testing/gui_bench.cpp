/*
 * Runs a GUI test on one thread: a page, its loop and a frame window are joined to a core whose
 * requests finish on workers. Actions such as clicks go to the page, and the pumping methods then
 * alternate between running the loop and waiting for workers until a condition holds. Time in the
 * page moves only when a test advances it, while the limits on waiting are real time.
 */
#include "testing/gui_bench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "base/element_monitor.h"
#include "base/gui_task_queue.h"
#include "base/program_resources.h"
#include "common/requests_in_flight.h"
#include "engine/css/selection.h"
#include "engine/events/event_types.h"
#include "tecore/services/contact_service.h"

namespace TeGui::testing {

GuiBench::GuiBench()
    : behaviors_(register_behaviors(registry_)),
      runtime_(runtime_behaviors(registry_)),
      page_(registry_),
      dispatch_(page_.loop(), core_.signals()) {
  page_.resources() = program_resources();
  // Linking marks the constructing thread as the GUI's, so the bench must be built on the thread
  // that runs the test.
  core_.link();
  frame_ = page_.loop().create_window([this](const engine::loop::Message& m) { return frame_proc(m); });
  dispatch_.attach_frame(frame_);
}

GuiBench::~GuiBench() {
  // The order of the program's shutdown: the loop has ended, queued tasks go
  // unrun, then the monitors leave their elements before the page goes.
  dispatch_.shutdown();
  monitor_table::instance().clear();
}

void GuiBench::advance(int ms) {
  page_.advance(ms);
  // The session manager's reconnect waits have a clock of their own; moved by the same amount, the
  // two stay in step.
  core_.reconnect_clock().advance(std::chrono::milliseconds(ms));
}

bool GuiBench::load_page(int id) {
  bool loaded = page_.view().load_page(id);
  pump();
  return loaded;
}

engine::dom::Element GuiBench::find(std::string_view selector) const {
  engine::dom::Element found = page_.find(selector);
  // A miss is recorded as a test failure but does not stop the test: the caller still gets the
  // invalid element.
  EXPECT_TRUE(found.is_valid()) << "no element matches " << selector;
  return found;
}

engine::dom::Element GuiBench::find(engine::loop::WindowId window, std::string_view selector) {
  engine::dom::Element found = engine::css::select_first(page(window).root(), selector);
  EXPECT_TRUE(found.is_valid()) << "no element in the window matches " << selector;
  return found;
}

bool GuiBench::exists(std::string_view selector) const { return page_.find(selector).is_valid(); }

std::string GuiBench::text(std::string_view selector) const { return find(selector).text(); }

std::string GuiBench::attribute(std::string_view selector, std::string_view name) const {
  return find(selector).attribute(name);
}

namespace {

bool gui_idle() { return requests_in_flight::instance().count() == 0 && gui_task_queue::instance().empty(); }

}  // namespace

bool GuiBench::pump_until(const std::function<bool()>& done, int advance_ms, std::chrono::seconds limit) {
  using clock = std::chrono::steady_clock;
  const auto give_up = clock::now() + limit;
  for (;;) {
    // Read before the pump and the check, so that a request changing during either is noticed by
    // the wait below instead of being slept through.
    const auto seen = requests_in_flight::instance().changes();
    if (advance_ms > 0) advance(advance_ms);
    pump();
    // Tested before the limit, so the condition gets at least one look even when the limit is
    // zero.
    if (done()) return true;
    const auto now = clock::now();
    if (now >= give_up) return false;
    // Queued tasks are run at once by the next round. Otherwise the wait is cut at 20 ms, because
    // the condition may depend on something the request count does not show.
    if (gui_task_queue::instance().empty())
      requests_in_flight::instance().wait_for_change(seen,
                                                     std::min(give_up, now + std::chrono::milliseconds(20)));
  }
}

bool GuiBench::idle_twice() {
  if (!gui_idle()) return false;
  // Pumping can itself start a request or queue a task, so one idle look is not enough; it must
  // still be idle afterwards.
  pump();
  return gui_idle();
}

bool GuiBench::settle(std::string_view what, int advance_ms) {
  const bool settled = pump_until([this] { return idle_twice(); }, advance_ms);
  EXPECT_TRUE(settled) << "waited for " << what << " to end, with " << requests_in_flight::instance().count()
                       << " still out";
  return settled;
}

void GuiBench::pump_until_idle(int advance_ms) {
  // Each time the limit of pump_until runs out, the wait starts afresh, so this returns only once
  // the bench is idle.
  while (!pump_until([this] { return idle_twice(); }, advance_ms)) {
  }
}

void GuiBench::click(std::string_view selector) { page_.click(find(selector)); }

void GuiBench::type(std::string_view selector, std::string_view text) { page_.type(find(selector), text); }

void GuiBench::pick_menu_item(std::string_view item) {
  page_.view().send_event(find(item), engine::events::kMenuItemClick);
  pump();
}

void GuiBench::open_modal_box() {
  // The box only has to exist for the loop to be modal, so its procedure answers 0 to every
  // message. One at a time: the handle kept here is the one closed later.
  modal_box_ = loop().create_window([](const engine::loop::Message&) { return std::intptr_t{0}; });
  loop().enter_modal(modal_box_);
}

void GuiBench::close_modal_box() {
  loop().leave_modal();
  loop().destroy_window(modal_box_);
  modal_box_ = 0;
  pump();
}

int GuiBench::frame_messages(unsigned message) const {
  auto found = frame_messages_.find(message);
  return found == frame_messages_.end() ? 0 : found->second;
}

std::intptr_t GuiBench::frame_proc(const engine::loop::Message& message) {
  // Counted before the hook and the dispatcher run, so a hook that asks for the count finds its
  // own message included.
  ++frame_messages_[message.message];
  if (on_frame_message) on_frame_message(message);
  return dispatch_.frame_message(message) ? 1 : 0;
}

bool GuiBench::load_contact(int id) {
  // The copy is marked out of date, so that a worker fetches the book again.
  TeCore::Svc::ContactService::invalid_data();
  TeCore::Svc::ContactService::refresh_in_background();
  return pump_until([id] {
    // A fresh contact for each look, so that nothing from an earlier round can satisfy the test.
    TeCore::Mdl::Contact held;
    TeCore::Svc::ContactService::peek_contact_by_id(held, id);
    return held.id == id;
  });
}

}  // namespace TeGui::testing
