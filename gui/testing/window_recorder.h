#pragma once
// The bench's window host: the headless host, which also keeps the style
// each window was created with.

#include <map>

#include "engine/host/headless_window_host.h"

namespace TeGui::testing {

class recording_window_host : public engine::host::HeadlessWindowHost {
 public:
  using HeadlessWindowHost::HeadlessWindowHost;
  engine::host::WindowStyle style(engine::loop::WindowId window) const { return styles_.at(window); }

 protected:
  void platform_create(engine::loop::WindowId window, const Record& record) override {
    styles_[window] = record.params.style;
  }

 private:
  std::map<engine::loop::WindowId, engine::host::WindowStyle> styles_;
};

}  // namespace TeGui::testing
