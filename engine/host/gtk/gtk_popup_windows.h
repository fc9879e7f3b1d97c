#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <vector>

#include "engine/dom/element.h"
#include "engine/layout/geometry.h"

namespace engine::page {
class PageView;
}

namespace engine::host {

// The popups of one page window that stand outside it (the page placed them
// where the screen lets them, `PageView::popup_window_rect`): each shows in
// a GTK popup window of its own at that place, painting that part of the
// page and feeding its mouse input back to the page.
class GtkPopupWindows {
 public:
  GtkPopupWindows(GtkWidget* owner, page::PageView* (*view_of)(void*), void* context);
  ~GtkPopupWindows();
  GtkPopupWindows(const GtkPopupWindows&) = delete;
  GtkPopupWindows& operator=(const GtkPopupWindows&) = delete;

  // Brings the popup windows in line with the page soon (after layout).
  void schedule();
  // At once: opens, moves, repaints and closes the popup windows.
  void sync();
  // The popup windows shown now, oldest first.
  std::vector<GtkWidget*> windows() const;

  struct Shown {
    GtkPopupWindows* owner = nullptr;
    dom::Element popup;
    GtkWidget* window = nullptr;
    GtkWidget* area = nullptr;
    layout::Rect screen;  // where the window is
    layout::Rect view;    // the same place in the page's view coordinates
  };
  page::PageView* view() const { return view_of_(context_); }

 private:
  void open(Shown& shown);

  GtkWidget* owner_;
  page::PageView* (*view_of_)(void*);
  void* context_;
  std::vector<std::unique_ptr<Shown>> shown_;
  guint idle_ = 0;
};

}  // namespace engine::host
