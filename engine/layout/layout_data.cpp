#include "layout/layout_data.h"

#include "layout/inline_flow.h"

namespace engine::layout {

// Out of line, where `InlineFlow` is complete.
LayoutData::LayoutData() = default;
LayoutData::~LayoutData() = default;

}  // namespace engine::layout
