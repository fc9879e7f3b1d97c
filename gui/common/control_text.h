#pragma once
// The value of an editor as the controls hold it (UTF-8), read and written
// as the core's UTF-16 text. A missing element reads as empty and takes no
// text.

#include <string>

#include "engine/dom/element.h"

namespace TeGui {

std::u16string control_text(const engine::dom::Element& control);
void set_control_text(const engine::dom::Element& control, const std::u16string& text);

}  // namespace TeGui
