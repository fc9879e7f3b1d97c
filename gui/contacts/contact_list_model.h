#pragma once
// The rows of a contact list and which of them is current, apart from the
// page that shows them. The contacts manager's list ("contact-ctrl") shows
// the whole book, or the matches of the search box; the compose page's pick
// list ("contact-search-ctrl") shows only matches, one row per telephone
// number. The model numbers its loads and searches (`load_numbers`) and
// drops a reply that a newer one superseded, keeps a contact asked for
// before the first load until the view has shown that load, and decides
// what the core's contact signals do to the list. Its source may answer
// before a call returns, or later; it must not answer once the model is
// gone.

#include <boost/any.hpp>
#include <cstddef>
#include <string>
#include <vector>

#include "contacts/contact_list_source.h"
#include "lists/load_numbers.h"
#include "tecore/model/contact.h"

namespace TeGui {

class contact_list_model {
 public:
  enum class kind { address_book, pick_list };
  enum number_filter : int { ALL_NUMBERS = 0, MOBILE_ONLY = 1 };

  class listener {
   public:
    virtual ~listener() = default;
    // A load's rows are in place: the view draws them from the first and
    // then calls `rows_shown`.
    virtual void rows_ready() = 0;
    // A search's rows are in place, the first of them current if any.
    virtual void searched(std::size_t rows) = 0;
    // A selection by id (asked now, or kept from before the first load)
    // made another row current.
    virtual void current_moved() = 0;
  };

  // Source and view outlive the model.
  contact_list_model(kind shown, contact_list_source& source, listener& view);

  // Reads the rows anew: the book, or (pick list) every contact's numbers.
  void reload();
  // The manager's list: an empty text shows the whole book again. The pick
  // list ignores an empty text.
  void search(const std::u16string& text);
  // Makes the contact `id` current; before the first load has been shown
  // the id is kept until then.
  void select(int id);
  // The view has shown a load's rows.
  void rows_shown();
  // The row the user moved to; clamped to the rows.
  void set_current(int index);
  // Takes the contact out (the editor deleted it); the row after it becomes
  // current.
  void remove(int id);
  // The core's contact_changed signal.
  void on_signal(int action, const boost::any& value);
  // Pick list: which numbers the next search lists.
  void set_filter(number_filter filter) { filter_ = filter; }

  const std::vector<TeCore::Mdl::Contact>& rows() const { return searching_ ? results_ : contacts_; }
  int current() const { return current_; }
  // Null when no row is current.
  const TeCore::Mdl::Contact* current_contact() const;
  bool searching() const { return searching_; }
  int pending_id() const { return pending_id_; }
  // Set once the view has shown the first load.
  bool has_data() const { return has_data_; }
  number_filter filter() const { return filter_; }

 private:
  void loaded(contact_list_source::contacts contacts);
  void start_search(const std::u16string& text);
  void found(number_filter filter, contact_list_source::contacts matches);
  void rows_replaced();
  void keep_current(int id, int index);
  void select_by_id(int id);
  int count() const { return static_cast<int>(rows().size()); }

  const kind kind_;
  contact_list_source& source_;
  listener& view_;
  std::vector<TeCore::Mdl::Contact> contacts_;
  std::vector<TeCore::Mdl::Contact> results_;
  bool searching_ = false;
  std::u16string search_text_;  // the text asked for last; "" shows the book
  int current_ = -1;
  int pending_id_ = 0;
  bool has_data_ = false;
  number_filter filter_ = MOBILE_ONLY;
  load_numbers loads_;
  load_numbers searches_;
  // Owed by the search under way to whichever search reply stands: a load
  // waits for its refreshed matches, a typed text for its first row.
  bool rows_due_ = false;
  bool first_row_due_ = false;
};

// The pick list's rows for `matches`: one per telephone number that passes
// `filter`, each carrying only that number; a contact with at most one field
// stays whole when that field passes.
std::vector<TeCore::Mdl::Contact> one_row_per_number(const std::vector<TeCore::Mdl::Contact>& matches,
                                                     contact_list_model::number_filter filter);

}  // namespace TeGui
