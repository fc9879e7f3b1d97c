#pragma once

#include <string>
#include <vector>

#include "engine/host/desktop_services.h"
#include "engine/host/tray_icon.h"

namespace engine::testing {

// The tray without a desktop: records the icon and tooltip shown (every
// animation frame), and plays the user's clicks and a notification area that
// comes and goes (one shows the icon until set_area_present(false)).
class RecordingTray : public host::TrayIcon {
 public:
  bool install(Handlers handlers) override;
  bool shown() const override { return installed_ && area_present_; }
  void set_icon(const std::string& image_url, const std::string& tooltip) override;
  void remove() override { installed_ = false; }
  void set_area_present(bool present);

  bool installed() const { return installed_; }
  const std::string& icon() const { return icon_; }
  const std::string& tooltip() const { return tooltip_; }
  const std::vector<std::string>& icons_shown() const { return icons_shown_; }
  // A right click: the menu as it would be shown (empty when not installed).
  std::vector<host::MenuItem> right_click();
  void double_click();
  // Chooses an item of the menu shown last; grayed items and separators do nothing.
  void choose(unsigned id);

 private:
  Handlers handlers_;
  bool installed_ = false;
  bool area_present_ = true;
  std::string icon_;
  std::string tooltip_;
  std::vector<std::string> icons_shown_;
  std::vector<host::MenuItem> menu_;
};

class RecordingUrlOpener : public host::UrlOpener {
 public:
  bool open_url(const std::string& url) override;
  const std::vector<std::string>& opened() const { return opened_; }
  const std::vector<std::string>& refused() const { return refused_; }

 private:
  std::vector<std::string> opened_;
  std::vector<std::string> refused_;
};

class FixedHighContrast : public host::HighContrast {
 public:
  bool enabled() const override { return on_; }
  void set(bool on) { on_ = on; }

 private:
  bool on_ = false;
};

}  // namespace engine::testing
