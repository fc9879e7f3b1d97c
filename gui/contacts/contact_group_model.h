#pragma once
// The rows of the grouped contacts panel and the decisions behind them. In
// group mode a row is a group's own row, followed by its members when the
// group is expanded; in the frequency and recency modes every contact is a
// row, most messages or newest message first; while searching the rows are
// the matches, one row per mobile number. The model keeps the current row
// (by its contact across a rebuild of the rows), the expanded groups (read
// from and saved to the account's history through the source), drops the
// replies of reads superseded by newer ones (`load_numbers`) and decides
// what a change of the address book, or a delete the service refused, does.
// Plain C++: it reaches the core only through its `contact_group_source`,
// which must not answer once the model is gone, and tells its view through
// `listener`.

#include <boost/any.hpp>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "contacts/contact_group_source.h"
#include "lists/load_numbers.h"
#include "tecore/model/contact.h"
#include "tecore/model/status.h"
#include "tecore/services/contact_book.h"

namespace TeGui {

class contact_group_model {
 public:
  enum mode : int { MODE_GROUP = 1, MODE_FREQUENCY = 2, MODE_RECENCY = 3 };

  struct group_row {
    int group_id = 0;
    int member = -1;  // -1: the group's own row
    bool expanded = false;
  };

  // What the view must do.
  class listener {
   public:
    virtual ~listener() = default;
    // A read of the book started; no row is current.
    virtual void loading() = 0;
    // A new book's rows are in place; no row is current.
    virtual void book_shown() = 0;
    // The search's rows (or the end of it) are in place.
    virtual void results_shown() = 0;
    // The search ended without the box: it is to be cleared.
    virtual void search_left() = 0;
    // The service did not delete a contact (the rows are read again).
    virtual void delete_failed(const std::u16string& text) = 0;
  };

  // Both outlive the model.
  contact_group_model(contact_group_source& source, listener& view);
  contact_group_model(const contact_group_model&) = delete;
  contact_group_model& operator=(const contact_group_model&) = delete;

  // Watches the address book, reads the expanded groups and the book.
  void start();
  // Saves the expanded groups, once they were read: a panel that goes
  // before it started leaves the account's saved groups as they are.
  void stop();

  // Reads the book again; a search under way ends.
  void reload();
  // A filter button: another mode reads the book again; the same mode ends
  // a search under way and clears the current row. True when the rows
  // changed at once (the search ended).
  bool choose_mode(int chosen);
  // The text the search box settled on; an empty text ends the search.
  void search(const std::u16string& text);
  // Ends the search (the box is to be cleared); the current index stays.
  void leave_search();
  // A change of the address book: the rows are read again (the search run
  // again) or the change is ignored.
  void on_signal(int action, const boost::any& value);

  // Expands or collapses the group of row `index` (a group's own row).
  void toggle_group(int index);
  // Deletes the contact through the source and takes its rows away; a
  // delete that fails reads the rows again, and the view says so.
  void delete_contact(int id);

  int filter_mode() const { return mode_; }
  bool searching() const { return searching_; }
  const std::set<unsigned>& expanded_groups() const { return expanded_; }
  int row_count() const;
  // The contact of row `index`; null for a group's own row or no row.
  const TeCore::Mdl::Contact* contact_at(int index) const;
  // The group row at `index` in group mode; null elsewhere.
  const group_row* group_row_at(int index) const;
  std::u16string group_name(int group_id) const;
  int member_count(int group_id) const;
  // The contact's messages, when it has any.
  const TeCore::Mdl::contact_status* status_of(int contact_id) const;

  int current() const { return current_; }
  // Clamped to the rows; -1 for none.
  void set_current(int index);

 private:
  using contact_refs = std::vector<const TeCore::Mdl::Contact*>;
  // What the current row shows, to find it again after a rebuild.
  struct row_key {
    int group_id = 0;
    int contact_id = 0;  // -1: a group's own row
    int field_id = 0;    // a search row: its first field (one row per mobile number)
    bool operator==(const row_key&) const = default;
  };

  // The rows anew: the search again, or the book.
  void read_again();
  void apply_book(contact_group_source::book_ptr book, contact_group_source::status_map status);
  void apply_results(std::vector<TeCore::Mdl::Contact> found);
  void build_group_rows();
  void sort_contacts();
  row_key key_of(int index) const;
  // Puts the current row back on `was` (at `index` before), or on the row
  // now at `index` when it is gone.
  void keep_current(const row_key& was, int index);

  contact_group_source& source_;
  listener& view_;
  int mode_ = MODE_GROUP;
  // The core's shared book, which the members and contacts below point into.
  contact_group_source::book_ptr book_;
  std::map<int, contact_refs> members_;  // group mode: each group's, pinyin order
  std::vector<group_row> group_rows_;
  contact_refs contacts_;  // frequency and recency modes
  contact_group_source::status_map status_;
  std::set<unsigned> expanded_;
  bool started_ = false;
  bool searching_ = false;
  std::u16string search_text_;
  std::vector<TeCore::Mdl::Contact> results_;
  int current_ = -1;
  // Only the reply of the newest read of each kind is taken.
  load_numbers book_loads_;
  load_numbers searches_;
};

}  // namespace TeGui
