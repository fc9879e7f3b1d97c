// The main view's pages' events and the windows it opens: contacts manager,
// compose, settings, the web pages, the conversations; compact mode; the
// update download.
#include "app/app_events.h"
#include "app/core_links.h"
#include "app/element_settings.h"
#include "app/frame_rect.h"
#include "app/gui_task.h"
#include "app/gui_task_queue.h"
#include "app/shell_open.h"
#include "app/window_messages.h"
#include "engine/css/selection.h"
#include "engine/page/page_view.h"
#include "main/main_view.h"
#include "signin/signin_page.h"
#include "tecore/settings/globals.h"
#include "tecore/util/utf.h"
#include "views/control_ids.h"

namespace TeGui {

using engine::dom::Element;
using engine::host::ShowState;
using namespace engine::events;

namespace {

// Work handed to the GUI thread by a download thread; it runs only while
// the view lives.
class download_task : public tvr_gui_task {
 public:
  download_task(std::weak_ptr<int> alive, std::function<void()> work)
      : alive_(std::move(alive)), work_(std::move(work)) {}
  void run() override {
    // A dead token means the view is gone, and the work, which holds a bare pointer to it, is
    // dropped. The lock is a test and is not held while work_ runs, so the view must be destroyed
    // on this same thread.
    if (alive_.lock()) work_();
  }

