/*
 * Joins the message list model to its page. Clicks, search text and the core's signals go into the
 * model, and its answers come back through the listener methods, which post notices, set the
 * paging bar and refresh the buttons. attach_hook makes the source and the model, then posts
 * EV_PAGE_READY; event_hook answers that with init, which starts the first load and connects the
 * signals. detach_hook cuts the signals before it drops the model, since their slots use it.
 * Between the two hooks model_ is set, and the handlers use it without a check.
 */
#include "messages/message_ctrl.h"

#include "base/app_events.h"
#include "base/core_links.h"
#include "base/element_settings.h"
#include "engine/css/selection.h"
#include "engine/dom/states.h"
#include "engine/page/page_view.h"
#include "messages/message_nav.h"
#include "messages/message_row.h"
#include "views/main_page_ids.h"

namespace TeGui {

using engine::dom::Element;
using namespace engine::events;

namespace {

constexpr unsigned kRefreshTimer = 2;
constexpr unsigned kRefreshPeriodMs = 60000;
// Address book changes come in bursts while the phone syncs its contacts:
// the names are read again once, a moment after the last of them.
constexpr unsigned kNamesTimer = 3;
constexpr unsigned kNamesDelayMs = 300;
constexpr unsigned kMessageCtrlEvents = 319;

}  // namespace

message_ctrl::message_ctrl() : virtual_list(kMessageCtrlEvents) {}

message_ctrl::~message_ctrl() = default;

void message_ctrl::attach_hook(const Element& list) {
  element_ = list;
  nav_ = engine::css::select_first(list, ".nav");
  search_box_ = engine::css::select_first(list, "#message-search-ctrl");
  notifier_ = engine::css::select_first(list.root(), "#notifier");
  quick_entry_ = engine::css::select_first(list.root(), "#dlg-contact-quick-entry");
  const monitor_token watched = monitor_table::instance().watch(list);
  requests_.bind(watched);
  source_ = std::make_unique<core_message_source>(watched);
  // The listener base is private, so the conversion must be made here, inside the class;
  // std::make_unique could not make it.
  message_list_model::listener& as_listener = *this;
  model_ = std::make_unique<message_list_model>(*source_, as_listener);
  // Until the first page is in, nothing can be checked and there is nothing to page through.
  Element(nav_).set_state(engine::dom::kStateDisabled);
  update_buttons();
  if (auto* view = engine::page::page_of(list)) view->post_event(list, EV_PAGE_READY, 0, list);
}

void message_ctrl::detach_hook(const Element& /*list*/) {
  thread_connection_.disconnect();
  message_connection_.disconnect();
  contact_connection_.disconnect();
  // Results still under way belong to the page that went.
  model_.reset();
  // The model holds a reference to the source, so the source goes after it.
  source_.reset();
  requests_.forget();
}

unsigned message_ctrl::item_count() const {
  return model_ ? static_cast<unsigned>(model_->items().count()) : 0u;
}

void message_ctrl::init() {
  // Comes before the check for signals: without them the list still loads its first page, it just
  // hears of no later changes.
  model_->start();
  auto slot = [this](int action, boost::any value) { model_->on_signal(action, value); };
  if (!core().signals) return;
  thread_connection_ = core().signals->thread_changed.connect(slot);
  message_connection_ = core().signals->message_changed.connect(slot);
  contact_connection_ = core().signals->contact_changed.connect(slot);
}

message_ctrl::service_ptr message_ctrl::make_action_service(requests::work success, requests::work failure) {
  auto service = new_message_service();
  requests_.start(*service, requests::ignoring_value(std::move(success)),
                  failure ? requests::ignoring_value(std::move(failure)) : requests::reply_reader(),
                  requests::policy::every);
  return service;
}

// The model calls this before it numbers the load and asks its source, so the loading notice goes
// out ahead of the rows_changed or load_failed that follows, even when the source answers at once.
void message_ctrl::loading() {
  notify(EV_NOTIFY, NOTIFY_LOADING);
  if (auto* view = engine::page::page_of(element_))
    view->set_timer(element_, kRefreshTimer, kRefreshPeriodMs);
}

void message_ctrl::rows_changed() {
  // The model has stored the new rows and paging before it calls here. Applying them also sends
  // EV_NAV_CHANGED, which event_hook answers by choosing the buttons for the folder.
  nav_update(model_->paging()).apply(nav_);
  // Buttons follow every load, so that nothing acts on rows that went.
  update_buttons();
  if (auto* view = engine::page::page_of(element_))
    view->post_event(element_, EV_LIST_DATA_READY, 0, element_);
  notify(EV_NOTIFY_HIDE);
}

void message_ctrl::load_failed() { notify(EV_NOTIFY, NOTIFY_LOADING_FAILED); }

void message_ctrl::spam_received() { notify(EV_NOTIFY, NOTIFY_SPAM_RECEIVED); }

void message_ctrl::other_message(int notice) {
  notify(EV_NOTIFY_OTHER_MESSAGE, static_cast<std::uintptr_t>(notice));
}

// Each change sets the same timer again: changes at 0, 100 and 200 ms lead to one reload at about
// 500 ms.
void message_ctrl::names_changed() {
  if (auto* view = engine::page::page_of(element_)) view->set_timer(element_, kNamesTimer, kNamesDelayMs);
}

void message_ctrl::search_cleared() {
  if (auto* view = engine::page::page_of(search_box_))
    view->post_event(search_box_, EV_CLEAR_SEARCH, 0, element_);
}

void message_ctrl::notify(unsigned code, std::uintptr_t reason) {
  if (auto* view = engine::page::page_of(notifier_)) view->post_event(notifier_, code, reason, element_);
}

bool message_ctrl::on_timer(const Element& self, unsigned id) {
  if (id == kNamesTimer) {
    // A period of zero stops the timer, which would otherwise reload the list every 300 ms.
    if (auto* view = engine::page::page_of(self)) view->set_timer(self, kNamesTimer, 0);
    model_->keep_checks_and_reload();
    return true;
  }
  if (id != kRefreshTimer) return false;
  // Draws again the rows already held; the model is not asked for a load.
  redraw(self, false);
  return true;
}

void message_ctrl::render_item(const Element& /*list*/, Element row, int index, int /*count*/) {
  const message_items& items = model_->items();
  render_message_row(row, items.message(index), items.name(index));
  if (model_->selection().is_checked(index)) {
    row.set_state(engine::dom::kStateChecked);
  } else {
    // Cleared explicitly, so that an element which showed a checked row before does not keep the
    // mark.
    row.set_state(0, engine::dom::kStateChecked);
  }
}

bool message_ctrl::event_hook(const Element& list, BehaviorEvent& event) {
  // Events are handled on the way up only, so that one click does not act twice.
  if (event.sinking()) return false;
  switch (event.cmd) {
    case EV_PAGE_READY:
      if (event.target != list) return false;
      init();
      return true;
    case EV_RESULT_PICKED: {
      const auto* text = event.reason_as<const std::u16string>();
      model_->search_for(text ? *text : std::u16string());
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

// True ends the event here. The folder, spam folder and forward buttons act and still return
// false, so that the click goes on to other handlers.
bool message_ctrl::on_click(const Element& /*list*/, BehaviorEvent& event) {
  switch (get_int_setting(event.target, "-btnid", 0)) {
    case kCheckRowButton:
      press_check(event.target, static_cast<unsigned>(event.reason));
      return true;
    case kClearSearchButton:
      model_->clear_search();
      return true;
    case kFolderButton:
      model_->change_folder(get_int_setting(event.target, "-value", 1));
      return false;
    case kSpamFolderButton:
      // Spam is shown as a search, so folder() keeps the mailbox chosen before, and a folder
      // button pressed later ends the search.
      model_->search_spam();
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
      // No load follows a change of checks, so rows_changed does not refresh the buttons; it is
      // done here.
      update_buttons();
      return true;
    case kAddSenderLink:
      if (!event.target.has_attribute("link")) return false;
      add_sender(event.target);
      return true;
    case kNewerPageLink:
      // Newer pages have lower numbers: from page 3 this loads page 2, while from page 1 it
      // reckons 0 and go_to loads nothing.
      model_->go_to(message_list_model::page_link::newer);
      return true;
    case kOlderPageLink:
      model_->go_to(message_list_model::page_link::older);
      return true;
    case kNewestPageLink:
      model_->go_to(message_list_model::page_link::newest);
      return true;
    case kOldestPageLink:
      model_->go_to(message_list_model::page_link::oldest);
      return true;
    default:
      return false;
  }
}

void message_ctrl::show_buttons_for_folder() {
  auto button = [this](int id) {
    return engine::css::select_first(element_, "button[btnid=" + std::to_string(id) + "]");
  };
  const bool trash = model_->folder() == TeCore::Svc::VIEW_DELETED;
  button(kRestoreButton).set_style_attribute("visibility", trash ? "visible" : "collapse");
  button(kEmptyTrashButton).set_style_attribute("visibility", trash ? "visible" : "collapse");
  button(kDeleteCheckedButton).set_style_attribute("visibility", "visible");
  // "Not spam" has no action behind it on this page: it stays hidden.
  button(kNotSpamPanelButton).set_style_attribute("visibility", "collapse");
  if (!trash) return;
  // Counts the rows of the page just loaded; the bar sends its event after empty pages too, so the
  // button is switched off once the trash has no rows.
  if (model_->items().count() > 0) {
    button(kEmptyTrashButton).set_state(0, engine::dom::kStateDisabled);
  } else {
    button(kEmptyTrashButton).set_state(engine::dom::kStateDisabled);
  }
}

}  // namespace TeGui
