#include "messages/message_ctrl.h"

#include <boost/make_shared.hpp>

#include "base/app_events.h"
#include "base/core_links.h"
#include "base/element_settings.h"
#include "base/gui_task_queue.h"
#include "engine/css/selection.h"
#include "engine/dom/states.h"
#include "engine/page/page_view.h"
#include "messages/message_nav.h"
#include "messages/message_row.h"
#include "tecore/services/contact_service.h"
#include "tecore/session/actions.h"
#include "tecore/zrp/reply_records.h"
#include "views/control_ids.h"

namespace TeGui {

using engine::dom::Element;
using namespace engine::events;
using TeCore::Svc::MessageService;

namespace {

constexpr unsigned kRefreshTimer = 2;
constexpr unsigned kRefreshPeriodMs = 60000;
// Address book changes come in bursts while the phone syncs its contacts:
// the names are read again once, a moment after the last of them.
constexpr unsigned kNamesTimer = 3;
constexpr unsigned kNamesDelayMs = 300;
constexpr unsigned kMessageCtrlEvents = 319;
constexpr int kNoticeSpam = 0x20;
// The settings page shows a missing page size as 10.

}  // namespace

message_ctrl::message_ctrl() : virtual_list(kMessageCtrlEvents) {}

message_ctrl::~message_ctrl() = default;

void message_ctrl::attach_hook(const Element& list) {
  element_ = list;
  nav_ = engine::css::select_first(list, ".nav");
  search_box_ = engine::css::select_first(list, "#message-search-ctrl");
  notifier_ = engine::css::select_first(list.root(), "#notifier");
  quick_entry_ = engine::css::select_first(list.root(), "#dlg-contact-quick-entry");
  requests_.bind(monitor_table::instance().watch(list));
  waiting_for_contacts_ = false;
  folder_ = TeCore::Svc::VIEW_THREADS;
  searching_ = false;
  search_text_.clear();
  // Until the first page is in, nothing can be checked and there is nothing to page through.
  Element(nav_).set_state(engine::dom::kStateDisabled);
  update_buttons();
  if (auto* view = engine::page::page_of(list)) view->post_event(list, EV_PAGE_READY, 0, list);
}

void message_ctrl::detach_hook(const Element& /*list*/) {
  thread_connection_.disconnect();
  message_connection_.disconnect();
  contact_connection_.disconnect();
  selection_.clear();
  requests_.forget();  // results still under way belong to the page that went
}

void message_ctrl::init() {
  load_page(0);
  auto slot = [this](int action, boost::any value) { on_signal(action, value); };
  if (!core().signals) return;
  thread_connection_ = core().signals->thread_changed.connect(slot);
  message_connection_ = core().signals->message_changed.connect(slot);
  contact_connection_ = core().signals->contact_changed.connect(slot);
}

namespace {

boost::shared_ptr<MessageService> new_message_service() {
  return core().make_message_service ? core().make_message_service() : boost::make_shared<MessageService>();
}

}  // namespace

message_ctrl::service_ptr message_ctrl::make_load_service(requests::reply_reader success) {
  auto service = new_message_service();
  requests_.start(*service, std::move(success), requests::ignoring_value([](message_ctrl& list) {
    list.notify(EV_NOTIFY, NOTIFY_LOADING_FAILED);
  }));
  return service;
}

message_ctrl::service_ptr message_ctrl::make_action_service(requests::work success, requests::work failure) {
  auto service = new_message_service();
  requests_.start(*service, requests::ignoring_value(std::move(success)),
                  failure ? requests::ignoring_value(std::move(failure)) : requests::reply_reader(),
                  requests::policy::every);
  return service;
}

void message_ctrl::load_page(int page) {
  notify(EV_NOTIFY, NOTIFY_LOADING);
  unsigned delta = core().settings ? core().settings->get_delta() : 0;
  if (delta == 0) delta = static_cast<unsigned>(kDefaultPageSize);
  const auto first = static_cast<unsigned>(page);
  if (folder_ == TeCore::Svc::VIEW_THREADS) {
    auto service = make_load_service(requests::payload<TeCore::Svc::page_thread>(
        [](message_ctrl& list, TeCore::Svc::page_thread reply) { list.apply_threads(std::move(reply)); }));
    service->getThreadsAsync(first, delta).detach();
  } else {
    auto service = make_load_service(requests::payload<TeCore::Svc::page_message>(
        [](message_ctrl& list, TeCore::Svc::page_message reply) { list.apply_messages(std::move(reply)); }));
    service->loadMessagesAsync(static_cast<TeCore::Svc::VIEW_TYPES>(folder_), first, delta).detach();
  }
  if (auto* view = engine::page::page_of(element_))
    view->set_timer(element_, kRefreshTimer, kRefreshPeriodMs);
}

void message_ctrl::search() {
  if (search_text_.empty()) {
    searching_ = false;
    load_page(0);
    return;
  }
  notify(EV_NOTIFY, NOTIFY_LOADING);
  auto service = make_load_service(requests::payload<std::vector<TeCore::Mdl::Message>>(
      [](message_ctrl& list, std::vector<TeCore::Mdl::Message> results) { list.apply_results(std::move(results)); }));
  std::vector<TeCore::Mdl::Message> unused;
  service->searchMessagesAsync(search_text_, unused, 0).detach();
}

void message_ctrl::clear_search() {
  // The box clears itself on 284 and may report the empty text again: only
  // the end of a search loads.
  const bool was_searching = searching_;
  if (was_searching) selection_.clear();
  searching_ = false;
  search_text_.clear();
  if (auto* view = engine::page::page_of(search_box_))
    view->post_event(search_box_, EV_CLEAR_SEARCH, 0, element_);
  if (was_searching) load_page(0);
}

void message_ctrl::reload() {
  if (searching_) {
    search();
  } else {
    load_page(0);
  }
}

void message_ctrl::change_folder(int folder) {
  // The same folder again keeps the checks; the end of a search shows
  // other rows, whose ids are of another kind.
  if (folder == folder_ && !searching_) {
    save_selection();
  } else {
    folder_ = folder;
    selection_.clear();
  }
  if (searching_) {
    clear_search();
  } else {
    load_page(0);
  }
}

void message_ctrl::go_to_page(int link_id) {
  const int page = get_int_setting(nav_, "-page", 0);
  int next = 0;
  if (link_id == kNewerPageLink) next = page - 1;
  if (link_id == kOlderPageLink) next = page + 1;
  if (link_id == kNewestPageLink) next = 1;
  if (link_id == kOldestPageLink) next = get_int_setting(nav_, "-last-page", 0);
  if (next <= 0) return;
  selection_.clear();
  load_page(next);
}

void message_ctrl::apply_threads(TeCore::Svc::page_thread page) {
  if (page.names_pending && requests_.newest() != names_reload_) reload_when_contacts_ready();
  const int received = static_cast<int>(page.data.size());
  items_.set_threads(std::move(page.data));
  items_.show_threads(true);
  reapply_selection();
  nav_update(page.total, received, page.delta, page.cur_page).apply(nav_);
  finish_load(element_);
}

void message_ctrl::reload_when_contacts_ready() {
  if (waiting_for_contacts_) return;
  waiting_for_contacts_ = true;
  auto contacts = core().make_contact_service ? core().make_contact_service()
                                              : boost::make_shared<TeCore::Svc::ContactService>();
  // Reads wait for the refresh under way (or make one) and never fail.
  requests_.start(*contacts, requests::ignoring_value([](message_ctrl& list) {
    list.waiting_for_contacts_ = false;
    list.save_selection();
    list.reload();
    list.names_reload_ = list.requests_.newest();
  }),
                  {}, requests::policy::every);
  contacts->getContactBookAsync().detach();
}

void message_ctrl::apply_messages(TeCore::Svc::page_message page) {
  const int received = static_cast<int>(page.data.size());
  items_.set_messages(std::move(page.data));
  items_.show_threads(false);
  reapply_selection();
  nav_update(page.total, received, page.delta, page.cur_page).apply(nav_);
  finish_load(element_);
}

void message_ctrl::apply_results(std::vector<TeCore::Mdl::Message> results) {
  const int received = static_cast<int>(results.size());
  items_.set_messages(std::move(results));
  items_.show_threads(false);
  reapply_selection();
  nav_update::results(received).apply(nav_);
  finish_load(element_);
}

void message_ctrl::finish_load(const Element& list) {
  // Buttons follow every load, so that nothing acts on rows that went.
  update_buttons();
  if (auto* view = engine::page::page_of(list)) view->post_event(list, EV_LIST_DATA_READY, 0, list);
  notify(EV_NOTIFY_HIDE);
}

void message_ctrl::notify(unsigned code, std::uintptr_t reason) {
  if (auto* view = engine::page::page_of(notifier_)) view->post_event(notifier_, code, reason, element_);
}

void message_ctrl::on_signal(int action, const boost::any& value) {
  using namespace TeCore::Svc;
  switch (action) {
    case CONTACT_SYNC_STATUS:
    case MESSAGE_SYNC_STATUS: {
      const auto* contacts = boost::any_cast<TeCore::Zrp::ZRPContactSyncStatus>(&value);
      const auto* messages = boost::any_cast<TeCore::Zrp::ZRPMsgSyncStatus>(&value);
      const int remaining = contacts ? contacts->remaining : messages ? messages->remaining : -1;
      if (remaining != 0) return;
      save_selection();
      reload();
      return;
    }
    case CONTACT_ADDED:
    case CONTACT_UPDATED:
    case CONTACT_DELETED:
    case CONTACTS_REMOVED:
      // The rows show the address book's names.
      if (auto* view = engine::page::page_of(element_)) view->set_timer(element_, kNamesTimer, kNamesDelayMs);
      return;
    case MESSAGE_NEW:
    case MESSAGE_STATUS: {
      const auto* message = boost::any_cast<TeCore::Mdl::Message>(&value);
      if (!message) return;
      // A send the service took is stored in its conversation (a new one for
      // a new number); a send to several numbers gets no delivery report.
      const bool accepted_send =
          action == MESSAGE_STATUS && message->status == TeCore::Mdl::Message::STATUS_ACCEPTED;
      if (message->status != TeCore::Mdl::Message::STATUS_DELIVERED && !accepted_send) return;
      if ((message->notice_value & kNoticeSpam) && folder_ != VIEW_SPAM) {
        notify(EV_NOTIFY, NOTIFY_SPAM_RECEIVED);
        return;
      }
      save_selection();
      reload();
      return;
    }
    case MESSAGES_REMOVED:
      // As the other signals: a search stays a search.
      save_selection();
      reload();
      return;
    case MESSAGE_NOTICE:
      if (const auto* notice = boost::any_cast<int>(&value))
        notify(EV_NOTIFY_OTHER_MESSAGE, static_cast<std::uintptr_t>(*notice));
      return;
    default:
      return;
  }
}

bool message_ctrl::on_timer(const Element& self, unsigned id) {
  if (id == kNamesTimer) {
    if (auto* view = engine::page::page_of(self)) view->set_timer(self, kNamesTimer, 0);
    save_selection();
    reload();
    return true;
  }
  if (id != kRefreshTimer) return false;
  redraw(self, false);
  return true;
}

void message_ctrl::render_item(const Element& /*list*/, Element row, int index, int /*count*/) {
  render_message_row(row, items_.message(index), items_.name(index));
  if (selection_.is_checked(index)) {
    row.set_state(engine::dom::kStateChecked);
  } else {
    row.set_state(0, engine::dom::kStateChecked);
  }
}

bool message_ctrl::event_hook(const Element& list, BehaviorEvent& event) {
  if (event.sinking()) return false;
  switch (event.cmd) {
    case EV_PAGE_READY:
      if (event.target != list) return false;
      init();
      return true;
    case EV_RESULT_PICKED: {
      const auto* text = event.reason_as<const std::u16string>();
      search_text_ = text ? *text : std::u16string();
      if (search_text_.empty()) {
        // An emptied box ends a search; without one there is nothing to load.
        if (searching_) search();
        return true;
      }
      searching_ = true;
      selection_.clear();
      search();
      return true;
    }
    case EV_NAV_CHANGED:
      show_buttons_for_folder();
      return true;
    case kButtonClick:
      return on_click(list, event);
    case kHyperlinkClick:
      return on_link(event);
    case kMenuItemClick:
      return on_menu_item(event);
    default:
      return false;
  }
}

bool message_ctrl::on_click(const Element& /*list*/, BehaviorEvent& event) {
  switch (get_int_setting(event.target, "-btnid", 0)) {
    case kCheckRowButton:
      press_check(event.target, static_cast<unsigned>(event.reason));
      return true;
    case kClearSearchButton:
      clear_search();
      return true;
    case kFolderButton:
      change_folder(get_int_setting(event.target, "-value", 1));
      return false;
    case kSpamFolderButton:
      search_text_ = u"find:spam";
      searching_ = true;
      selection_.clear();
      search();
      return false;
    case kDeleteCheckedButton:
      delete_checked();
      return true;
    case kRestoreButton:
      restore_from_trash();
      return true;
    case kEmptyTrashButton:
      empty_trash();
      return true;
    case kMarkSpamButton:
    case kNotSpamButton:
      mark_spam(get_int_setting(event.target, "-btnid", 0) == kMarkSpamButton);
      return true;
    case kForwardButton:
      forward(event.target);
      return false;
    default:
      return false;
  }
}

bool message_ctrl::on_link(BehaviorEvent& event) {
  const int link_id = get_int_setting(event.target, "-linkid", 0);
  switch (link_id) {
    case kCheckAllLink:
    case kUncheckAllLink:
      select_all(link_id == kCheckAllLink);
      update_buttons();
      return true;
    case kAddSenderLink:
      if (!event.target.has_attribute("link")) return false;
      add_sender(event.target);
      return true;
    case kNewerPageLink:
    case kOlderPageLink:
    case kNewestPageLink:
    case kOldestPageLink:
      go_to_page(link_id);
      return true;
    default:
      return false;
  }
}

void message_ctrl::show_buttons_for_folder() {
  auto button = [this](int id) {
    return engine::css::select_first(element_, "button[btnid=" + std::to_string(id) + "]");
  };
  const bool trash = folder_ == TeCore::Svc::VIEW_DELETED;
  button(kRestoreButton).set_style_attribute("visibility", trash ? "visible" : "collapse");
  button(kEmptyTrashButton).set_style_attribute("visibility", trash ? "visible" : "collapse");
  button(kDeleteCheckedButton).set_style_attribute("visibility", "visible");
  // "Not spam" has no action behind it on this page: it stays hidden.
  button(kNotSpamPanelButton).set_style_attribute("visibility", "collapse");
  if (!trash) return;
  if (items_.count() > 0) {
    button(kEmptyTrashButton).set_state(0, engine::dom::kStateDisabled);
  } else {
    button(kEmptyTrashButton).set_state(engine::dom::kStateDisabled);
  }
}

}  // namespace TeGui
