#include "contacts/contact_list_model.h"

#include <algorithm>
#include <utility>

#include "tecore/session/actions.h"
#include "tecore/zrp/reply_records.h"

namespace TeGui {

using TeCore::Mdl::Contact;
using TeCore::Mdl::ContactField;

namespace {

constexpr char16_t kPickListEveryContact[] = u"*";

bool pick_number_passes(const ContactField& field, contact_list_model::number_filter filter) {
  if (filter == contact_list_model::MOBILE_ONLY) return field.hasSecondaryType(TeCore::Zrp::VCARD_CELL);
  return field.hasPrimaryType(TeCore::Zrp::VCARD_TEL);
}

}  // namespace

std::vector<Contact> one_row_per_number(const std::vector<Contact>& matches,
                                        contact_list_model::number_filter filter) {
  std::vector<Contact> rows;
  for (const Contact& contact : matches) {
    if (contact.fields.size() < 2) {
      if (pick_number_passes(contact.getTopField(), filter)) rows.push_back(contact);
      continue;
    }
    for (const ContactField& field : contact.fields) {
      if (!pick_number_passes(field, filter)) continue;
      Contact one(contact, false);
      one.fields.push_back(field);
      rows.push_back(std::move(one));
    }
  }
  return rows;
}

contact_list_model::contact_list_model(kind shown, contact_list_source& source, listener& view)
    : kind_(shown), source_(source), view_(view) {}

const Contact* contact_list_model::current_contact() const {
  if (current_ < 0 || current_ >= count()) return nullptr;
  return &rows()[static_cast<std::size_t>(current_)];
}

void contact_list_model::reload() {
  if (kind_ == kind::pick_list) {
    // The pick list reads no book of its own: it lists every contact's numbers.
    search_text_ = kPickListEveryContact;
    rows_due_ = true;
    first_row_due_ = true;
    start_search(search_text_);
    return;
  }
  // A failed load leaves the rows as they are; the next change the core
  // reports loads again.
  source_.load_all(
      loads_.answer<contact_list_source::contacts>(
          loads_.next(), [this](contact_list_source::contacts contacts) { loaded(std::move(contacts)); }),
      [] {});
}

void contact_list_model::loaded(contact_list_source::contacts contacts) {
  if (!search_text_.empty()) {
    // A search under way shows the book as it is now: a contact restored or
    // added while the text stands is among its matches.
    contacts_ = std::move(contacts);
    rows_due_ = true;
    start_search(search_text_);
    return;
  }
  const int id = current_contact() ? current_contact()->id : 0;
  const int index = current_;
  contacts_ = std::move(contacts);
  keep_current(id, index);
  view_.rows_ready();
}

void contact_list_model::search(const std::u16string& text) {
  if (text.empty()) {
    if (kind_ == kind::pick_list) return;
    // Back to the whole book; a search still under way is of no use now.
    search_text_.clear();
    searches_.drop_all();
    first_row_due_ = false;
    searching_ = false;
    current_ = contacts_.empty() ? -1 : 0;
    view_.searched(contacts_.size());
    rows_replaced();
    return;
  }
  search_text_ = text;
  first_row_due_ = true;
  start_search(text);
}

void contact_list_model::start_search(const std::u16string& text) {
  const number_filter filter = filter_;
  source_.find(text, searches_.answer<contact_list_source::contacts>(
                         searches_.next(), [this, filter](contact_list_source::contacts matches) {
                           found(filter, std::move(matches));
                         }));
}

void contact_list_model::found(number_filter filter, contact_list_source::contacts matches) {
  const int id = current_contact() ? current_contact()->id : 0;
  const int index = current_;
  results_ = kind_ == kind::pick_list ? one_row_per_number(matches, filter) : std::move(matches);
  searching_ = true;
  if (first_row_due_) {
    first_row_due_ = false;
    current_ = results_.empty() ? -1 : 0;
    view_.searched(results_.size());
  } else {
    keep_current(id, index);
  }
  rows_replaced();
}

void contact_list_model::rows_replaced() {
  if (!rows_due_) return;
  rows_due_ = false;
  view_.rows_ready();
}

// The current contact stays current where the new rows still hold it;
// where they do not, the row that took its place is current.
void contact_list_model::keep_current(int id, int index) {
  const auto& shown = rows();
  if (id > 0) {
    auto same = std::find_if(shown.begin(), shown.end(), [id](const Contact& c) { return c.id == id; });
    if (same != shown.end()) {
      current_ = static_cast<int>(same - shown.begin());
      return;
    }
  }
  current_ = std::clamp(index, -1, count() - 1);
}

void contact_list_model::select(int id) {
  if (has_data_)
    select_by_id(id);
  else
    pending_id_ = id;
}

void contact_list_model::rows_shown() {
  has_data_ = true;
  if (pending_id_ <= 0) return;
  const int id = pending_id_;
  pending_id_ = 0;
  select_by_id(id);
}

void contact_list_model::select_by_id(int id) {
  if (id <= 0) {
    current_ = -1;
  } else {
    const auto& shown = rows();
    auto found = std::find_if(shown.begin(), shown.end(), [id](const Contact& c) { return c.id == id; });
    // Among search results a contact that is not there leaves none current;
    // in the whole book the current one stays.
    if (searching_) current_ = -1;
    if (found != shown.end()) current_ = static_cast<int>(found - shown.begin());
  }
  view_.current_moved();
}

void contact_list_model::set_current(int index) { current_ = std::clamp(index, -1, count() - 1); }

void contact_list_model::remove(int id) {
  auto same = [id](const Contact& c) { return c.id == id; };
  if (searching_) {
    std::erase_if(results_, same);
  } else {
    auto found = std::find_if(contacts_.begin(), contacts_.end(), same);
    if (found != contacts_.end()) contacts_.erase(found);
  }
  current_ = std::min(current_, count() - 1);
}

void contact_list_model::on_signal(int action, const boost::any& value) {
  using namespace TeCore::Svc;
  switch (action) {
    case CONTACT_ADDED:
    case CONTACT_UPDATED:
      // The contact written is current once the reload has been shown.
      if (const auto* contact = boost::any_cast<Contact>(&value)) pending_id_ = contact->id;
      reload();
      return;
    case CONTACT_SYNC_STATUS: {
      const auto* report = boost::any_cast<TeCore::Zrp::ZRPContactSyncStatus>(&value);
      if (!report || report->remaining != 0) return;
      if (const Contact* current = current_contact(); current && current->id > 0) pending_id_ = current->id;
      reload();
      return;
    }
    case CONTACTS_REMOVED:
      reload();
      return;
    default:
      return;
  }
}

}  // namespace TeGui
