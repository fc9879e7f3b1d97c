#pragma once
// Page windows on the headless host over the GUI bench: the program's
// resources and behaviors, the bench's loop and virtual clock. The host
// keeps the style and owner each window was created with.

#include <map>
#include <string_view>

#include "engine/css/selection.h"
#include "engine/host/headless_window_host.h"
#include "testing/gui_bench.h"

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

struct view_bench {
  GuiBench bench;
  recording_window_host host{bench.loop(), bench.page().resources(), bench.registry()};

  engine::page::PageView& page(engine::loop::WindowId window) { return *host.page(window); }
  engine::dom::Element find(engine::loop::WindowId window, std::string_view selector) {
    return engine::css::select_first(page(window).root(), selector);
  }
};

}  // namespace TeGui::testing
