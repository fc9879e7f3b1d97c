#include "controls/htmlarea.h"

#include "engine/controls/controls.h"
#include "engine/events/key_codes.h"

namespace engine::controls {

HtmlAreaBehavior::HtmlAreaBehavior(events::BehaviorRegistry& registry)
    : Behavior("htmlarea", events::kKeyGroup | events::kMethodGroup, registry) {}

bool HtmlAreaBehavior::on_key(const dom::Element& self, events::KeyEvent& event) {
  if (event.cmd != events::kKeyDown || event.sinking() || event.target != self) return false;
  if (event.alt_state != events::kCtrlKey || event.key_code != events::kVkC) return false;
  clipboard().set_text(self.text());
  return true;
}

bool HtmlAreaBehavior::on_method_call(const dom::Element& self, events::MethodCall& call) {
  if (call.method != kMethodGetValue && call.method != kMethodGetText) return false;
  call.value = self.text();
  return true;
}

}  // namespace engine::controls
