#include "main/main_view.h"

#include <boost/make_shared.hpp>

#include "app/core_links.h"
#include "app/gui_task.h"
#include "app/gui_task_queue.h"
#include "app/string_table.h"
#include "app/window_messages.h"
#include "engine/controls/message_box.h"
#include "engine/css/selection.h"
#include "engine/page/page_view.h"
#include "main/web_pages.h"
#include "signin/sign_in_slot.h"
#include "signin/signin_page.h"
#include "tecore/model/number_key.h"
#include "tecore/services/contact_service.h"
#include "tecore/services/data_service.h"
#include "tecore/services/message_service.h"
#include "tecore/settings/globals.h"
#include "tecore/util/format.h"
#include "tecore/util/utf.h"
#include "views/page_ids.h"
#include "views/page_loading.h"

namespace TeGui {

using engine::dom::Element;
using TeCore::Svc::session_manager;
using namespace engine::events;

main_view_seams core_seams() {
  main_view_seams seams;
  seams.contact_name = [](const std::u16string& key) {
    TeCore::Mdl::Contact contact;
    core().make_contact_service()->getContactByFieldContent(contact, key);
    return contact.display_name;
  };
  seams.find_thread_id = [](const std::u16string& number) {
    return core().make_message_service()->FindThreadId(number);
  };
  seams.make_update_service = [] { return core().make_update_service(); };
  seams.init_user_data = [](TeCore::Mdl::User& user) {
    TeCore::Svc::DataService data;
    data.InitAsync(user).join();
  };
  return seams;
}

MainView::MainView(engine::host::WindowHost& windows, engine::loop::WindowId frame,
                   BehaviorRegistry& behaviors, main_view_seams seams)
    : windows_(windows),
      frame_(frame),
      seams_(std::move(seams)),
      contacts_(windows),
      compose_(windows),
      toast_(windows),
      settings_(windows),
      register_(windows, behaviors, web_page_url(IDS_REGISTER_URL), seams_.fetch),
      reset_password_(windows, behaviors, web_page_url(IDS_RESET_PASSWORD_URL), seams_.fetch) {}

MainView::~MainView() { destroy(); }

engine::page::PageView& MainView::page() const { return *windows_.page(frame_); }

void MainView::create() {
  auto slot = [this](int action, const boost::any& value) { on_signal(action, value); };
  message_signals_ = core().signals->message_changed.connect(slot);
  session_signals_ = core().signals->session_changed.connect(slot);
  contact_signals_ = core().signals->contact_changed.connect(slot);
  toast_.create_window(frame_);
  load(PAGE_SIGN_IN);
  start_automatic_sign_in();
  reset_compact_mode();
}

void MainView::destroy() {
  if (!windows_.exists(frame_)) return;
  // The outer frame, as the frame is created at it next time.
  engine::layout::Rect placed = windows_.outer_rect(frame_);
  core().history->set_main_rect(placed.x, placed.y, placed.x + placed.width, placed.y + placed.height);
  message_signals_.disconnect();
  session_signals_.disconnect();
  contact_signals_.disconnect();
  contacts_.destroy();
  compose_.destroy();
  settings_.destroy();
  register_.dialog().destroy();
  reset_password_.dialog().destroy();
  close_thread_windows();
  if (root_.is_valid()) page().detach_handler(root_, this);
  root_ = {};
}

void MainView::load(int page_id) {
  load_page(page(), page_id);
  root_ = page().root();
  if (root_.is_valid()) page().attach_handler(root_, this, kAllGroups);
}

bool MainView::page_loaded(int page_id) const {
  return root_.is_valid() && engine::css::matches(root_, TeCore::format("[resource-id=%d]", {page_id}));
}

void MainView::start_automatic_sign_in() {
  TeCore::Mdl::User user;
  bool enable = false;
  core().settings->get_auto_login(user, enable);
  if (!enable || user.account.empty() || user.password.empty()) return;
  auto service = core().make_login_service();
  // Kept in the slot, so that the page's cancel reaches it; held for the
  // program, not for a page.
  if (!sign_in_slot::instance().start(service, sign_in_origin::automatic, engine::dom::Element())) return;
  service->loginAsync(user, false);
}

bool MainView::handle(const engine::loop::Message& message) {
  switch (message.message) {
    case WM_OPEN_CONVERSATION: {
      // The full number travels: a reply must not go to its 11-unit key.
      const auto* number = reinterpret_cast<const std::u16string*>(message.wparam);
      if (!number) return true;
      thread_target target;
      target.key = TeCore::Mdl::number_key(*number);
      target.number = *number;
      open_thread_window(target, engine::host::ShowState::normal);
      return true;
    }
    case WM_CONVERSATION_CLOSED:
      on_thread_closed(static_cast<engine::loop::WindowId>(message.lparam));
      return true;
    case WM_COMPOSE:
      if (message.wparam != 0) on_forward_request(*reinterpret_cast<const std::u16string*>(message.wparam));
      return true;
    case engine::host::kSizeMessage:
      on_size();
      return false;
    case engine::host::kDestroyMessage:
      destroy();
      return false;
    default:
      return false;
  }
}

}  // namespace TeGui
