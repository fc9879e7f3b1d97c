#pragma once
// The state of one message list ("message-ctrl") apart from its page: the
// folder or search shown, the rows of the last load, the checked rows (kept
// by id across a reload of the same view), the page the paging bar shows,
// and what the core's signals mean for the list.
//
// Each load it asks of its source gets a number (`load_numbers`); a reply
// or failure of any but the newest is dropped, so that a slow reply of an
// earlier folder or search never shows its rows in the one chosen since.
// The source may answer before its call returns, later, or never; it must
// not answer once the model is gone.

#include <boost/any.hpp>
#include <string>
#include <vector>

#include "lists/load_numbers.h"
#include "messages/message_items.h"
#include "messages/message_paging.h"
#include "messages/message_selection.h"
#include "messages/message_source.h"

namespace TeGui {

class message_list_model {
 public:
  // What the list's view must do.
  class listener {
   public:
    virtual ~listener() = default;
    // A load was asked for.
    virtual void loading() = 0;
    // Rows, checks and paging are those of a new load.
    virtual void rows_changed() = 0;
    // The newest load failed.
    virtual void load_failed() = 0;
    // A spam message came while a folder other than the spam shows.
    virtual void spam_received() = 0;
    // The core tells of another message's notice.
    virtual void other_message(int notice) = 0;
    // The address book changed: once its burst of changes is over, the view
    // calls `keep_checks_and_reload` to show its names.
    virtual void names_changed() = 0;
    // The search was ended: the search box empties.
    virtual void search_cleared() = 0;
  };

  enum class page_link { newer, older, newest, oldest };

  struct checked_rows {
    std::vector<int> indexes;
    std::vector<int> ids;
    int messages = 0;  // a conversation counts each of its messages
    int rows = 0;
  };

  // Both outlive the model.
  message_list_model(message_source& source, listener& view);
  message_list_model(const message_list_model&) = delete;
  message_list_model& operator=(const message_list_model&) = delete;

  int folder() const { return folder_; }
  bool searching() const { return searching_; }
  const std::u16string& search_text() const { return search_text_; }
  const message_items& items() const { return items_; }
  // The rows were named while the address book was still coming: a row
  // without a name may yet get one, so its number is not offered for adding.
  bool names_pending() const { return names_pending_; }
  const message_selection& selection() const { return selection_; }
  const message_paging& paging() const { return paging_; }
  // The page and the last page the paging links go from: those of the last
  // load that had rows to page through.
  int shown_page() const { return shown_page_; }
  int last_page() const { return last_page_; }

  // The first page of the conversations.
  void start() { load_page(0); }
  // The first page of the folder, or the search again.
  void reload();
  // The first page of the folder, even while searching.
  void load_first_page() { load_page(0); }
  // A reload that checks again the rows checked now.
  void keep_checks_and_reload();
  // The same folder again keeps the checks; another one, or the end of a
  // search, clears them.
  void change_folder(int folder);
  void go_to(page_link link);

  // The search box reports its text: a text starts a search, an emptied box
  // ends one.
  void search_for(std::u16string text);
  void search_spam();
  void clear_search();

  void on_signal(int action, const boost::any& value);

  void press_check(int index, bool shift_range);
  void check_all(bool all);
  void clear_checks() { selection_.clear(); }
  checked_rows checked() const;

 private:
  void load_page(int page);
  void search();
  // Tells the view and numbers the load.
  unsigned next_load();
  std::function<void()> failure_of(unsigned load);
  void apply_threads(TeCore::Svc::page_thread page);
  void apply_messages(TeCore::Svc::page_message page);
  void apply_results(std::vector<TeCore::Mdl::Message> results);
  void show(const message_paging& paging);
  // A page of conversations named without the address book, which was being
  // fetched: the list loads again once the book is in.
  void reload_when_book_ready();
  void save_checks();

  message_source& source_;
  listener& view_;
  int folder_;
  bool searching_ = false;
  std::u16string search_text_;
  message_items items_;
  message_selection selection_;
  message_paging paging_;
  int shown_page_ = 0;
  int last_page_ = 0;
  load_numbers loads_;
  bool waiting_for_book_ = false;
  bool names_pending_ = false;
  // The load that followed the book's arrival: a page of it that still lacks
  // names (the book could not be had) waits for no other.
  unsigned names_reload_ = 0;
};

}  // namespace TeGui
