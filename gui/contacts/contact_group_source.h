#pragma once
// What the grouped contacts' model asks of the core: the shared address
// book with each contact's message status, the contacts matching a search,
// deleting a contact, the account's expanded groups, and the address book's
// changes. A call answers once through its callback, on the GUI thread, or
// never (the panel went). It may answer before it returns (the program's
// source matches a search against the core's copy at once) or later (the
// program's book is read on a worker, and a delete's failure comes from
// one); the model drops the answers it no longer waits for.

#include <boost/any.hpp>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tecore/model/contact.h"
#include "tecore/model/status.h"
#include "tecore/services/contact_book.h"

namespace TeGui {

class contact_group_source {
 public:
  using book_ptr = std::shared_ptr<const TeCore::Svc::contact_book>;
  using status_map = std::map<int, TeCore::Mdl::contact_status>;
  using book_done = std::function<void(book_ptr book, status_map status)>;
  using search_done = std::function<void(std::vector<TeCore::Mdl::Contact> found)>;
  // Why the service did not delete the contact.
  using delete_failed = std::function<void(const std::u16string& text)>;
  // A change of the address book: the core's action code and its payload.
  using change_slot = std::function<void(int action, const boost::any& value)>;

  virtual ~contact_group_source() = default;

  virtual void load_book(book_done done) = 0;
  virtual void search(const std::u16string& text, search_done done) = 0;
  // Success is the core's contact signal; only a failure answers.
  virtual void delete_contact(int id, delete_failed failed) = 0;
  // The ids of the groups the account left expanded, and keeping them.
  virtual std::set<unsigned> saved_expanded_groups() = 0;
  virtual void save_expanded_groups(const std::set<unsigned>& ids) = 0;
  // From now on every change of contacts or groups reaches `changed`.
  virtual void watch_changes(change_slot changed) = 0;
};

}  // namespace TeGui
