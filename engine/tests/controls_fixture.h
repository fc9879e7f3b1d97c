#pragma once

// A page with the built-in controls and a window handler that writes down
// every behavior event as it ends its way ("click#ok", "changed#name<src").
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/controls/controls.h"
#include "engine/events/event_handler.h"
#include "engine/testing/test_page.h"

namespace engine::testing {

inline std::string event_name(unsigned code) {
  switch (code) {
    case events::kButtonClick:
      return "click";
    case events::kButtonPress:
      return "press";
    case events::kButtonStateChanged:
      return "state";
    case events::kEditValueChanging:
      return "changing";
    case events::kEditValueChanged:
      return "changed";
    case events::kSelectSelectionChanged:
      return "selected";
    case events::kPopupReady:
      return "popup";
    case events::kPopupDismissed:
      return "dismissed";
    case events::kMenuItemClick:
      return "item";
    case events::kContextMenuRequest:
      return "menu?";
    case events::kHyperlinkClick:
      return "link";
    default:
      return std::to_string(code);
  }
}

class EventLog : public events::EventHandler {
 public:
  EventLog() : EventHandler(events::kBehaviorGroup) {}
  bool on_event(const dom::Element& /*self*/, events::BehaviorEvent& e) override {
    if (e.sinking() || e.cmd == events::kVisualStatusChanged) return false;
    if (e.cmd == events::kEditValueChanging && !with_changing) return false;
    std::string line = event_name(e.cmd) + "#" + e.target.attribute("id");
    if (e.source && e.source != e.target) line += "<" + e.source.attribute("id");
    text_ += (text_.empty() ? "" : ", ") + line;
    return false;
  }
  std::string take() { return std::exchange(text_, {}); }
  bool with_changing = false;  // most tests read only what a change ended in

 private:
  std::string text_;
};

class ControlsTest : public ::testing::Test {
 protected:
  void load(std::string_view html) {
    ASSERT_TRUE(page_.load(html));
    page_.view().attach_window_handler(&log_, events::kBehaviorGroup);
    log_.take();
  }
  dom::Element at(std::string_view id) { return page_.find("#" + std::string(id)); }
  page::PageView& view() { return page_.view(); }

  EventLog log_;
  TestPage page_;  // last: it detaches the log while the log still exists
};

}  // namespace engine::testing
