/*
 * Records what a program asks of the tray and the URL opener, and lets a test play the user's part
 * by calling the installed handlers.
 */
#include "engine/testing/desktop_recorders.h"

#include <algorithm>

namespace engine::testing {

bool RecordingTray::install(Handlers handlers) {
  handlers_ = std::move(handlers);
  installed_ = true;
  return true;
}

void RecordingTray::set_area_present(bool present) {
  const bool was_shown = shown();
  area_present_ = present;
  // The handler hears of real changes, not of a repeated call with the same result.
  if (shown() != was_shown && handlers_.shown_changed) handlers_.shown_changed(shown());
}

void RecordingTray::set_icon(const std::string& image_url, const std::string& tooltip) {
  // An icon set before install() leaves no record.
  if (!installed_) return;
  icon_ = image_url;
  tooltip_ = tooltip;
  icons_shown_.push_back(image_url);
}

std::vector<host::MenuItem> RecordingTray::right_click() {
  menu_.clear();
  if (installed_ && handlers_.menu) menu_ = handlers_.menu();
  return menu_;
}

void RecordingTray::double_click() {
  if (installed_ && handlers_.double_click) handlers_.double_click();
}

// Works on the menu kept by the last right_click(), which must come first. Separators, grayed
// items and unknown ids do nothing.
void RecordingTray::choose(unsigned id) {
  auto it = std::find_if(menu_.begin(), menu_.end(),
                         [id](const host::MenuItem& item) { return !item.separator && item.id == id; });
  if (it == menu_.end() || it->grayed || !handlers_.command) return;
  // The menu closes before the command runs, so another choice needs a new right click; the
  // iterator is invalid from here on.
  menu_.clear();
  handlers_.command(id);
}

bool RecordingUrlOpener::open_url(const std::string& url) {
  bool web = host::is_web_url(url);
  (web ? opened_ : refused_).push_back(url);
  return web;
}

}  // namespace engine::testing
