#pragma once
// The grouped contacts' source over the core: the book is read on a contact
// service's worker and handed over later, on the GUI thread, while the
// panel's element lives (every answer: staleness is the model's call); a
// delete's failure comes back the same way; the expanded groups are the
// account's history's.

#include <boost/signals2/connection.hpp>

#include "base/element_monitor.h"
#include "common/request_adapter.h"
#include "contacts/contact_group_source.h"

namespace TeGui {

class core_contact_group_source : public contact_group_source {
 public:
  // Replies reach the model only while `panel` exists.
  explicit core_contact_group_source(monitor_token panel);
  ~core_contact_group_source() override;

  void load_book(book_done done) override;
  void search(const std::u16string& text, search_done done) override;
  void delete_contact(int id, delete_failed failed) override;
  std::set<unsigned> saved_expanded_groups() override;
  void save_expanded_groups(const std::set<unsigned>& ids) override;
  void watch_changes(change_slot changed) override;

 private:
  boost::signals2::scoped_connection contact_connection_;
  boost::signals2::scoped_connection group_connection_;
  request_adapter<core_contact_group_source> requests_{*this};
};

}  // namespace TeGui
