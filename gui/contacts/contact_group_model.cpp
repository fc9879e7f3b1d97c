/*
 * Turns the address book into the panel's rows: groups with their expanded members, contacts
 * sorted by message count or time, or the matches of a search. Once started, it reloads or
 * searches again when a relevant change is signalled; replies arrive in apply_book and
 * apply_results, which replace the rows, reset the current index and then tell the view. Each load
 * or search takes a new generation number, and a reply with an older one is dropped. Group and
 * contact rows point into the shared book, while search matches are copies.
 */
#include "contacts/contact_group_model.h"

#include <algorithm>
#include <utility>

#include "tecore/session/actions.h"
#include "tecore/zrp/reply_records.h"

namespace TeGui {

using TeCore::Mdl::Contact;

namespace {

// The actions of the core's group_changed signal, 30 to 32: nothing raises
// them yet; each reloads the list like a contact change.
constexpr int kFirstGroupAction = 30;
constexpr int kLastGroupAction = 32;

}  // namespace

contact_group_model::contact_group_model(contact_group_source& source, listener view)
    : source_(source), view_(std::move(view)) {}

void contact_group_model::start() {
  // The source may keep the callback longer than the model lives; the weak pointer lets it find
  // out before it touches this.
  std::weak_ptr<int> alive = alive_;
  source_.watch_changes([this, alive](int action, const boost::any& value) {
    if (!alive.expired()) on_signal(action, value);
  });
  // Read before the reload, because the source may answer at once and build_group_rows then needs
  // the set.
  expanded_ = source_.saved_expanded_groups();
  started_ = true;
  reload();
}

void contact_group_model::stop() {
  if (started_) source_.save_expanded_groups(expanded_);
}

void contact_group_model::reload() {
  current_ = -1;
  leave_search();
  tell(view_.loading);
  // Every mode reads the core's shared book: the groups and both orders of
  // the contacts, made once per change of the address book, so switching
  // modes copies no contact.
  const unsigned generation = ++book_generation_;
  std::weak_ptr<int> alive = alive_;
  source_.load_book([this, alive, generation](contact_group_source::book_ptr book,
                                              contact_group_source::status_map status) {
    // If two reloads took numbers 4 and 5, the reply of 4 finds 5 here and is dropped, even when
    // it arrives last.
    if (alive.expired() || generation != book_generation_) return;
    apply_book(std::move(book), std::move(status));
  });
}

void contact_group_model::apply_book(contact_group_source::book_ptr book,
                                     contact_group_source::status_map status) {
  book_ = std::move(book);
  status_ = std::move(status);
  // Releasing the old book may have freed the contacts these lists point to, so both are emptied
  // before a row is read again.
  members_.clear();
  contacts_.clear();
  // A missing book becomes an empty one, so the code below can dereference it and the panel simply
  // has no rows.
  if (!book_) book_ = std::make_shared<const TeCore::Svc::contact_book>();
  if (mode_ == MODE_GROUP) {
    for (const auto& [id, group] : book_->groups) members_.emplace(id, group.members);
    build_group_rows();
  } else {
    contacts_ = book_->by_pinyin;
    sort_contacts();
  }
  current_ = -1;
  tell(view_.book_shown);
}

bool contact_group_model::choose_mode(int chosen) {
  // A value outside the three modes, such as 0 or 4, falls back to group mode.
  if (chosen < MODE_GROUP || chosen > MODE_RECENCY) chosen = MODE_GROUP;
  if (chosen != mode_) {
    mode_ = chosen;
    reload();
    return false;
  }
  if (!searching_) return false;
  leave_search();
  current_ = -1;
  return true;
}

void contact_group_model::search(const std::u16string& text) {
  search_text_ = text;
  // Counted before the empty check, so emptying the box also discards a search that has not
  // answered yet.
  const unsigned generation = ++search_generation_;
  if (text.empty()) {
    if (!searching_) return;
    searching_ = false;
    results_.clear();
    current_ = -1;
    tell(view_.results_shown);
    return;
  }
  std::weak_ptr<int> alive = alive_;
  source_.search(text, [this, alive, generation](std::vector<Contact> found) {
    if (alive.expired() || generation != search_generation_) return;
    apply_results(std::move(found));
  });
}

void contact_group_model::apply_results(std::vector<Contact> found) {
  results_.clear();
  for (const Contact& contact : found) {
    bool has_mobile = false;
    // A contact with two mobile numbers and one other field gives two rows, and the other field is
    // not carried over. One with fewer than two fields, or without a mobile number, stays a single
    // row with its fields as they are.
    if (contact.fields.size() >= 2) {
      for (const auto& field : contact.fields) {
        if (field.getContactFieldType() != TeCore::Zrp::FIELD_MOBILE) continue;
        // One row per mobile number, each carrying only its own.
        Contact one(contact, false);
        one.fields.push_back(field);
        results_.push_back(std::move(one));
        has_mobile = true;
      }
    }
    if (!has_mobile) results_.push_back(contact);
  }
  // Set before the view is told, because row_count and contact_at choose their container by this
  // flag.
  searching_ = true;
  current_ = results_.empty() ? -1 : 0;
  tell(view_.results_shown);
}

void contact_group_model::leave_search() {
  ++search_generation_;  // a search still under way is not shown
  if (!searching_) return;
  searching_ = false;
  results_.clear();
  tell(view_.search_left);
}

void contact_group_model::on_signal(int action, const boost::any& value) {
  using namespace TeCore::Svc;
  switch (action) {
    case CONTACT_ADDED:
    case CONTACT_UPDATED:
    case CONTACTS_REMOVED:
      break;
    case CONTACT_SYNC_STATUS: {
      // Only the end of a synchronisation, not each step of it.
      const auto* report = boost::any_cast<TeCore::Zrp::ZRPContactSyncStatus>(&value);
      // A report with 3 remaining is ignored and one with 0 reloads; a payload of another type
      // gives null here and reloads too.
      if (report && report->remaining != 0) return;
      break;
    }
    default:
      if (action < kFirstGroupAction || action > kLastGroupAction) return;
      break;
  }
  if (searching_)
    search(search_text_);
  else
    reload();
}

void contact_group_model::toggle_group(int index) {
  const group_row* row = group_row_at(index);
  // Only a group's own row can be toggled; group_row_at gives null in the other modes and during a
  // search.
  if (!row || row->member >= 0) return;
  const auto id = static_cast<unsigned>(row->group_id);
  if (row->expanded)
    expanded_.erase(id);
  else
    expanded_.insert(id);
  // The key is read from the rows, so it has to be taken before they are rebuilt. Say group A with
  // three members fills rows 0 to 3 and collapsed group B is row 4: collapsing A moves a current B
  // to row 1. If A's second member at row 2 was current, its key is gone and index 2 is clamped to
  // 1, the last row.
  const row_key was = key_of(current_);
  build_group_rows();
  keep_current(was, current_);
}

void contact_group_model::delete_contact(int id) {
  // The rows are taken away below without waiting for the outcome of this call.
  source_.delete_contact(id);
  const row_key was = key_of(current_);
  auto same = [id](const Contact* c) { return c->id == id; };
  if (searching_) {
    // One contact can fill several search rows, one per mobile number, so all of them are erased.
    std::erase_if(results_, [id](const Contact& c) { return c.id == id; });
  } else if (mode_ == MODE_GROUP) {
    // A contact may belong to several groups, so each list is searched. Only the model's own
    // pointers are removed; the shared book stays unchanged.
    for (auto& [group_id, members] : members_) {
      auto found = std::find_if(members.begin(), members.end(), same);
      if (found != members.end()) members.erase(found);
    }
    // Group rows name members by position, so after an erase the later ones would point at the
    // wrong contact until they are rebuilt.
    build_group_rows();
  } else {
    auto found = std::find_if(contacts_.begin(), contacts_.end(), same);
    if (found != contacts_.end()) contacts_.erase(found);
  }
  keep_current(was, current_);
}

int contact_group_model::row_count() const {
  if (searching_) return static_cast<int>(results_.size());
  if (mode_ == MODE_GROUP) return static_cast<int>(group_rows_.size());
  return static_cast<int>(contacts_.size());
}

const Contact* contact_group_model::contact_at(int index) const {
  // row_count follows the same mode and search checks as the lines below, so an index that passes
  // fits the container chosen there.
  if (index < 0 || index >= row_count()) return nullptr;
  if (searching_) return &results_[index];
  if (mode_ != MODE_GROUP) return contacts_[index];
  const group_row& row = group_rows_[index];
  if (row.member < 0) return nullptr;
  auto group = members_.find(row.group_id);
  if (group == members_.end() || row.member >= static_cast<int>(group->second.size())) return nullptr;
  return group->second[row.member];
}

const contact_group_model::group_row* contact_group_model::group_row_at(int index) const {
  if (searching_ || mode_ != MODE_GROUP || index < 0 || index >= row_count()) return nullptr;
  return &group_rows_[index];
}

std::u16string contact_group_model::group_name(int group_id) const {
  if (!book_) return {};
  auto group = book_->groups.find(group_id);
  return group == book_->groups.end() ? std::u16string() : group->second.header.name;
}

int contact_group_model::member_count(int group_id) const {
  auto group = members_.find(group_id);
  return group == members_.end() ? 0 : static_cast<int>(group->second.size());
}

const TeCore::Mdl::contact_status* contact_group_model::status_of(int contact_id) const {
  auto entry = status_.find(contact_id);
  return entry == status_.end() ? nullptr : &entry->second;
}

// With five rows, 9 becomes 4; with no rows both bounds are -1, so the result is -1.
void contact_group_model::set_current(int index) { current_ = std::clamp(index, -1, row_count() - 1); }

// Lays the groups out in id order. With group 3 expanded and holding two members, and group 7
// collapsed, the rows are {3, -1, true}, {3, 0, false}, {3, 1, false} and {7, -1, false}. Called
// again whenever members_ or expanded_ changes, as the rows copy from both.
void contact_group_model::build_group_rows() {
  group_rows_.clear();
  std::size_t members = 0;
  for (const auto& [id, group] : members_) {
    const bool expanded = expanded_.count(static_cast<unsigned>(id)) > 0;
    group_rows_.push_back({id, -1, expanded});
    members += group.size();
    if (!expanded) continue;
    for (int i = 0; i < static_cast<int>(group.size()); ++i) group_rows_.push_back({id, i, false});
  }
  // Groups are worth listing only when one of them has a member.
  if (members == 0) group_rows_.clear();
}

void contact_group_model::sort_contacts() {
  // Each contact's status is looked up once, not at every comparison; the
  // comparisons are those of the contacts themselves, so the order is the same.
  struct keyed {
    const Contact* contact;
    const TeCore::Mdl::contact_status* status;
  };
  std::vector<keyed> keys;
  keys.reserve(contacts_.size());
  for (const Contact* contact : contacts_) keys.push_back({contact, status_of(contact->id)});
  const bool by_count = mode_ == MODE_FREQUENCY;
  // Contacts with a status come first, highest count or latest time on top, and the rest follow by
  // pinyin. Counts of 2 and 5 and two contacts without status, "an" and "bo", give 5, 2, an, bo.
  // Equal counts or times have no fixed order among themselves.
  std::sort(keys.begin(), keys.end(), [by_count](const keyed& a, const keyed& b) {
    if (a.status && b.status)
      return by_count ? a.status->count > b.status->count : a.status->last_time > b.status->last_time;
    if ((a.status != nullptr) != (b.status != nullptr)) return a.status != nullptr;
    return a.contact->pinyin < b.contact->pinyin;
  });
  for (std::size_t i = 0; i < keys.size(); ++i) contacts_[i] = keys[i].contact;
}

contact_group_model::row_key contact_group_model::key_of(int index) const {
  if (index < 0 || index >= row_count()) return {};
  if (const group_row* row = group_row_at(index)) {
    const Contact* member = contact_at(index);
    // The group id is part of the key because the same contact can be a row in more than one
    // group.
    return {row->group_id, member ? member->id : -1, 0};
  }
  const Contact* contact = contact_at(index);
  if (!contact) return {};
  // During a search the first field's id tells apart the rows of one contact that differ only in
  // their number.
  return {0, contact->id, searching_ && !contact->fields.empty() ? contact->fields.front().id : 0};
}

void contact_group_model::keep_current(const row_key& was, int index) {
  // Nothing was current before, so the empty key is not looked for and no row becomes current.
  if (index < 0) {
    current_ = -1;
    return;
  }
  for (int i = 0; i < row_count(); ++i) {
    if (key_of(i) == was) {
      current_ = i;
      return;
    }
  }
  set_current(index);  // the row went: the one now in its place
}

}  // namespace TeGui
