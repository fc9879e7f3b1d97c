// The contact editor's writes: save, insert, delete and undo, what the core
// signals back, and what ends a write it never answers.

#include <optional>
#include <string>

#include "base/app_events.h"
#include "base/confirm_delete.h"
#include "base/core_links.h"
#include "base/messages_table.h"
#include "base/string_table.h"
#include "common/page_template.h"
#include "contacts/contact_edit_ctrl.h"
#include "contacts/contact_editor_io.h"
#include "contacts/contact_form.h"
#include "engine/dom/states.h"
#include "engine/page/page_view.h"
#include "tecore/session/actions.h"
#include "tecore/session/signal_manager.h"
#include "tecore/util/format.h"
#include "tecore/util/utf.h"
#include "tecore/zrp/reply_records.h"
#include "views/contacts_manager_ids.h"

namespace TeGui {

using engine::dom::Element;
using TeCore::Mdl::Contact;

namespace {

constexpr unsigned kWriteTimer = 1;
// The reminder's word stands between blanks after the name.
std::u16string reminder_word(std::u16string_view key) { return u" " + lookup_message(key) + u" "; }

}  // namespace

bool contact_edit_ctrl::ask_to_save() {
  if (!modified_ || current_id_ < 0) return true;
  // A new contact has no stored name yet: the one typed stands in.
  const std::u16string name =
      current_id_ > 0 ? read_contact(current_id_).display_name
                      : contact_form::read(form_).getDisplayName(load_string(IDS_UNNAMED).c_str());
  const std::u16string text = TeCore::format(lookup_message(u"save-changes-query"), {name});
  if (!ask_yes_no(text, lookup_message(u"save-changes-caption"))) {
    clear_modified();
    return true;
  }
  if (save()) return true;
  // Refused (offline): the form keeps the edits and the list its row.
  if (current_id_ > 0) post_to_list(EV_SELECT_CONTACT, current_id_);
  return false;
}

bool contact_edit_ctrl::save() {
  if (current_id_ < 0) return false;
  if (!network_online()) {
    no_network();
    return false;
  }
  const Contact edited = contact_form::read(form_);
  if (current_id_ == 0) {
    hide_reminder();
    insert(edited);
  } else {
    // The stored contact keeps what the form has no place for.
    const Contact stored = read_contact(current_id_);
    undo_ = stored;
    Contact merged = contact_form::for_writing(contact_form::merge(stored, edited));
    merged.id = current_id_;
    auto service = new_contact_service();
    pending_write write;
    write.id = current_id_;
    write.name = merged.getDisplayName(nullptr);
    start_write(write, *service);
    service->updateContactAsync(merged).detach();
  }
  clear_modified();
  return true;
}

void contact_edit_ctrl::insert(Contact contact) {
  contact = contact_form::for_writing(std::move(contact));
  contact.id = 0;
  auto service = new_contact_service();
  pending_write write;
  write.insert = true;
  write.last = contact.last_name;
  write.first = contact.first_name;
  start_write(write, *service);
  set_busy(true);
  service->insertContactAsync(contact).detach();
}

void contact_edit_ctrl::delete_contact() {
  if (!network_online()) {
    no_network();
    return;
  }
  if (current_id_ == 0) {  // a new contact not stored yet is dropped
    cancel();
    return;
  }
  if (current_id_ < 0) return;
  const int id = current_id_;
  const Contact stored = read_contact(id);
  if (!confirm_delete(editor_window(), stored.display_name)) return;
  clear_modified();
  undo_ = stored;
  current_id_ = -1;
  show_form(false);
  // The list gives up its row only when it is the form's contact; it then
  // announces the next one.
  if (auto* view = engine::page::page_of(list_)) {
    Contact listed;
    view->send_event(list_, EV_FILL_CONTACT, reinterpret_cast<std::uintptr_t>(&listed), body_);
    Contact taken;
    if (listed.id == id)
      view->send_event(list_, EV_REMOVE_CONTACT, reinterpret_cast<std::uintptr_t>(&taken), body_);
  }
  new_contact_service()->delContactAsync(id).detach();
  show_reminder(stored.display_name, reminder_word(u"contact-deleted").c_str());
}

void contact_edit_ctrl::undo() {
  hide_reminder();
  if (undo_.id < 1) return;
  const Contact stored = read_contact(undo_.id);
  if (stored.id < 1) {
    insert(undo_);
    return;
  }
  Contact restored = contact_form::for_writing(undo_);
  new_contact_service()->updateContactAsync(restored).detach();
  if (current_id_ == undo_.id) {
    contact_form::fill(form_, undo_);
    clear_modified();
  }
}

void contact_edit_ctrl::on_signal(int action, const boost::any& value) {
  using namespace TeCore::Svc;
  if (!body_) return;
  switch (action) {
    case CONTACT_ADDED:
      if (const auto* contact = boost::any_cast<Contact>(&value)) contact_added(*contact);
      return;
    case CONTACT_UPDATED:
      if (const auto* contact = boost::any_cast<Contact>(&value)) contact_updated(*contact);
      return;
    case CONTACT_SYNC_STATUS:
      if (const auto* report = boost::any_cast<TeCore::Zrp::ZRPContactSyncStatus>(&value);
          report && report->remaining == 0)
        set_busy(false);
      return;
    case ZRP_ACKNOWLEDGED:
      if (const auto* code = boost::any_cast<SignalManager::ZRP_ACK_CODE>(&value);
          code && (*code == SignalManager::ZRP_ACK_OK || *code == SignalManager::ZRP_ACK_FAILED))
        set_busy(false);
      return;
    default:
      return;
  }
}

// Only our own insert takes the form: a contact added elsewhere (the quick
// entry, the phone) must not replace what is being edited.
void contact_edit_ctrl::contact_added(const Contact& contact) {
  if (!pending_ || !pending_->insert || contact.id < 1) return;
  if (contact.last_name != pending_->last || contact.first_name != pending_->first) return;
  end_write();
  current_id_ = contact.id;
  show_form(true);
  contact_form::fill(form_, contact);
  clear_modified();
  post_to_list(EV_SELECT_CONTACT, contact.id);
  set_busy(false);
}

void contact_edit_ctrl::contact_updated(const Contact& contact) {
  if (!pending_ || pending_->insert || contact.id != pending_->id) return;
  const std::u16string name = pending_->name;
  end_write();
  show_reminder(name, reminder_word(u"contact-saved").c_str());
}

void contact_edit_ctrl::start_write(pending_write write, TeCore::Svc::ContactService& service) {
  write.generation = ++generation_;
  const unsigned generation = write.generation;
  pending_ = std::move(write);
  // The success comes as the core's contact signal; a failure ends the write here.
  requests_.watch_failure(service, [generation](boost::any value) -> write_requests::work {
    // Only the text travels: the table of texts is read on the GUI thread.
    std::optional<std::u16string> text;
    if (const auto* given = boost::any_cast<std::u16string>(&value)) text = *given;
    return [generation, text](contact_edit_ctrl& editor) {
      editor.write_failed(generation, text ? *text : lookup_message(u"network-error"));
    };
  });
  if (auto* view = engine::page::page_of(body_)) view->set_timer(body_, kWriteTimer, kWriteTimeoutMs);
}

void contact_edit_ctrl::end_write() {
  pending_.reset();
  if (auto* view = engine::page::page_of(body_)) view->set_timer(body_, kWriteTimer, 0);
}

bool contact_edit_ctrl::on_timer(const Element& /*self*/, unsigned id) {
  if (id != kWriteTimer) return false;
  if (pending_) write_failed(pending_->generation, lookup_message(u"network-error"));
  return true;
}

// The write is over without a result: the mask goes, the error shows and
// the form keeps what was typed, ready to be saved again.
void contact_edit_ctrl::write_failed(unsigned generation, const std::u16string& text) {
  if (!pending_ || pending_->generation != generation) return;
  end_write();
  set_busy(false);
  show_reminder_text(text);
  mark_modified();
}

void contact_edit_ctrl::no_network() { tell(body_, load_string(IDS_NO_NETWORK)); }

void contact_edit_ctrl::show_reminder(const std::u16string& name, const char16_t* what) {
  if (!reminder_) return;
  const std::u16string markup =
      fill_template(std::u16string_view(u"<p>%s%s<a href='#' linkid='%d'>%s</a></p>"), name,
                    template_arg::markup(what), kUndoDeleteLink, load_string(IDS_RESTORE));
  reminder_.set_inner_html(TeCore::utf16_to_utf8(markup));
  reminder_.set_state(0, engine::dom::kStateDisabled);
}

void contact_edit_ctrl::show_reminder_text(const std::u16string& text) {
  if (!reminder_) return;
  reminder_.set_inner_html(TeCore::utf16_to_utf8(fill_template(std::u16string_view(u"<p>%s</p>"), text)));
  reminder_.set_state(0, engine::dom::kStateDisabled);
}

}  // namespace TeGui
