/*
 * Converts between the UTF-16 of the callers and the UTF-8 of the controls at each read and write,
 * so no converted copy is kept.
 */
#include "common/control_text.h"

#include "engine/controls/controls.h"
#include "tecore/util/utf.h"

namespace TeGui {

std::u16string control_text(const engine::dom::Element& control) {
  if (!control.is_valid()) return {};
  return TeCore::utf8_to_utf16(engine::controls::value_text(control));
}

void set_control_text(const engine::dom::Element& control, const std::u16string& text) {
  if (control.is_valid()) engine::controls::set_value(control, TeCore::utf16_to_utf8(text));
}

}  // namespace TeGui
