// The row selection and the actions on the checked rows of message_ctrl.
#include <boost/make_shared.hpp>

#include "base/app_events.h"
#include "base/confirm_delete.h"
#include "base/element_settings.h"
#include "base/messages_table.h"
#include "common/thread_target.h"
#include "engine/css/selection.h"
#include "engine/dom/states.h"
#include "engine/events/event_types.h"
#include "engine/page/page_view.h"
#include "messages/message_ctrl.h"
#include "tecore/model/number_key.h"
#include "tecore/util/format.h"
#include "views/main_page_ids.h"

namespace TeGui {

using engine::dom::Element;
using namespace engine::events;
using TeCore::Svc::VIEW_DELETED;
using TeCore::Svc::VIEW_SPAM;
using TeCore::Svc::VIEW_THREADS;

namespace {

constexpr unsigned kShiftAlone = 2;

Element button(const Element& list, int id) {
  return engine::css::select_first(list, "button[btnid=" + std::to_string(id) + "]");
}

// set_state takes the states to set and then the states to clear, so enabling passes 0 first and
// only clears the disabled state.
void set_enabled(Element element, bool enabled) {
  if (enabled) {
    element.set_state(0, engine::dom::kStateDisabled);
  } else {
    element.set_state(engine::dom::kStateDisabled);
  }
}

}  // namespace

// Gives the model index of the row around an element, or -1. The row must be a direct child of the
// container, and its place there is shifted by first_shown(): the third row shown, place 2, with
// first_shown() at 40 is item 42. An index past the model's count also gives -1, so callers may
// use any other result to read an item.
int message_ctrl::row_index(const Element& inside) const {
  Element row = engine::css::closest(inside, "[role=option]");
  if (!row || row.parent() != container()) return -1;
  const int index = row.index() + first_shown();
  return index < model_->items().count() ? index : -1;
}

void message_ctrl::press_check(const Element& target, unsigned keys) {
  const int index = row_index(target);
  if (index >= 0) {
    // The keys are compared for equality, so Shift held together with another key counts as a
    // plain press.
    model_->press_check(index, keys == kShiftAlone);
    redraw(element_, false);
  }
  update_buttons();
}

void message_ctrl::select_all(bool all) {
  model_->check_all(all);
  redraw(element_, false);
}

void message_ctrl::update_buttons() {
  const std::size_t checked = model_->checked().indexes.size();
  set_enabled(button(element_, kDeleteCheckedButton), checked > 0);
  set_enabled(button(element_, kRestoreButton), checked > 0);
  set_enabled(button(element_, kNotSpamPanelButton), checked > 0);
  // Forwarding takes the text of a single message, so unlike the other buttons this one needs
  // exactly one checked row.
  set_enabled(button(element_, kForwardButton), checked == 1);
}

void message_ctrl::open_item(int index) {
  const message_items& items = model_->items();
  // This check lets callers pass the -1 of row_index straight in; nothing is opened then.
  if (index < 0 || index >= items.count()) return;
  const TeCore::Mdl::Message& message = items.message(index);
  thread_target target;
  if (items.threads_mode()) {
    const TeCore::Mdl::MessageThread& thread = items.threads()[static_cast<std::size_t>(index)];
    target.thread_id = thread.id;
    // The title falls back to the number when the thread or sender has no name.
    target.name = thread.name.empty() ? thread.number : thread.name;
  } else {
    target.thread_id = message.thread_id;
    target.name = message.name.empty() ? message.number : message.name;
  }
  target.number = message.number;
  target.key = TeCore::Mdl::number_key(message.number);
  target.message_id = message.id;
  // The event carries the address of a local variable, valid only until this method returns: a
  // handler must copy what it wants to keep.
  if (auto* view = engine::page::page_of(element_))
    view->send_event(element_, EV_OPEN_THREAD, reinterpret_cast<std::uintptr_t>(&target), element_);
}

bool message_ctrl::mouse_hook(const Element& list, MouseEvent& event) {
  // A press goes through the links of the row on its way here (a named
  // sender's title is a link that goes nowhere): the target decides, not
  // whether something took the press.
  if (event.cmd != kMouseDown || event.sinking() || event.button_state != kMainButton) return false;
  // Rows in the trash and the outbox do not open on a press; returning false leaves the event to
  // others.
  const int folder = model_->folder();
  if (folder == VIEW_DELETED || folder == TeCore::Svc::VIEW_OUTBOX) return false;
  if (!engine::css::closest(event.target, "[role=list]")) return false;
  // The sender's number, a web address in the text and the check mark have their own actions.
  if (engine::css::closest(event.target, ".from-title[link], a[external], .check-panel")) return false;
  (void)list;
  // A press inside the list but on no row gives -1, which open_item ignores; the press still
  // counts as handled.
  open_item(row_index(event.target));
  return true;
}

void message_ctrl::add_sender(const Element& link) {
  const int index = row_index(link);
  if (index < 0) return;
  // The number is copied because the event below passes its address, which then does not depend on
  // the model's items staying in place.
  std::u16string number = model_->items().message(index).number;
  if (number.empty() || !quick_entry_) return;
  if (auto* view = engine::page::page_of(quick_entry_))
    view->send_event(quick_entry_, EV_QUICK_ENTRY, reinterpret_cast<std::uintptr_t>(&number), element_);
}

bool message_ctrl::ask(const std::u16string& text, const std::u16string& caption) const {
  return ask_question({0, text, caption, engine::page::page_of(element_)});
}

void message_ctrl::notify_nothing_checked() {
  std::u16string text = lookup_message(u"nothing-checked");
  if (auto* view = engine::page::page_of(notifier_))
    view->send_event(notifier_, EV_NOTIFY_TEXT, reinterpret_cast<std::uintptr_t>(&text), element_);
}

void message_ctrl::delete_checked() {
  const message_list_model::checked_rows rows = model_->checked();
  if (rows.rows == 0) return notify_nothing_checked();
  std::u16string text;
  // More messages than rows means that some checked row is a thread with several messages, and the
  // question then names both counts: 2 threads holding 7 messages ask with 2 and 7. Two threads of
  // one message each fall through to the questions that count rows only.
  if (rows.messages > rows.rows) {
    text = TeCore::format(lookup_message(u"move-threads-to-trash-query"), {rows.rows, rows.messages});
  } else if (model_->folder() == VIEW_DELETED) {
    text = TeCore::format(lookup_message(u"destroy-selected-n-query"), {rows.rows});
  } else {
    text = TeCore::format(lookup_message(u"move-n-to-trash-query"), {rows.rows});
  }
  if (ask(text, lookup_message(u"delete-messages-caption"))) delete_ids(rows.ids);
}

// The index is used unchecked, so the caller must have validated it, as on_menu_item does through
// row_index.
void message_ctrl::delete_one(int index) {
  const message_items& items = model_->items();
  std::u16string text;
  if (items.threads_mode()) {
    text = TeCore::format(lookup_message(u"move-thread-to-trash-query"), {items.message_count(index)});
  } else if (model_->folder() == VIEW_DELETED) {
    text = lookup_message(u"destroy-one-query");
  } else {
    text = lookup_message(u"move-one-to-trash-query");
  }
  if (ask(text, lookup_message(u"delete-messages-caption"))) delete_ids({items.id(index)});
}

// Sends the ids to the service call that fits what the list shows; the caller has asked the user
// already. Success leads to on_deleted, while a failure only notifies and leaves the checks as
// they are, so the user can try again.
void message_ctrl::delete_ids(std::vector<int> ids) {
  if (ids.empty()) return;
  auto service =
      make_action_service([](message_ctrl& list) { list.on_deleted(); },
                          [](message_ctrl& list) { list.notify(EV_NOTIFY, NOTIFY_DELETING_FAILED); });
  const int folder = model_->folder();
  // The search is tested before the folder because the folder stays set during one: with
  // VIEW_THREADS behind a search, the ids would otherwise be taken for thread ids.
  if (model_->searching()) {
    service->removeMessagesAsync(ids).detach();
  } else if (folder == VIEW_THREADS) {
    service->delThreadsAsync(ids).detach();
  } else if (folder == VIEW_DELETED || folder == VIEW_SPAM) {
    service->deleteMessagesAsync(ids).detach();
  } else {
    service->removeMessagesAsync(ids).detach();
  }
}

void message_ctrl::on_deleted() {
  // The checks go first, since the rows they stand for are gone; update_buttons then counts none
  // and disables the buttons before the reload starts.
  model_->clear_checks();
  update_buttons();
  model_->reload();
}

void message_ctrl::restore_from_trash() {
  // Restoring makes sense only for the trash itself, so a call from a search or another folder
  // does nothing, without a notice.
  if (model_->searching() || model_->folder() != VIEW_DELETED) return;
  const message_list_model::checked_rows rows = model_->checked();
  if (rows.rows == 0) return notify_nothing_checked();
  auto service = make_action_service([](message_ctrl& list) { list.model_->load_first_page(); }, {});
  service->restoreMessagesAsync(rows.ids).detach();
}

// Clears the whole trash whatever rows are checked, which is why it asks first and passes no ids.
// The list goes back to its first page once the service has answered.
void message_ctrl::empty_trash() {
  const std::u16string text =
      TeCore::format(lookup_message(u"confirm-destroy-query"), {lookup_message(u"these-messages")});
  if (!ask(text, lookup_message(u"delete"))) return;
  auto service = make_action_service([](message_ctrl& list) { list.model_->load_first_page(); }, {});
  service->clear_trash_async().detach();
}

// Sets or takes off the spam mark on the checked rows, as `spam` says. Checks are cleared and the
// list reloaded only after the service succeeds.
void message_ctrl::mark_spam(bool spam) {
  const message_list_model::checked_rows rows = model_->checked();
  if (rows.rows == 0) return notify_nothing_checked();
  auto service = make_action_service(
      [](message_ctrl& list) {
        list.model_->clear_checks();
        list.model_->reload();
      },
      {});
  const std::vector<unsigned> ids(rows.ids.begin(), rows.ids.end());
  // In threads mode the ids of the checked rows are thread ids, so they need the call that marks
  // by thread.
  if (model_->items().threads_mode()) {
    service->markAsSpamByThreadAsync(ids, spam).detach();
  } else {
    service->markAsSpamAsync(ids, spam).detach();
  }
}

void message_ctrl::forward(const Element& clicked) {
  std::u16string text;
  const std::vector<int> checked = model_->checked().indexes;
  // With several rows checked only the first one's body is taken; with none the text stays empty
  // and the event is still sent.
  if (!checked.empty()) text = model_->items().message(checked.front()).body;
  if (auto* view = engine::page::page_of(clicked))
    view->send_event(clicked, EV_COMPOSE_TEXT, reinterpret_cast<std::uintptr_t>(&text), clicked);
}

bool message_ctrl::on_menu_item(BehaviorEvent& event) {
  // An item without the setting reads as -1, which matches neither command, so it is left to other
  // handlers.
  const int id = get_int_setting(event.target, "-id", -1);
  if (id != kOpenConversationMenuItem && id != kDeleteMenuItem) return false;
  // The target is the menu item itself; the row comes from the event's source. If that row is no
  // longer in the list, the command is ours but has nothing to act on, hence true.
  const int index = row_index(event.source);
  if (index < 0) return true;
  if (id == kOpenConversationMenuItem) {
    open_item(index);
  } else {
    delete_one(index);
  }
  return true;
}

}  // namespace TeGui
