/*
 * Keeps the signal and battery inputs in step with the session. attached() subscribes and paints
 * the current status once; after that on_signal() repaints, either from the status a signal
 * carries or, on a bind change, from one fetched anew. show_status() and show_unknown() are the
 * two ways to paint, and both write levels through set_level().
 */
#include "status/mobile_status.h"

#include <cstdint>
#include <string>

#include "base/core_links.h"
#include "engine/controls/controls.h"
#include "engine/css/selection.h"
#include "tecore/session/actions.h"

namespace TeGui {

using engine::dom::Element;

namespace {

constexpr int kFullBattery = 100;

// The attribute too: at the page's load the inputs' controls may not be
// attached yet, and they take their first value from it.
void set_level(const Element& input, int value) {
  Element(input).set_attribute("value", std::to_string(value));
  engine::controls::set_value(input, std::int64_t{value});
}

// An offline phone's levels are unknown: no level, and the inputs marked so.
void show_unknown(const Element& dashboard) {
  for (const char* selector : {"input[type=progress][name=signal]", "input[type=progress][name=battery]"}) {
    Element input = engine::css::select_first(dashboard, selector);
    if (!input.is_valid()) continue;
    input.set_attribute("unknown", "");
    set_level(input, 0);
  }
}

}  // namespace

mobile_status::mobile_status() : ElementHandler(engine::events::kBehaviorGroup) {}

void mobile_status::attached(const Element& self) {
  element_ = self;
  session_ = core().signals->session_changed.connect(
      [this](int action, const boost::any& value) { on_signal(action, value); });
  // Fetched once here, since the inputs would otherwise wait for the next signal to get their
  // levels.
  TeCore::Mdl::mobile_status status;
  core().sessions->get_mobile_status(status);
  show_status(status);
}

void mobile_status::detached(const Element& self) {
  session_.disconnect();
  ElementHandler::detached(self);
}

void mobile_status::on_signal(int action, const boost::any& value) {
  if (action == TeCore::Svc::MOBILE_BIND_CHANGED) {
    // The signal's own value is not read; the session is asked whether the phone is online, and
    // its levels are fetched only then.
    if (!core().sessions->is_mobile_online()) return show_unknown(element_);
    TeCore::Mdl::mobile_status status;
    core().sessions->get_mobile_status(status);
    return show_status(status);
  }
  if (action != TeCore::Svc::MOBILE_STATUS) return;
  // The pointer form of any_cast gives null for a value of another type, so such a signal leaves
  // the inputs as they are.
  if (const auto* status = boost::any_cast<TeCore::Mdl::mobile_status>(&value)) show_status(*status);
}

void mobile_status::show_status(const TeCore::Mdl::mobile_status& status) {
  Element signal = engine::css::select_first(element_, "input[type=progress][name=signal]");
  if (!signal.is_valid()) return;
  signal.remove_attribute("unknown");
  set_level(signal, status.signal);
  Element battery = engine::css::select_first(element_, "input[type=progress][name=battery]");
  if (!battery.is_valid()) return;
  battery.remove_attribute("unknown");
  // 100 still counts as a level: it clears "charging" and is written. 101 takes the other branch,
  // where set_level() is not called and the input keeps what it showed.
  if (status.battery <= kFullBattery) {
    battery.remove_attribute("charging");
    set_level(battery, status.battery);
  } else {
    battery.set_attribute("charging", "");
  }
}

}  // namespace TeGui
