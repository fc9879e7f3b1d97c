/*
 * Shows a tray icon through a preferred implementation and brings in a second one while the
 * preferred one is not installed or not shown. Both get copies of the caller's handlers with
 * `shown_changed` replaced, so the caller hears only of changes in the combined state. install()
 * has to succeed before set_icon() has an effect; the image and tooltip are remembered for a
 * fallback that comes later.
 */
#include "engine/host/fallback_tray_icon.h"

namespace engine::host {

bool FallbackTrayIcon::install(Handlers handlers) {
  remove();
  handlers_ = std::move(handlers);
  Handlers preferred = handlers_;
  preferred.shown_changed = [this](bool shown) { preferred_shown_changed(shown); };
  preferred_installed_ = preferred_.install(std::move(preferred));
  if (!preferred_installed_ || !preferred_.shown()) install_fallback();
  installed_ = preferred_installed_ || fallback_installed_;
  // Stored without a report, as the state that later callbacks are compared with.
  last_shown_ = shown();
  return installed_;
}

void FallbackTrayIcon::install_fallback() {
  Handlers fallback = handlers_;
  fallback.shown_changed = [this](bool) { report_shown(); };
  fallback_installed_ = fallback_.install(std::move(fallback));
  if (fallback_installed_ && !image_url_.empty()) fallback_.set_icon(image_url_, tooltip_);
}

void FallbackTrayIcon::preferred_shown_changed(bool shown) {
  // A callback that arrives while install() is still running is ignored here; install() looks at
  // shown() itself afterwards.
  if (!installed_) return;
  if (shown && fallback_installed_) {
    fallback_.remove();
    fallback_installed_ = false;
  } else if (!shown && !fallback_installed_) {
    install_fallback();
  }
  report_shown();
}

void FallbackTrayIcon::report_shown() {
  const bool now = shown();
  // When the fallback takes over from a vanished preferred icon, the state goes from true to true
  // and the caller hears nothing.
  if (now == last_shown_) return;
  last_shown_ = now;
  if (handlers_.shown_changed) handlers_.shown_changed(now);
}

bool FallbackTrayIcon::shown() const {
  return (preferred_installed_ && preferred_.shown()) || (fallback_installed_ && fallback_.shown());
}

std::optional<layout::Rect> FallbackTrayIcon::screen_area() const {
  if (preferred_installed_ && preferred_.shown()) return preferred_.screen_area();
  return fallback_installed_ ? fallback_.screen_area() : std::nullopt;
}

void FallbackTrayIcon::set_icon(const std::string& image_url, const std::string& tooltip) {
  if (!installed_) return;
  image_url_ = image_url;
  tooltip_ = tooltip;
  // The preferred icon keeps up while no host shows it, ready for one that comes.
  if (preferred_installed_) preferred_.set_icon(image_url, tooltip);
  if (fallback_installed_) fallback_.set_icon(image_url, tooltip);
}

void FallbackTrayIcon::remove() {
  if (preferred_installed_) preferred_.remove();
  if (fallback_installed_) fallback_.remove();
  preferred_installed_ = fallback_installed_ = installed_ = last_shown_ = false;
}

}  // namespace engine::host
