#pragma once

#include "engine/host/tray_icon.h"

namespace engine::host {

// One tray icon made of two kinds: the preferred one (a status notifier item)
// whenever a host shows it, else the fallback (an XEmbed icon), which exists
// only while the preferred one is not shown, so that a desktop hosting both
// kinds shows one icon. A host that comes or goes later swaps them; the icon
// and tooltip shown last move across.
class FallbackTrayIcon : public TrayIcon {
 public:
  FallbackTrayIcon(TrayIcon& preferred, TrayIcon& fallback) : preferred_(preferred), fallback_(fallback) {}
  ~FallbackTrayIcon() override { remove(); }
  FallbackTrayIcon(const FallbackTrayIcon&) = delete;
  FallbackTrayIcon& operator=(const FallbackTrayIcon&) = delete;

  bool install(Handlers handlers) override;
  bool shown() const override;
  void set_icon(const std::string& image_url, const std::string& tooltip) override;
  void remove() override;
  std::optional<layout::Rect> screen_area() const override;

  bool using_fallback() const { return fallback_installed_; }

 private:
  void preferred_shown_changed(bool shown);
  void install_fallback();
  void report_shown();

  TrayIcon& preferred_;
  TrayIcon& fallback_;
  Handlers handlers_;
  bool installed_ = false;
  bool preferred_installed_ = false;
  bool fallback_installed_ = false;
  bool last_shown_ = false;
  std::string image_url_;
  std::string tooltip_;
};

}  // namespace engine::host
