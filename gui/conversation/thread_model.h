#pragma once
// The conversation's messages as its column shows them, and the decisions
// behind them: which page to ask for (the newest, the one before or after a
// bubble, the one around a message), where a page's messages go (above the
// column, in place of it, or joined by time among its bubbles), whether the
// service has messages before and after a page, and what the core's reports
// do (a new message of this conversation is appended, a send's state
// reaches its own message, other conversations are ignored). Each page
// asked for has a number (`load_numbers`); the reply of any but the newest
// is dropped. Plain C++: it reaches the core only through its
// `thread_source` and tells its view through `listener`. The source must
// not call back once the model is gone (the view owns both and lets the
// source go first).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/thread_target.h"
#include "conversation/thread_source.h"
#include "lists/load_numbers.h"
#include "tecore/model/message.h"

namespace TeGui {

// A page that reached the column, as the view lays it.
struct thread_page_change {
  enum class placement {
    prepend,  // above what the column holds (the newest page, an earlier page)
    replace,  // in place of the column, which held no bubble (a page around a message)
    join,     // among the bubbles by time (a later page, a page around a message)
  };
  // Join only: what marks the side of the oldest message added.
  enum class before_mark {
    none,
    gap_link,      // a later link after the bubble above it: it loads what lies between
    earlier_link,  // the earlier link on top of the column
  };

  placement where = placement::prepend;
  std::vector<TeCore::Mdl::Message> added;  // oldest first; only what the column did not show
  // Join only: the bubble index each message of `added` takes as it goes
  // in, counted with the ones before it in place; the column's end when it
  // equals the number of bubbles.
  std::vector<std::size_t> positions;
  int anchor = 0;           // the message the page was asked around; 0 none
  bool earlier = false;     // the service has messages before the page
  bool later = false;       // and after it
  bool unread = false;      // a message added is unread
  int thread_id = 0;        // the conversation's id as the page's messages carry it; 0 unknown
  bool later_link = false;  // join: a later link after the newest message added
  before_mark before = before_mark::none;
};

// What the model keeps of a message its column shows: enough to place pages
// by time, follow a send's reports and delete it. The text stays in the
// bubble alone.
struct shown_message {
  int id = 0;
  int type = 0;
  int status = 0;
  int direction = 0;
  int time = 0;
  std::uint64_t send_token = 0;

  static shown_message of(const TeCore::Mdl::Message& message);
};

class thread_model {
 public:
  // What the view must do.
  class listener {
   public:
    virtual ~listener() = default;
    virtual void page_shown(const thread_page_change& change) = 0;
    // The column shows the text alone.
    virtual void load_failed(const std::u16string& text) = 0;
    // A page around a message not shown is on its way; `column_empty`: no
    // bubble is shown, the loading mark may take the column.
    virtual void seeking(bool column_empty) = 0;
    // The message asked for is shown already.
    virtual void bring_into_view(int message_id) = 0;
    virtual void appended(const TeCore::Mdl::Message& message) = 0;
    // A send's state.
    virtual void updated(std::size_t index, const shown_message& message) = 0;
    virtual void removed(std::size_t index) = 0;
    // A stored message's removal came back.
    virtual void delete_finished(bool ok) = 0;
  };

  // Both outlive the model.
  thread_model(thread_source& source, listener& view);
  thread_model(const thread_model&) = delete;
  thread_model& operator=(const thread_model&) = delete;

  // The window's conversation: its newest page, or the page around its
  // message. Nothing is asked offline or without a conversation.
  void open(const thread_target& target);
  // The open conversation at `target`'s message: brought into view when
  // shown, else its page joins the column.
  void show_message(const thread_target& target);
  // The earlier (`older`) or later link beside the bubble of `message_id`.
  void load_next_to(int message_id, bool older);

  // The core's reports, as the window passes them on.
  void on_message_added(const TeCore::Mdl::Message& message);
  void on_message_status(const TeCore::Mdl::Message& message);

  // A stored message needs the service to remove it; one being sent or
  // failed does not.
  bool stored(std::size_t index) const;
  // Takes the message at `index` away: at once when not stored, else once
  // the service removed it.
  void remove(std::size_t index);
  // Takes the message at `index` away at once (a failed send resent).
  void drop(std::size_t index);

  const std::vector<shown_message>& messages() const { return shown_; }
  const thread_target& target() const { return target_; }
  // The number of the newest page asked for.
  unsigned generation() const { return loads_.newest(); }

 private:
  void request(bool around, bool older);
  void page_came(std::vector<TeCore::Mdl::Message> page, int anchor, bool around, bool older);
  void join(const std::vector<TeCore::Mdl::Message>& page, thread_page_change& change);
  bool ours(const TeCore::Mdl::Message& message) const;
  bool shows(int id, int direction) const;
  std::size_t index_of(int id, int direction) const;
  std::size_t own_send_of(const TeCore::Mdl::Message& report) const;

  thread_source& source_;
  listener& view_;
  thread_target target_;
  std::vector<shown_message> shown_;  // in the column's order
  load_numbers loads_;
  bool first_page_ = true;  // the page that `flag` trims has not come yet
};

}  // namespace TeGui
