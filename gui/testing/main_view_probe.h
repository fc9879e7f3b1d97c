#pragma once
// The main view as the tests drive and read it: the windows it opens, its
// parts' state and an update's finished download, reached through the parts
// the program itself drives from the frame's and the page's events.

#include <cstdint>
#include <string>
#include <utility>

#include "main/main_view.h"

namespace TeGui::testing {

class main_view_probe : public MainView {
 public:
  using MainView::MainView;

  void open_thread_window(thread_target target, engine::host::ShowState show) {
    openers_.open_thread_window(std::move(target), show);
  }
  void show_compose() { openers_.show_compose(); }
  void show_settings() { openers_.show_settings(); }
  void show_register_page() { openers_.show_register_page(); }
  // The GUI task of a finished download.
  void on_update_downloaded(const std::u16string& path) { update_.on_downloaded(path); }

  bool main_page_shown() const { return page_.main_page_shown(); }
  bool compact_mode() const { return page_.compact_mode(); }
  int phone_wait_timer() const { return static_cast<int>(road_.phone_wait_timer()); }
  thread_windows& conversations() { return openers_.conversations(); }
  toast_view& toast() { return openers_.toast(); }
  dialog_wnd<send_view>& compose() { return openers_.compose(); }
  dialog_wnd<edit_view>& contacts_manager() { return openers_.contacts_manager(); }
  dialog_wnd<settings_view>& settings() { return openers_.settings(); }
  html_window& register_window() { return openers_.register_window(); }
};

}  // namespace TeGui::testing
