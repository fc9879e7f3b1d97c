#include "main/main_view.h"

#include "views/page_ids.h"
#include "views/page_loading.h"

namespace TeGui {

main_view::main_view(engine::page::PageView& page) : page_(page) {}

bool main_view::create() { return load_page(page_, PAGE_SIGN_IN); }

}  // namespace TeGui
