/*
 * Turns each callback of an event handler into a short text line, so that a test can compare a
 * whole sequence of events with one string. Several Recorders can share one Journal, which then
 * shows the order in which they were called relative to each other. The test may set the reply
 * functions to decide what the mouse and behavior callbacks return; without them these return
 * false.
 */
#pragma once

// A handler that writes what it hears into a journal, for event-order tests.
#include <functional>
#include <string>
#include <vector>

#include "engine/events/event_handler.h"

namespace engine::testing {

struct Journal {
  std::vector<std::string> lines;
  void add(std::string line) { lines.push_back(std::move(line)); }
  // Joins the lines with ", " and empties the journal, so the next call reports only what came
  // later. With nothing recorded the result is an empty string.
  std::string take() {
    std::string out;
    for (const auto& line : lines) out += (out.empty() ? "" : ", ") + line;
    lines.clear();
    return out;
  }
};

// "v" marks the sinking phase, "^" everything else.
inline std::string phase_of(const events::EventBase& e) { return e.sinking() ? "v" : "^"; }

class Recorder : public events::EventHandler {
 public:
  Recorder(std::string name, Journal& journal, unsigned mask = events::kAllGroups)
      : EventHandler(mask), name_(std::move(name)), journal_(journal) {}

  std::function<bool(const dom::Element&, events::MouseEvent&)> mouse_reply;
  std::function<bool(const dom::Element&, events::BehaviorEvent&)> event_reply;
  std::function<void(const dom::Element&)> on_detached;

  void attached(const dom::Element& /*self*/) override { journal_.add(name_ + " attached"); }
  void detached(const dom::Element& self) override {
    journal_.add(name_ + " detached");
    // Runs after the line is added, so whatever the hook records follows "detached".
    if (on_detached) on_detached(self);
  }
  bool on_mouse(const dom::Element& self, events::MouseEvent& e) override {
    // The flag is masked out because phase_of already shows it: code 3 gives "av3" while sinking
    // and "a^3" otherwise, for a recorder named "a".
    journal_.add(name_ + phase_of(e) + std::to_string(e.code() & ~events::kSinkingFlag));
    return mouse_reply ? mouse_reply(self, e) : false;
  }
  bool on_key(const dom::Element& /*self*/, events::KeyEvent& e) override {
    // Sinking keys are left out, so the line needs no phase mark.
    if (!e.sinking())
      journal_.add(name_ + " key" + std::to_string(e.cmd) + ":" + std::to_string(e.key_code) + "/" +
                   std::to_string(e.alt_state));
    return false;
  }
  bool on_focus(const dom::Element& /*self*/, events::FocusEvent& e) override {
    if (e.sinking()) return false;
    // Every command other than kFocusGot is written as "lost".
    journal_.add(name_ + (e.cmd == events::kFocusGot ? " got " : " lost ") + e.target.attribute("id") +
                 " other=" + e.other.attribute("id") + (e.by_mouse ? " by mouse" : ""));
    return false;
  }
  bool on_timer(const dom::Element& self, unsigned id) override {
    journal_.add(name_ + " timer " + self.attribute("id") + "/" + std::to_string(id));
    return false;
  }
  bool on_event(const dom::Element& self, events::BehaviorEvent& e) override {
    journal_.add(name_ + phase_of(e) + std::to_string(e.cmd) + "(" + std::to_string(e.reason) + ")");
    return event_reply ? event_reply(self, e) : false;
  }
  bool on_method_call(const dom::Element& /*self*/, events::MethodCall& call) override {
    journal_.add(name_ + " method " + std::to_string(call.method));
    // Unlike the other callbacks, this one reports true without a hook to change it.
    return true;
  }

 private:
  std::string name_;
  // Held by reference: the journal must outlive the recorder.
  Journal& journal_;
};

}  // namespace engine::testing
