#pragma once
// The phone's address book as one process-wide copy: contacts, groups and the
// members of each group, as the service's contacts page delivers them, with an
// index from number keys to contacts. Every read first refreshes the parts
// that are out of date, then answers from the copy.
//
// Refreshes run one at a time whoever asks; the page is fetched and read
// without the contact lock and the new caches swapped in under it. A part
// that invalid_data() marked out of date while its page was under way stays
// out of date. A failed request or an unreadable page keeps the last good
// book; its parts stay out of date, so the next read asks again; reads never
// report it.
//
// The GUI thread (Util::mark_gui_thread) never refreshes: a read there answers
// from the caches as they are and leaves the refresh to a worker
// (refresh_in_background); the lists learn of the new book by their own
// reads, which run on workers and wait for it.

#include <atomic>
#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tecore/model/contact.h"
#include "tecore/model/group.h"
#include "tecore/services/async_service.h"
#include "tecore/services/contact_book.h"
#include "tecore/session/actions.h"
#include "tecore/util/pinyin_util.h"

namespace TeCore::Zrp {
class ZRPMsg;
}

namespace TeCore::Svc {

struct contact_page;
class SignalManager;

class ContactService : public AsyncService, public boost::enable_shared_from_this<ContactService> {
 public:
  // Called, when set, after the read of the same name with a copy of its result.
  boost::function<void(boost::any)> on_grouped_contacts;
  boost::function<void(boost::any)> on_contact;
  boost::function<void(boost::any)> on_group_contacts;
  boost::function<void(boost::any)> on_group;

  // The writes raise their contact signals on the process-wide queue
  // (Svc::_signal_mgr), or on `signals` (tests).
  ContactService();
  explicit ContactService(SignalManager& signals);
  ~ContactService();

  // Marks every part out of date (pushed contact changes).
  static void invalid_data();
  // Empties every cache and marks it out of date (sign-out: the address book
  // is the leaving account's); a refresh under way then installs nothing.
  static void forget_data();
  // True while a refresh is fetching the book (the sign-in's, say): a read
  // now would wait for it.
  static bool refresh_under_way();
  // The contact of a number as the caches hold it now, out of date or not,
  // without a refresh (for a page that must not wait for the address book);
  // `out` unchanged when none.
  static void peek_contact_by_number(Mdl::Contact& out, const std::u16string& number);
  // The same for a contact id: a new Contact (id 0) when the caches hold none.
  static void peek_contact_by_id(Mdl::Contact& out, int id);
  // Called on the refreshing thread whenever a refresh has ended and let go
  // of the page it read (megabytes for a big address book), so that the
  // program can give the freed memory back; null for nothing. Set it before
  // any refresh starts.
  static void set_after_refresh(void (*after)());
  // A new thread that refreshes what is out of date (started at sign-in).
  static boost::thread init_data();
  // Refreshes what is out of date on a worker of its own, unless a refresh
  // under way will bring the book (then it is asked again after it, when
  // the caches were marked out of date meanwhile); returns at once. The
  // refresh counts as under way from this call on.
  static void refresh_in_background();
  // Puts one contact into the caches: into group 0's members and, for each
  // telephone field, into the number index (replacing an earlier entry).
  static void update_data(const Mdl::Contact& c);
  // Removes contacts from every cache.
  static void delete_data(const std::vector<unsigned>& ids);

  // The reads. Each refreshes first, takes its answer from the caches under
  // the contact lock (the lists' reads take the shared book and copy out of
  // it after) and calls its callbacks after releasing it.
  // The contact lists' view of the address book, shared with every other
  // reader until the caches change (contact_book.h). Calls on_success with it.
  void getContactBook(std::shared_ptr<const contact_book>& out);
  // Every contact, sorted by pinyin; the int is not used. Calls on_success
  // (on_cancelled when cancel() interrupted it).
  void getContacts(std::vector<Mdl::Contact>& out, int n);
  void getGroups(std::map<int, Mdl::Group>& out);
  // The groups with their members filled from the contacts, sorted by pinyin,
  // and their counts set to the members listed.
  void getGroupedContacts(std::map<int, Mdl::Group>& out);
  // A new Group when there is none of that id.
  void getGroupById(Mdl::Group& out, int id);
  // Member identifiers in ascending order.
  void getGroupContacts(std::vector<int>& out, int group_id);
  // A new Contact (id 0) when there is none of that id.
  void getContactById(Mdl::Contact& out, int id);
  // The first contact, in identifier order, with a field of that id; `out`
  // unchanged when none has.
  void getContactByFieldId(Mdl::Contact& out, int field_id);
  // The contact the number key of `number` names; `out` unchanged when none.
  void getContactByFieldContent(Mdl::Contact& out, const std::u16string& number);

  // Asynchronous forms: the result reaches the caller only through the
  // callbacks. getContactsAsync keeps its thread (cancel() applies).
  void getContactsAsync(int n);
  boost::thread getGroupedContactsAsync();
  boost::thread getContactBookAsync();
  boost::thread getGroupContactsAsync(int group_id);
  boost::thread getContactByIdAsync(int id);
  boost::thread getContactByFieldIdAsync(int field_id);
  void clear() {}

