#pragma once
// Pages that land in a column which already holds bubbles: a later page,
// or the page around a message asked for in a window that is open. The
// model decided where each bubble goes and which links the page leaves;
// here they are laid, and the day separators laid again.

#include "conversation/thread_model.h"
#include "conversation/thread_page.h"
#include "engine/dom/element.h"

namespace TeGui {

struct merged_bubbles {
  engine::dom::Element first;  // the oldest bubble inserted; invalid when none was
  engine::dom::Element last;   // the newest
};

// `change` is a page the model joined (placement::join).
merged_bubbles merge_page(engine::dom::Element panel, const thread_templates& templates,
                          const thread_page_change& change);

// A separator before the first bubble of each day, and nowhere else.
void lay_separators(engine::dom::Element panel, const thread_templates& templates);

}  // namespace TeGui
