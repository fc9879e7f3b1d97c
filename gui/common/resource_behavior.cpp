/*
 * Looks up an element's message by key when the behavior is attached, and replaces the element's
 * text only if both key and message are non-empty, so the page's own text is the fallback.
 */
#include "common/resource_behavior.h"

#include "base/element_settings.h"
#include "base/messages_table.h"
#include "tecore/util/utf.h"

namespace TeGui {

ResourceBehavior::ResourceBehavior(engine::events::BehaviorRegistry& registry)
    : Behavior("resource", 0, registry) {}

void ResourceBehavior::attached(const engine::dom::Element& element) {
  std::string key = setting_text(element, "-key").value_or("");
  if (key.empty()) return;
  const std::u16string& text = lookup_message(TeCore::utf8_to_utf16(key));
  if (text.empty()) return;
  engine::dom::Element(element).set_text(TeCore::utf16_to_utf8(text));
}

}  // namespace TeGui
