/*
 * Opens, reuses and closes the windows that belong to the main view. The single dialogs share one
 * path: bring_up raises a window that exists, otherwise open creates it at a rectangle taken from
 * the frame's work area or, for the contacts manager, from the stored one. Conversations go
 * through threads_, which is searched by thread id or number key before a new window is made.
 * Messages meant for a dialog follow its opening, because they need its window id.
 */
#include "main/window_openers.h"

#include <algorithm>
#include <vector>

#include "base/core_links.h"
#include "base/frame_rect.h"
#include "base/string_table.h"
#include "base/window_messages.h"
#include "main/web_pages.h"

namespace TeGui {

using engine::host::ShowState;

window_openers::window_openers(engine::host::WindowHost& windows, engine::loop::WindowId frame,
                               engine::events::BehaviorRegistry& behaviors, const main_view_seams& seams)
    : windows_(windows),
      frame_(frame),
      seams_(seams),
      contacts_(windows),
      compose_(windows),
      toast_(windows),
      settings_(windows),
      register_(windows, behaviors, web_page_url(IDS_REGISTER_URL), seams_.fetch),
      reset_password_(windows, behaviors, web_page_url(IDS_RESET_PASSWORD_URL), seams_.fetch) {}

void window_openers::create() { toast_.create_window(frame_); }

void window_openers::destroy() {
  contacts_.destroy();
  compose_.destroy();
  settings_.destroy();
  register_.dialog().destroy();
  reset_password_.dialog().destroy();
  close_thread_windows();
}

engine::layout::Rect window_openers::work_area() const { return windows_.work_area(frame_); }

// The size is worked out from equal margins, so an odd pixel goes to the window: in an area at x 0
// that is 1001 wide, a width of 400 gives left 300 and a result 401 wide.
engine::layout::Rect window_openers::centred(int width, int height) const {
  engine::layout::Rect work = work_area();
  int work_right = work.x + work.width, work_bottom = work.y + work.height;
  int left = (work_right - width) / 2, top = (work_bottom - height) / 2;
  return {left, top, (work_right - left) - left, (work_bottom - top) - top};
}

template <typename Dialog>
bool window_openers::bring_up(Dialog& dialog) {
  if (!dialog.exists()) return false;
  windows_.show(dialog.window(), ShowState::normal);
  windows_.activate(dialog.window());
  return true;
}

template <typename Dialog>
void window_openers::open(Dialog& dialog, engine::layout::Rect rect) {
  if (dialog.create(0, rect) == 0) return;
  windows_.show(dialog.window(), ShowState::normal);
}

void window_openers::show_contacts_manager() {
  if (bring_up(contacts_)) return;
  engine::layout::Rect work = work_area();
  rect area{work.x, work.y, work.x + work.width, work.y + work.height};
  long left = 0, top = 0, right = 0, bottom = 0;
  if (core().history->get_edit_rect(left, top, right, bottom)) {
    rect stored{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                static_cast<int>(bottom)};
    // The stored rectangle may lie outside the present work area, for instance after a change of
    // monitors. It is used only if it touches the area, else the centred default below applies.
    if (touches(stored, area)) {
      open(contacts_, {stored.left, stored.top, stored.right - stored.left, stored.bottom - stored.top});
      return;
    }
  }
  // An area of 1000 by 700 gives 500 by 525; one of 1920 by 1040 reaches the cap, 600 by 600.
  int width = std::min(600, (area.right - area.left) / 2);
  int height = std::min(600, 3 * (area.bottom - area.top) / 4);
  open(contacts_, centred(width, height));
}

void window_openers::show_contacts_manager(std::uintptr_t wparam, std::intptr_t lparam) {
  show_contacts_manager();
  windows_.message_loop().post({contacts_.window(), WM_CONTACTS_MANAGER, wparam, lparam});
}

void window_openers::close_contacts_manager() {
  if (contacts_.exists())
    windows_.message_loop().post({contacts_.window(), engine::loop::kCloseMessage, 0, 0});
}

void window_openers::show_compose() {
  if (!bring_up(compose_)) open(compose_, centred(400, 250));
}

void window_openers::compose_text(const std::u16string& text) {
  show_compose();
  if (!compose_.exists()) return;
  // The message carries the address of the caller's string, so it is sent and not posted: a queued
  // one could arrive after the string is gone.
  windows_.message_loop().send(
      {compose_.window(), WM_SET_COMPOSE_TEXT, reinterpret_cast<std::uintptr_t>(&text), 0});
}

void window_openers::show_settings() {
  if (!bring_up(settings_)) open(settings_, centred(350, 575));
}

void window_openers::show_phone_settings() {
  show_settings();
  windows_.message_loop().post({settings_.window(), WM_SHOW_PHONE_SETTINGS, 0, 0});
}

void window_openers::show_register_page() {
  dialog_wnd<html_view>& dialog = register_.dialog();
  if (bring_up(dialog)) return;
  dialog.set_min_track({400, 500});
  open(dialog, centred(400, 500));
}

void window_openers::show_reset_password_page() {
  dialog_wnd<html_view>& dialog = reset_password_.dialog();
  if (!bring_up(dialog)) open(dialog, centred(500, 400));
}

void window_openers::open_thread_window(thread_target target, ShowState show) {
  // A target known only by number gets its thread id first, so that find can match a window opened
  // under another form of that number.
  if (target.thread_id == 0 && !target.number.empty() && seams_.find_thread_id)
    target.thread_id = seams_.find_thread_id(target.number);
  if (thread_windows::entry* found = threads_.find(target)) {
    if (found->window && found->window->exists()) {
      engine::loop::WindowId window = found->window->window();
      windows_.show(window, show);
      windows_.message_loop().post({window, engine::host::kActivateMessage, 1, 0});
      // Without a message id the open window keeps the target it has and is only shown and
      // activated.
      if (target.message_id > 0 && found->window->view()) {
        found->window->view()->set_target(target);
        found->window->view()->show_message();
      }
      return;
    }
    // This entry has outlived its window. It must go before threads_.empty() is asked below, or a
    // sole leftover would count as an open conversation and the cascade would not restart.
    threads_.erase(found);
  }
  auto window = std::make_shared<thread_window>(windows_);
  if (window->create(0, next_conversation_rect(work_area(), threads_.empty())) == 0) return;
  if (thread_view* view = window->view()) {
    view->set_target(target);
    view->set_opener(frame_);
  }
  windows_.show(window->window(), show);
  if (show == ShowState::minimized && window->view()) {
    window->view()->set_scroll_on_activate(true);
    window->view()->flash();
  }
  threads_.insert(target, std::move(window));
}

// The closed window's frame has let go of its window by now: every entry
// whose window is gone is forgotten.
void window_openers::on_thread_closed() {
  // Targets are collected first because erasing from the map inside the loop would invalidate the
  // iterator it stands on.
  std::vector<thread_target> gone;
  for (auto& [key, found] : threads_.all())
    if (!found.window || !found.window->exists()) gone.push_back(found.target);
  for (const thread_target& target : gone) threads_.erase(threads_.find(target));
}

void window_openers::close_thread_windows() {
  // The ids are copied out first: a closing window can lead to on_thread_closed, which erases
  // entries from the map this loop walks.
  std::vector<engine::loop::WindowId> open;
  for (auto& [key, found] : threads_.all())
    if (found.window && found.window->exists()) open.push_back(found.window->window());
  for (engine::loop::WindowId window : open) windows_.close(window);
}

}  // namespace TeGui
