/*
 * Picks the media type a page loads with from the desktop theme's name. load_page works the name
 * out anew each time: $GTK_THEME first, then the replaceable source.
 */
#include "views/page_loading.h"

#include <cstdlib>
#include <mutex>

#include "engine/host/desktop_services.h"

namespace TeGui {
namespace {

std::mutex source_mutex;
theme_source source;

std::string env_theme() {
  const char* theme = std::getenv("GTK_THEME");
  return theme ? theme : "";
}

}  // namespace

bool is_high_contrast_theme(std::string_view theme_name) {
  return engine::host::is_high_contrast_theme(theme_name);
}

void set_theme_source(theme_source replacement) {
  std::lock_guard lock(source_mutex);
  source = std::move(replacement);
}

std::string current_theme_name() {
  std::string from_env = env_theme();
  if (!from_env.empty()) return from_env;
  // The source runs with the mutex held, so it must not call set_theme_source or
  // current_theme_name itself: std::mutex is not recursive.
  std::lock_guard lock(source_mutex);
  return source ? source() : std::string();
}

std::string current_media_type() {
  return is_high_contrast_theme(current_theme_name()) ? "contrast-screen" : "screen";
}

bool load_page(engine::page::PageView& view, int id) {
  view.set_media_type(current_media_type());
  return view.load_page(id);
}

}  // namespace TeGui
