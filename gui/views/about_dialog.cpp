#include "views/about_dialog.h"

#include <strings.h>

#include "base/string_table.h"
#include "base/window_messages.h"
#include "engine/events/key_codes.h"
#include "tecore/util/utf.h"
#include "views/page_ids.h"
#include "views/page_loading.h"

namespace TeGui {

using namespace engine::events;

about_dialog::about_dialog(engine::host::WindowHost& windows) : windows_(windows) {}

about_dialog::~about_dialog() {
  if (window_ != 0) windows_.destroy(window_);
}

// Centred on its owner, or on the work area when the owner is hidden.
static engine::layout::Rect centred(const engine::host::WindowHost& windows, engine::loop::WindowId owner) {
  engine::layout::Rect around = windows.is_visible(owner) ? windows.rect(owner) : windows.work_area(owner);
  engine::layout::Size size = about_dialog::kSize;
  return {around.x + (around.width - size.width) / 2, around.y + (around.height - size.height) / 2,
          size.width, size.height};
}

void about_dialog::open(engine::loop::WindowId owner) {
  if (window_ != 0) {
    windows_.activate(window_);
    return;
  }
  engine::host::WindowParams params;
  params.owner = owner;
  params.title = TeCore::utf16_to_utf8(load_string(IDS_FRAME_TITLE));
  params.rect = centred(windows_, owner);
  params.style.in_taskbar = false;
  params.style.dialog = true;  // a close box only, and its page's size
  params.icon = "res:app.png";
  // Modal for input only: the frame's messages (the core's signals) keep flowing.
  params.style.modal = true;
  window_ = windows_.create(params, [this](const engine::loop::Message& message) { return proc(message); });
  if (window_ == 0) return;
  engine::page::PageView* page = view();
  page->attach_window_handler(this, kBehaviorGroup | kKeyGroup);
  load_page(*page, PAGE_ABOUT);
  windows_.activate(window_);
}

void about_dialog::end() {
  if (window_ != 0) windows_.message_loop().post({window_, WM_CLOSE, 0, 0});
}

std::intptr_t about_dialog::proc(const engine::loop::Message& message) {
  if (message.message != engine::host::kDestroyMessage) return 0;
  if (engine::page::PageView* page = view()) page->detach_window_handler(this);
  window_ = 0;
  return 0;
}

// A box with one button: Enter takes it, Escape dismisses it; either ends it.
bool about_dialog::on_key(const engine::dom::Element& /*self*/, KeyEvent& event) {
  if (event.sinking() || event.cmd != kKeyDown || event.alt_state != 0) return false;
  if (event.key_code != kVkEnter && event.key_code != kVkEscape) return false;
  end();
  return true;
}

bool about_dialog::on_event(const engine::dom::Element& /*self*/, BehaviorEvent& event) {
  if (event.sinking() || event.cmd != kButtonClick) return false;
  if (strcasecmp(event.target.attribute("name").c_str(), "ok") != 0) return false;
  end();
  return true;
}

}  // namespace TeGui
