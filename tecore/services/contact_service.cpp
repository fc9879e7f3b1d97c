/*
 * Answers address book lookups from caches that all service objects share under m_mutex. A get
 * method first calls fetch_data to refresh whatever is out of date, then copies its result or
 * takes the shared book under the lock, and runs its handlers after releasing it. On the GUI
 * thread fetch_data does not wait, and a failed refresh keeps the old caches, so handlers can
 * receive older data. The peek methods skip both refresh and handlers. Methods that change the
 * caches also drop m_book, which current_book rebuilds on the next read.
 */
#include "tecore/services/contact_service.h"

#include <algorithm>
#include <boost/thread/locks.hpp>

#include "tecore/model/number_key.h"
#include "tecore/session/signal_manager.h"
#include "tecore/zrp/contact_types.h"

namespace TeCore::Svc {

// The caches, their lock and the refresh's condition are built with the other
// process-wide objects (lifecycle/process_objects.cpp), in their order; the
// flags and counters below are constants until the first sign-in.
bool ContactService::m_contacts_is_valid = false;
bool ContactService::m_group_contact_is_valid = false;
bool ContactService::m_groups_is_valid = false;
// At most one refresh runs at a time: claim_turn sets this under the lock, and the end of
// refresh_turn clears it even when run_turn throws.
bool ContactService::m_refreshing = false;
// A turn that claimed at 4 and finds 5 after an invalid_data still installs its page, but leaves
// it marked out of date.
unsigned long ContactService::m_invalidations = 0;
// The count the turn under way started from. A background request that finds m_invalidations
// changed since then sets m_refresh_again.
unsigned long ContactService::m_turn_invalidations = 0;
// Cleared after each turn. Another turn starts only if the page was installed as not current, so a
// failed one is not repeated at once.
bool ContactService::m_refresh_again = false;
// Raised only by forget_data, so that run_turn can drop its page then, where a plain invalidation
// would still let it be installed.
unsigned long ContactService::m_forgets = 0;
// Atomic because it is written and read without m_mutex.
std::atomic<void (*)()> ContactService::m_after_refresh{nullptr};

namespace {

using lock_guard = boost::lock_guard<boost::mutex>;

}  // namespace

// The program's services raise on the process-wide queue, as the GUI listens there.
ContactService::ContactService() : signals_(&_signal_mgr) {}
ContactService::~ContactService() = default;

// The cached contacts and groups stay readable until a refresh replaces them; only the flags, the
// count and the book change.
void ContactService::invalid_data() {
  std::shared_ptr<const contact_book> book;  // freed after the lock
  lock_guard lock(m_mutex);
  m_contacts_is_valid = false;
  m_group_contact_is_valid = false;
  m_groups_is_valid = false;
  book.swap(m_book);  // the lists' view of the caches goes with them
  ++m_invalidations;
}

void ContactService::forget_data() {
  // Swapped out rather than cleared, so that their nodes go at once, and
  // after the lock: a big book takes a while to free.
  std::map<int, Mdl::Contact> contacts;
  std::map<std::u16string, int> phone_index;
  std::map<int, std::set<int>> members;
  std::map<int, Mdl::Group> groups;
  std::shared_ptr<const contact_book> book;
  // Taken after the locals are declared: destruction runs in reverse, so the lock is released
  // before the old nodes are freed.
  lock_guard lock(m_mutex);
  contacts.swap(m_contacts);
  phone_index.swap(m_no_contact_id);
  members.swap(m_group_contact);
  groups.swap(m_groups);
  m_contacts_is_valid = false;
  m_group_contact_is_valid = false;
  m_groups_is_valid = false;
  book.swap(m_book);
  ++m_invalidations;
  ++m_forgets;
}

bool ContactService::refresh_under_way() {
  lock_guard lock(m_mutex);
  return m_refreshing;
}

// Leaves `out` as it was when the number is unknown, whereas peek_contact_by_id resets it to an
// empty contact.
void ContactService::peek_contact_by_number(Mdl::Contact& out, const std::u16string& number) {
  lock_guard lock(m_mutex);
  if (const Mdl::Contact* found = find_by_number(number)) out = *found;
}

void ContactService::peek_contact_by_id(Mdl::Contact& out, int id) {
  lock_guard lock(m_mutex);
  const auto found = m_contacts.find(id);
  out = found == m_contacts.end() ? Mdl::Contact() : found->second;
}

// The caller holds m_mutex and uses the pointer only while holding it. An index entry whose
// contact is not cached counts as not found.
const Mdl::Contact* ContactService::find_by_number(const std::u16string& number) {
  const auto indexed = m_no_contact_id.find(Mdl::number_key(number));
  if (indexed == m_no_contact_id.end()) return nullptr;
  const auto found = m_contacts.find(indexed->second);
  return found == m_contacts.end() ? nullptr : &found->second;
}

// The hook runs on the thread that ran the turn, off the lock and after failed turns too; null
// turns it off.
void ContactService::set_after_refresh(void (*after)()) { m_after_refresh = after; }

boost::thread ContactService::init_data() { return boost::thread(&ContactService::fetch_data); }

// Patches the caches without touching the validity flags, so a part that is out of date still gets
// refreshed.
void ContactService::update_data(const Mdl::Contact& c) {
  lock_guard lock(m_mutex);
  m_book.reset();
  m_contacts[c.id] = c;
  m_group_contact[0].insert(c.id);
  for (const Mdl::ContactField& field : c.fields) {
    // When two contacts share a number, the one stored last owns the index entry.
    if (field.data.primary_type == Zrp::VCARD_TEL) m_no_contact_id[Mdl::number_key(field.data.value)] = c.id;
  }
}

void ContactService::delete_data(const std::vector<unsigned>& ids) {
  lock_guard lock(m_mutex);
  m_book.reset();
  for (const unsigned each : ids) {
    const int id = static_cast<int>(each);
    m_contacts.erase(id);
    for (auto& [group, members] : m_group_contact) members.erase(id);
    // The index is keyed by number, so finding every number of one contact takes a walk over all
    // of it.
    std::erase_if(m_no_contact_id, [id](const auto& entry) { return entry.second == id; });
  }
}

// The caller holds m_mutex. With only the groups out of date the result is GROUPS_BIT, and install
// then replaces m_groups alone; 0 makes claim_turn decline.
int ContactService::stale_bits() {
  return (m_contacts_is_valid ? 0 : CONTACTS_BIT) + (m_group_contact_is_valid ? 0 : GROUP_CONTACTS_BIT) +
         (m_groups_is_valid ? 0 : GROUPS_BIT);
}

// Capitals sort before small letters: "Z" (0x5A) comes before "a" (0x61).
bool ContactService::contacts_pinyin_comp(const Mdl::Contact& a, const Mdl::Contact& b) {
  // char16_t compares as an unsigned number: no case folding, no locale.
  return a.pinyin < b.pinyin;
}

void ContactService::sort_by_pinyin(std::vector<Mdl::Contact>& contacts) {
  std::sort(contacts.begin(), contacts.end(), &ContactService::contacts_pinyin_comp);
}

// The caller holds m_mutex. Readers that already hold an earlier book keep it alive after m_book
// is reset.
std::shared_ptr<const contact_book> ContactService::current_book() {
  if (!m_book) m_book = make_contact_book(m_contacts, m_group_contact, m_groups);
  return m_book;
}

void ContactService::getContacts(std::vector<Mdl::Contact>& out, int) {
  try {
    fetch_data();
  } catch (const boost::thread_interrupted&) {
    // An interruption while waiting for the refresh ends here, with `out` unchanged.
    return cancelled();
  }
  std::shared_ptr<const contact_book> book;
  {
    lock_guard lock(m_mutex);
    book = current_book();
  }
  // The book is already in pinyin order.
  out.clear();
  out.reserve(book->by_pinyin.size());
  for (const Mdl::Contact* contact : book->by_pinyin) out.push_back(*contact);
  success(out);
}

void ContactService::getContactBook(std::shared_ptr<const contact_book>& out) {
  fetch_data();
  {
    lock_guard lock(m_mutex);
    out = current_book();
  }
  // Called off the lock, since boost::mutex is not recursive and a handler that reads the contacts
  // again would deadlock.
  call(on_success, out);
}

void ContactService::getGroups(std::map<int, Mdl::Group>& out) {
  fetch_data();
  {
    lock_guard lock(m_mutex);
    out = m_groups;
  }
  call(on_success, out);
}

void ContactService::getGroupedContacts(std::map<int, Mdl::Group>& out) {
  fetch_data();
  std::shared_ptr<const contact_book> book;
  {
    lock_guard lock(m_mutex);
    book = current_book();
  }
  // The book's members are already in pinyin order and its counts set.
  out.clear();
  for (const auto& [group_id, entry] : book->groups) {
    Mdl::Group& group = out.emplace(group_id, entry.header).first->second;
    // Such a group is still delivered, but no members are copied into it.
    if (!entry.indexed) continue;
    group.contacts.reserve(entry.members.size());
    for (const Mdl::Contact* member : entry.members) group.contacts.push_back(*member);
  }
  call(on_success, out);
  call(on_grouped_contacts, out);
}

void ContactService::getGroupById(Mdl::Group& out, int id) {
  fetch_data();
  {
    lock_guard lock(m_mutex);
    const auto found = m_groups.find(id);
    out = found == m_groups.end() ? Mdl::Group() : found->second;
  }
  call(on_success, out);
  call(on_group, out);
}

void ContactService::getGroupContacts(std::vector<int>& out, int group_id) {
  fetch_data();
  out.clear();
  {
    lock_guard lock(m_mutex);
    const auto found = m_group_contact.find(group_id);
    // The set yields the identifiers in ascending order; an unknown group leaves `out` empty.
    if (found != m_group_contact.end()) out.assign(found->second.begin(), found->second.end());
  }
  call(on_success, out);
  call(on_group_contacts, out);
}

void ContactService::getContactById(Mdl::Contact& out, int id) {
  fetch_data();
  {
    lock_guard lock(m_mutex);
    const auto found = m_contacts.find(id);
    out = found == m_contacts.end() ? Mdl::Contact() : found->second;
  }
  call(on_success, out);
  call(on_contact, out);
}

// Scans in identifier order and stops at the first contact with the field. Without a match `out`
// keeps its value and the handlers still run.
void ContactService::getContactByFieldId(Mdl::Contact& out, int field_id) {
  fetch_data();
  {
    lock_guard lock(m_mutex);
    for (const auto& [id, contact] : m_contacts) {
      const bool has_field = std::any_of(contact.fields.begin(), contact.fields.end(),
                                         [field_id](const Mdl::ContactField& f) { return f.id == field_id; });
      if (!has_field) continue;
      out = contact;
      break;
    }
  }
  call(on_success, out);
  call(on_contact, out);
}

void ContactService::getContactByFieldContent(Mdl::Contact& out, const std::u16string& number) {
  fetch_data();
  // Takes m_mutex itself, so it must not be called with the lock held.
  peek_contact_by_number(out, number);
  call(on_success, out);
  call(on_contact, out);
}

void ContactService::getContactsAsync(int n) {
  keep_worker(start_async(
      *this,
      [](ContactService& self, int count) {
        // This list dies with the worker, so results reach the caller only through the handlers.
        std::vector<Mdl::Contact> contacts;
        self.getContacts(contacts, count);
      },
      n));
}

boost::thread ContactService::getGroupedContactsAsync() {
  return start_async(*this, [](ContactService& self) {
    std::map<int, Mdl::Group> groups;
    self.getGroupedContacts(groups);
  });
}

boost::thread ContactService::getContactBookAsync() {
  return start_async(*this, [](ContactService& self) {
    std::shared_ptr<const contact_book> book;
    self.getContactBook(book);
  });
}

boost::thread ContactService::getGroupContactsAsync(int group_id) {
  return start_async(
      *this,
      [](ContactService& self, int group) {
        std::vector<int> members;
        self.getGroupContacts(members, group);
      },
      group_id);
}

boost::thread ContactService::getContactByIdAsync(int id) {
  return start_async(
      *this,
      [](ContactService& self, int contact_id) {
        Mdl::Contact contact;
        self.getContactById(contact, contact_id);
      },
      id);
}

// An unknown field hands the handlers the empty contact made here.
boost::thread ContactService::getContactByFieldIdAsync(int field_id) {
  return start_async(
      *this,
      [](ContactService& self, int field) {
        Mdl::Contact contact;
        self.getContactByFieldId(contact, field);
      },
      field_id);
}

}  // namespace TeCore::Svc
