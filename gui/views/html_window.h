#pragma once
// The frame of a web page window together with the registry its page binds
// from: whoever opens such a window gets the restricted registry with it.

#include <string>

#include "views/dialog_wnd.h"
#include "views/html_view.h"
#include "views/web_behaviors.h"

namespace TeGui {

class html_window {
 public:
  html_window(engine::host::WindowHost& host, engine::events::BehaviorRegistry& program_behaviors,
              std::string url, url_fetcher fetch = &http_get)
      : behaviors_(program_behaviors),
        dialog_(host, [url = std::move(url), fetch = std::move(fetch)](const view_frame& frame) {
          return std::make_unique<html_view>(frame, url, fetch);
        }) {
    dialog_.set_registry(&behaviors_.registry());
  }

  // The frame: create, minimum tracking size (none until the opener sets one), the view.
  dialog_wnd<html_view>& dialog() { return dialog_; }

 private:
  web_behaviors behaviors_;  // outlives the window, which is destroyed with dialog_
  dialog_wnd<html_view> dialog_;
};

}  // namespace TeGui
