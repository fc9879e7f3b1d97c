#include "compose/send_view.h"

#include "app/app_events.h"
#include "app/window_messages.h"
#include "engine/controls/controls.h"
#include "engine/css/selection.h"
#include "tecore/util/utf.h"
#include "views/page_ids.h"
#include "views/page_loading.h"

namespace TeGui {

send_view::send_view(const view_frame& frame) : frame_(frame) {
  frame_.set_title(kComposeTitle);
  load_page(frame_.page(), PAGE_COMPOSE);
  root_ = frame_.page().root();
  if (root_.is_valid()) frame_.page().attach_handler(root_, this, engine::events::kAllGroups);
}

send_view::~send_view() {
  if (root_.is_valid()) frame_.page().detach_handler(root_, this);
}

std::optional<std::intptr_t> send_view::handle(const engine::loop::Message& message) {
  engine::page::PageView& page = frame_.page();
  if (message.message == WM_COMPOSE) {
    engine::dom::Element text_box = engine::css::select_first(page.root(), "#msg-txt");
    if (text_box.is_valid()) page.set_focus(text_box);
    return 0;
  }
  if (message.message == WM_SET_COMPOSE_TEXT) {
    engine::dom::Element panel = engine::css::select_first(page.root(), "#message-input-panel");
    if (!panel.is_valid() || message.wparam == 0) return 0;
    // A forward into an open compose window keeps the user's draft: the
    // forwarded text goes below it.
    const auto* forwarded = reinterpret_cast<const std::u16string*>(message.wparam);
    engine::dom::Element text_box = engine::css::select_first(page.root(), "#msg-txt");
    std::u16string draft = text_box.is_valid() ? TeCore::utf8_to_utf16(engine::controls::value_text(text_box))
                                               : std::u16string();
    if (draft.empty()) {
      page.send_event(panel, EV_SET_COMPOSE_TEXT, message.wparam);
      return 0;
    }
    std::u16string text = draft + u"\n" + *forwarded;
    page.send_event(panel, EV_SET_COMPOSE_TEXT, reinterpret_cast<std::uintptr_t>(&text));
    return 0;
  }
  return std::nullopt;
}

}  // namespace TeGui