 private:
  std::weak_ptr<int> alive_;
  std::function<void()> work_;
};

}  // namespace

bool MainView::on_event(const Element& /*self*/, BehaviorEvent& event) {
  // Skipped on the way down to the target, so that an event is answered once, on its way up.
  if (event.sinking()) return false;
  switch (event.cmd) {
    case kButtonClick:
      return on_button(event.target, event.reason);
    case kMenuItemClick:
      if (get_int_setting(event.target, "-id", 0) != kForwardMenuItem) return false;
      forward_menu_text(event.target);
      return true;
    case kHyperlinkClick:
      return on_link(event.target);
    case EV_OPEN_THREAD:
      if (event.reason == 0) return false;
      open_thread_window(*event.reason_as<thread_target>(), ShowState::normal);
      return true;
    case EV_EDIT_CONTACT:
      // The manager is brought up before the post, since window() must name its window by then.
      show_contacts_manager();
      windows_.message_loop().post({contacts_.window(), WM_CONTACTS_MANAGER, event.reason, 0});
      return true;
    case EV_COMPOSE_TEXT:
      if (event.reason == 0) return false;
      compose_text(*event.reason_as<std::u16string>());
      return true;
    default:
      return false;
  }
}

// An element without "-btnid" reads as 0 and falls to the default with the ids not listed here.
bool MainView::on_button(const Element& target, std::uintptr_t reason) {
  engine::loop::MessageLoop& loop = windows_.message_loop();
  switch (get_int_setting(target, "-btnid", 0)) {
    case kManageContactsButton:
      show_contacts_manager();
      loop.post({contacts_.window(), WM_CONTACTS_MANAGER, static_cast<std::uintptr_t>(-1), 0});
      return true;
    case kNewMessageButton:
      show_compose(-1, 0);
      return true;
    case kSettingsButton:
      show_settings();
      return true;
    case kNewConversationButton:
      open_thread_window({}, ShowState::normal);
      return true;
    case kIgnoredButton:
      return true;
    case kAddContactButton:
      show_contacts_manager();
      // The lparam 2 tells this request from edit and manage, which both send 0.
      loop.post({contacts_.window(), WM_CONTACTS_MANAGER, reason, 2});
      return true;
    default:
      return false;
  }
}

bool MainView::on_link(const Element& target) {
  // Tested before the ids: a link marked external goes to the shell whatever else it carries.
  if (target.has_attribute("external")) {
    shell_open(target.attribute("href"));
    return true;
  }
  // The dashboard's "设置" is a link that carries a button id.
  if (get_int_setting(target, "-btnid", 0) == kSettingsButton) {
    show_settings();
    return true;
  }
  switch (get_int_setting(target, "-linkid", 0)) {
    case kSettingsLink:
      show_settings();
      return true;
    case kRegisterLink:
      show_register_page();
      return true;
    case kResetPasswordLink:
      show_reset_password_page();
      return true;
    case kContactsManagerLink:
      show_contacts_manager();
      return true;
    case kPhoneSettingsLink:
      show_settings();
      windows_.message_loop().post({settings_.window(), WM_SHOW_PHONE_SETTINGS, 0, 0});
      return true;
    default:
      return false;
  }
}

// The row keeps the message's raw body beside its painted text, whose links
// the list has remade.
void MainView::forward_menu_text(const Element& /*item*/) {
  // The menu item does not say which row it was opened on, so the row is found as the element that
  // owns the popup. If the row or its text is not found, the body stays empty and the compose
  // window opens blank.
  Element owner = engine::css::select_first(root_, ":owns-popup");
  Element text = owner.is_valid() ? engine::css::select_first(owner, "p.message-txt") : Element();
  std::u16string body = text.is_valid() ? TeCore::utf8_to_utf16(text.attribute("body")) : std::u16string();
  compose_text(body);
}

void MainView::compose_text(const std::u16string& text) {
  show_compose(-1, 0);
  if (!compose_.exists()) return;
  // Sent, not posted: the message carries the address of the caller's string, which need not
  // outlive this call.
  windows_.message_loop().send(
      {compose_.window(), WM_SET_COMPOSE_TEXT, reinterpret_cast<std::uintptr_t>(&text), 0});
}

void MainView::on_forward_request(const std::u16string& text) { compose_text(text); }

engine::layout::Rect MainView::work_area() const { return windows_.work_area(frame_); }

// The margin is worked out from the right and bottom edges, and the size is what remains between
// two equal margins. A right edge of 1920 and width 600 give left 660 and width 600; with 1921 the
// halving rounds down, left is still 660 and the width becomes 601.
engine::layout::Rect MainView::centred(int width, int height) const {
  engine::layout::Rect work = work_area();
  int work_right = work.x + work.width, work_bottom = work.y + work.height;
  int left = (work_right - width) / 2, top = (work_bottom - height) / 2;
  return {left, top, (work_right - left) - left, (work_bottom - top) - top};
}

// False means there is no window yet and the caller has to create one; this is what keeps each
// dialog to a single window.
template <typename Dialog>
bool MainView::bring_up(Dialog& dialog) {
  if (!dialog.exists()) return false;
  windows_.show(dialog.window(), ShowState::normal);
  windows_.activate(dialog.window());
  return true;
}

template <typename Dialog>
void MainView::open(Dialog& dialog, engine::layout::Rect rect) {
  // On failure nothing is shown and nothing is reported, so callers that go on to use the window
  // check exists() first.
  if (dialog.create(0, rect) == 0) return;
  windows_.show(dialog.window(), ShowState::normal);
}

void MainView::show_contacts_manager() {
  if (bring_up(contacts_)) return;
  engine::layout::Rect work = work_area();
  rect area{work.x, work.y, work.x + work.width, work.y + work.height};
  long left = 0, top = 0, right = 0, bottom = 0;
  if (core().history->get_edit_rect(left, top, right, bottom)) {
    rect stored{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                static_cast<int>(bottom)};
    // A stored place is used only if it touches the present work area; otherwise the window could
    // open out of sight.
    if (touches(stored, area)) {
      open(contacts_, {stored.left, stored.top, stored.right - stored.left, stored.bottom - stored.top});
      return;
    }
  }
  // Half the work area's width and three quarters of its height, each capped at 600: 1000 by 700
  // gives 500 by 525, while 1920 by 1040 gives 600 by 600.
  int width = std::min(600, (area.right - area.left) / 2);
  int height = std::min(600, 3 * (area.bottom - area.top) / 4);
  open(contacts_, centred(width, height));
}

void MainView::show_compose(std::intptr_t wparam, std::intptr_t lparam) {
  if (!bring_up(compose_)) open(compose_, centred(400, 250));
  // The message goes out only for a positive sum: the -1 and 0 that on_button and compose_text
  // pass add up to -1, so the window just opens.
  if (compose_.exists() && wparam + lparam > 0)
    windows_.message_loop().post(
        {compose_.window(), WM_COMPOSE, static_cast<std::uintptr_t>(wparam), lparam});
}

void MainView::show_settings() {
  if (!bring_up(settings_)) open(settings_, centred(350, 575));
}

void MainView::show_register_page() {
  dialog_wnd<html_view>& dialog = register_.dialog();
  if (bring_up(dialog)) return;
  // Set before the window is created and equal to its opening size.
  dialog.set_min_track({400, 500});
  open(dialog, centred(400, 500));
}

void MainView::show_reset_password_page() {
  dialog_wnd<html_view>& dialog = reset_password_.dialog();
  if (!bring_up(dialog)) open(dialog, centred(500, 400));
}

// The target is taken by value because a missing thread id is filled in here, before the search,
// and the entry is later stored under the completed target. An empty target, as for a new
// conversation, skips the lookup.
void MainView::open_thread_window(thread_target target, ShowState show) {
  if (target.thread_id == 0 && !target.number.empty() && seams_.find_thread_id)
    target.thread_id = seams_.find_thread_id(target.number);
  if (thread_windows::entry* found = threads_.find(target)) {
    if (found->window && found->window->exists()) {
      engine::loop::WindowId window = found->window->window();
      windows_.show(window, show);
      windows_.message_loop().post({window, engine::host::kActivateMessage, 1, 0});
      // An open window is moved to a message only when the target names one; otherwise its view is
      // left as it was.
      if (target.message_id > 0 && found->window->view()) {
        found->window->view()->set_target(target);
        found->window->view()->show_message();
      }
      return;
    }
    // The entry has outlived its window, so it makes way for the new one inserted below.
    threads_.erase(found);
  }
  auto window = std::make_shared<thread_window>(windows_);
  // A failed create returns before the insert, so no entry is left without a window.
  if (window->create(0, next_conversation_rect(work_area(), threads_.empty())) == 0) return;
  if (thread_view* view = window->view()) {
    view->set_target(target);
    view->set_opener(frame_);
  }
  windows_.show(window->window(), show);
  // A window opened minimized has not been seen yet: it flashes, and the scroll is left for when
  // it is activated.
  if (show == ShowState::minimized && window->view()) {
    window->view()->set_scroll_on_activate(true);
    window->view()->flash();
  }
  threads_.insert(target, std::move(window));
}

// The closed window's frame has let go of its window by now: every entry
// whose window is gone is forgotten.
void MainView::on_thread_closed(engine::loop::WindowId /*window*/) {
  // Targets are collected first, because erasing inside the loop would disturb the iteration over
  // the same container.
  std::vector<thread_target> gone;
  for (auto& [key, found] : threads_.all())
    if (!found.window || !found.window->exists()) gone.push_back(found.target);
  for (const thread_target& target : gone) threads_.erase(threads_.find(target));
}

void MainView::close_thread_windows() {
  // The ids are copied before the first close, since closing a window can lead to
  // on_thread_closed(), which erases entries.
  std::vector<engine::loop::WindowId> open;
  for (auto& [key, found] : threads_.all())
    if (found.window && found.window->exists()) open.push_back(found.window->window());
  for (engine::loop::WindowId window : open) windows_.close(window);
}

void MainView::on_size() {
  // Compact mode concerns the page shown before the main page. Below, the flag is compared as well
  // as the height, so the blocks hear of a change only when the limit is crossed, not on each size
  // message.
  if (main_page_shown_) return;
  int height = windows_.rect(frame_).height;
  if (height < kCompactHeight && !compact_mode_)
    set_compact(true);
  else if (height >= kCompactHeight && compact_mode_)
    set_compact(false);
}

void MainView::reset_compact_mode() {
  // A freshly loaded page has not been told of the mode. Clearing the flag makes on_size()
  // announce it again if the frame is still too low.
  compact_mode_ = false;
  on_size();
}

void MainView::set_compact(bool compact) {
  // Recorded even when there is no page to tell.
  compact_mode_ = compact;
  if (!root_.is_valid()) return;
  for (const Element& block : engine::css::select_all(root_, ".collapsible"))
    page().post_event(block, EV_COMPACT_MODE, compact ? 1 : 0);
}

void MainView::on_update_offer(const TeCore::Zrp::ZRPUpradeInfo& offer) {
  // One download at a time: a second offer would write the same file.
  if (update_ || !seams_.make_update_service) return;
  // While set, update_ also marks a download as running; both outcomes clear it, which lets a
  // later offer through.
  update_ = seams_.make_update_service();
  // The callbacks hold the token weakly, so a running download does not keep it alive after the
  // view.
  std::weak_ptr<int> alive = alive_;
  update_->on_success = [this, alive](boost::any value) {
    std::u16string path;
    if (auto* text = boost::any_cast<std::u16string>(&value)) path = *text;
    // The view is touched only inside the task, on the GUI thread; the path is copied into it
    // because the callback's value ends with the callback.
    post_gui_task(new download_task(alive, [this, path] { on_update_downloaded(path); }));
  };
  update_->on_failure = [this, alive](boost::any) {
    post_gui_task(new download_task(alive, [this] { on_update_failed(); }));
  };
  std::string url = "http://" + offer.host + ":" + std::to_string(offer.port) + offer.path;
  // Started only after both handlers are set, as the result may come at any moment from here on.
  update_->download_update_async(url, offer.md5);
  put_block_text(root_, "progress", u"downloading-updates");
}

void MainView::on_update_downloaded(const std::u16string& path) {
  // Released here and not in the service's own callback, which would destroy the handler while it
  // runs.
  update_.reset();
  // A package that did not start leaves the program running, with the error shown.
  if (!TeCore::Svc::update_service::install_update(path)) show_failure(root_, u"update-download-error");
}

void MainView::on_update_failed() {
  update_.reset();
  show_failure(root_, u"update-download-error");
}

}  // namespace TeGui
