#pragma once
// Pages that land in a column which already holds bubbles: a later page,
// or the page around a message asked for in a window that is open. Each
// bubble goes where its time puts it, one already shown is not shown twice,
// a gap left beside the page gets a later link (it loads what follows the
// bubble before it), and the day separators are laid again.

#include <vector>

#include "conversation/thread_page.h"
#include "engine/dom/element.h"
#include "tecore/model/message.h"

namespace TeGui {

struct merged_bubbles {
  engine::dom::Element first;  // the oldest bubble inserted; invalid when none was
  engine::dom::Element last;   // the newest
};

// `page` is newest first. `earlier` and `later`: the service has more
// messages before (after) the page.
merged_bubbles merge_page(engine::dom::Element panel, const thread_templates& templates,
                          const std::vector<TeCore::Mdl::Message>& page, bool earlier, bool later);

// A separator before the first bubble of each day, and nowhere else.
void lay_separators(engine::dom::Element panel, const thread_templates& templates);

}  // namespace TeGui