  // Writes: one ZRP request each, with the caches marked out of date before
  // and after it. Success shows only as a contact signal; a network failure
  // (or a reply the reader rejects) goes to on_failure as "网络错误".
  // An insert is announced (CONTACT_ADDED, c's id set) only when the service
  // answers with the stored contact; an update (CONTACT_UPDATED) and a delete
  // (CONTACT_DELETED) after any reply. Both kinds wait in _trans for the
  // service's acknowledgement.
  void insertContact(Mdl::Contact& c);
  void updateContact(Mdl::Contact& c);
  void delContact(int id);
  boost::thread insertContactAsync(Mdl::Contact& c);
  boost::thread updateContactAsync(Mdl::Contact& c);
  boost::thread delContactAsync(int id);
  // Groups cannot be changed: these do nothing.
  void insertGroup(Mdl::Group&, std::vector<int>) {}
  void updateGroup(Mdl::Group&, std::vector<int>) {}
  void deleteGroup(const Mdl::Group&) {}

  // The contacts that match `pattern`, sorted by pinyin. "" and "*" append
  // every contact to `out` (no limit); otherwise `out` is replaced by the
  // first `limit` matches in identifier order (0: no limit): a pattern that
  // starts above U+00FF matches display names, any other pinyin (by
  // PinYinUtil) or the number keys of telephone fields. The int is not used.
  void getMatchedContacts(std::vector<Mdl::Contact>& out, const std::u16string& pattern, int n,
                          unsigned limit);
  // The same search on a new thread: on_success gets the vector of matches
  // (a worker waits for the book a refresh brings).
  boost::thread getMatchedContactsAsync(const std::u16string& pattern, unsigned limit);

  // The process-wide caches, guarded by m_mutex.
  static std::map<int, Mdl::Contact> m_contacts;
  static std::map<std::u16string, int> m_no_contact_id;  // number key -> contact
  static std::map<int, std::set<int>> m_group_contact;   // group -> members
  static std::map<int, Mdl::Group> m_groups;
  static bool m_contacts_is_valid;
  static bool m_group_contact_is_valid;
  static bool m_groups_is_valid;
  static boost::mutex m_mutex;

  // Flag bits of a refresh: which parts a contacts page asks for.
  enum : int { CONTACTS_BIT = 1, GROUP_CONTACTS_BIT = 2, GROUPS_BIT = 4 };

 protected:
  static void fetch_data();
  static bool contacts_pinyin_comp(const Mdl::Contact& a, const Mdl::Contact& b);
  static void sort_by_pinyin(std::vector<Mdl::Contact>& contacts);

 private:
  class refresh_turn;

  // Sends a write and marks `bits` out of date before and after; the reply,
  // or nothing after a network failure (already reported).
  std::optional<boost::shared_ptr<Zrp::ZRPMsg>> send_write(const Zrp::ZRPMsg& request, int bits);
  static void mark_out_of_date(int bits);
  void raise(ACTION action, boost::any value);
  bool matches(const Mdl::Contact& contact, const std::u16string& pattern, PinYinUtil& pinyin) const;

  SignalManager* signals_ = nullptr;

  static int stale_bits();
  // A refresh's turn: the parts it asks for and the counts it started at.
  struct refresh_claim {
    int flags = 0;
    unsigned long invalidations = 0;
    unsigned long forgets = 0;
  };
  // How a turn ended: its parts up to date, installed but marked out of date
  // meanwhile, or no page installed.
  enum class turn_result { current, not_current, failed };
  // Takes the turn for the parts out of date (under the contact lock); false
  // when every part is up to date.
  static bool claim_turn(refresh_claim& claim);
  // Fetches, reads and installs the claimed parts, then ends the turn.
  static turn_result run_turn(const refresh_claim& claim);
  // Starts the refresh asked for while the turn ran, when it is still needed.
  static void after_turn(turn_result result);
  // The contact of a number key in the caches (under the contact lock).
  static const Mdl::Contact* find_by_number(const std::u16string& number);
  // The book of the caches as they are, made when none is kept (under the
  // contact lock); dropped whenever the caches change.
  static std::shared_ptr<const contact_book> current_book();
  static std::shared_ptr<const contact_book> m_book;
  // Swaps the parts `flags` names with the page's (under the contact lock):
  // the page then holds the replaced caches.
  static void install(contact_page& page, int flags, bool up_to_date);
  // Copies `value` into a boost::any only for a callback that is set.
  template <class T>
  static void call(const boost::function<void(boost::any)>& callback, const T& value) {
    if (callback) callback(value);
  }

  // One refresh at a time: the one under way sets m_refreshing and wakes the
  // waiting readers when it ends; invalid_data() counts in m_invalidations so
  // that a refresh can tell whether it ran meanwhile.
  static bool m_refreshing;
  static unsigned long m_invalidations;
  // m_invalidations when the turn under way started, and whether a
  // background refresh was asked for after that.
  static unsigned long m_turn_invalidations;
  static bool m_refresh_again;
  // forget_data() counts in m_forgets: a refresh that saw it change drops its page.
  static unsigned long m_forgets;
  static boost::condition_variable m_refresh_done;
  static std::atomic<void (*)()> m_after_refresh;
};

}  // namespace TeCore::Svc
