#pragma once

#include <exception>

#include "engine/page/page_view.h"

namespace engine::page {

// Counts a dispatch under way; when the outermost one ends the page updates.
// The count is restored however the dispatch ends, so a handler that throws
// cannot leave the page believing a dispatch is still running; while an
// exception passes, the update is posted rather than run in the middle of it.
class PageView::DispatchScope {
 public:
  explicit DispatchScope(PageView& view) : view_(view), exceptions_(std::uncaught_exceptions()) {
    ++view_.dispatch_depth_;
  }
  // An update may run handlers, and a handler may throw: let it through.
  ~DispatchScope() noexcept(false) {
    if (--view_.dispatch_depth_ != 0) return;
    if (std::uncaught_exceptions() > exceptions_) {
      view_.schedule_update();
    } else {
      view_.update();
    }
  }
  DispatchScope(const DispatchScope&) = delete;
  DispatchScope& operator=(const DispatchScope&) = delete;

 private:
  PageView& view_;
  int exceptions_;
};

}  // namespace engine::page
