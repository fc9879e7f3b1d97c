#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::host {

// Opens a web link in the user's browser. Only http and https links are
// handed on: a page or a service must not make us run a local file or an
// unexpected handler. False when the link was refused or could not start.
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  virtual bool open_url(const std::string& url) = 0;
};

// True for links this program may hand to the desktop.
bool is_web_url(const std::string& url);

// Starts `xdg-open` with the link as its one argument (never through a
// shell), and does not wait for it.
class XdgUrlOpener : public UrlOpener {
 public:
  bool open_url(const std::string& url) override;

 private:
  void reap_finished();
  std::vector<int> children_;  // pids
};

// The one rule for high contrast on Linux desktops: a GTK theme whose name
// contains "HighContrast" in any case ("HighContrast", "HighContrastInverse",
// "Adwaita:HighContrast").
bool is_high_contrast_theme(std::string_view theme_name);

// Whether the desktop asks for high contrast; pages then load with the
// media type "contrast-screen".
class HighContrast {
 public:
  virtual ~HighContrast() = default;
  virtual bool enabled() const = 0;
};

inline const char* media_type_for(const HighContrast& contrast) {
  return contrast.enabled() ? "contrast-screen" : "screen";
}

}  // namespace engine::host
