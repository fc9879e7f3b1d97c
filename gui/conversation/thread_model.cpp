#include "conversation/thread_model.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>

#include "tecore/model/number_key.h"

namespace TeGui {

shown_message shown_message::of(const TeCore::Mdl::Message& message) {
  return {message.id, message.type, message.status, message.direction, message.time, message.send_token};
}

using TeCore::Mdl::Message;

namespace {

// A page offers its neighbours when it came full: twenty messages, or ten
// on a side of the message it was asked around.
constexpr int kThreadHalfPage = 10;
constexpr std::size_t kThreadFullPage = 20;

template <class Shown>
std::uint32_t thread_time(const Shown& message) {
  return static_cast<std::uint32_t>(message.time);
}

int thread_id_of_page(const std::vector<Message>& page) {
  for (const Message& message : page)
    if (message.thread_id > 0) return message.thread_id;
  return 0;
}

}  // namespace

thread_model::thread_model(thread_source& source, listener& view) : source_(source), view_(view) {}

void thread_model::open(const thread_target& target) {
  target_ = target;
  if (!source_.online()) return;
  if (target_.thread_id <= 0 && target_.key.empty()) return;
  request(target_.message_id > 0, true);
}

// A message the column shows already is only brought into view; one it
// does not show comes with its page, which joins the column in time order.
void thread_model::show_message(const thread_target& target) {
  target_ = target;
  if (target_.message_id <= 0) return;
  for (const shown_message& message : shown_) {
    if (message.id != target_.message_id) continue;
    view_.bring_into_view(target_.message_id);
    return;
  }
  view_.seeking(shown_.empty());
  request(true, true);
}

void thread_model::load_next_to(int message_id, bool older) {
  target_.message_id = message_id;
  if (!source_.online()) return;
  if (target_.thread_id <= 0 && target_.key.empty()) return;
  request(false, older);
}

void thread_model::request(bool around, bool older) {
  const thread_request asked{target_.thread_id, target_.key, target_.message_id, around, older};
  const unsigned load = loads_.next();
  const int anchor = around ? target_.message_id : 0;
  source_.load_page(
      asked,
      loads_.answer<std::vector<Message>>(load,
                                          [this, anchor, around, older](std::vector<Message> page) {
                                            page_came(std::move(page), anchor, around, older);
                                          }),
      loads_.answer<const std::u16string&>(load, [this](const std::u16string& text) {
        shown_.clear();
        view_.load_failed(text);
      }));
}

void thread_model::page_came(std::vector<Message> page, int anchor, bool around, bool older) {
  // Newest first whatever order the reply used.
  std::stable_sort(page.begin(), page.end(),
                   [](const Message& a, const Message& b) { return thread_time(a) > thread_time(b); });
  // The window opened for an arriving message shows it already: the newest
  // of the first page is not shown twice, though it counts for the links.
  const bool leave_out_newest =
      first_page_ && target_.flag && !page.empty() && shows(page.front().id, page.front().direction);
  first_page_ = false;

  thread_page_change change;
  change.anchor = anchor;
  change.thread_id = thread_id_of_page(page);
  const auto kept_end = leave_out_newest ? std::prev(page.rend()) : page.rend();
  std::vector<Message> kept(page.rbegin(), kept_end);  // oldest first
  for (const Message& message : kept) change.unread = change.unread || !message.read;
  if (anchor != 0) {
    int anchor_time = 0;
    for (const Message& message : page)
      if (message.id == anchor) anchor_time = message.time;
    int before = 0;
    int after = 0;
    for (const Message& message : kept) ++(message.time < anchor_time ? before : after);
    change.earlier = before >= kThreadHalfPage;
    change.later = after >= kThreadHalfPage;
  } else {
    change.earlier = change.later = page.size() >= kThreadFullPage;
  }

  if (!older || (around && !shown_.empty())) {
    change.where = thread_page_change::placement::join;
    join(page, change);
  } else if (around) {
    change.where = thread_page_change::placement::replace;
    shown_.clear();
    for (const Message& message : kept) shown_.push_back(shown_message::of(message));
    change.added = std::move(kept);
  } else {
    change.where = thread_page_change::placement::prepend;
    std::vector<shown_message> earlier;
    earlier.reserve(kept.size() + shown_.size());
    for (const Message& message : kept) earlier.push_back(shown_message::of(message));
    earlier.insert(earlier.end(), shown_.begin(), shown_.end());
    shown_ = std::move(earlier);
    change.added = std::move(kept);
  }
  view_.page_shown(change);
}

// Each message goes before the first shown one that is newer (a message
// that arrived meanwhile stays below the page); one shown already is not
// shown twice. A side of the page that met no shown message has a gap the
// service may fill: the link to it.
void thread_model::join(const std::vector<Message>& page, thread_page_change& change) {
  bool met_before = false;
  bool met_after = false;
  std::size_t first_at = 0;
  for (auto it = page.rbegin(); it != page.rend(); ++it) {
    if (it->id != 0 && shows(it->id, it->direction)) {
      (change.added.empty() ? met_before : met_after) = true;
      continue;
    }
    const auto newer = std::find_if(shown_.begin(), shown_.end(), [&](const shown_message& shown) {
      return thread_time(shown) > thread_time(*it);
    });
    const auto at = static_cast<std::size_t>(newer - shown_.begin());
    shown_.insert(newer, shown_message::of(*it));
    if (change.added.empty())
      first_at = at;
    else if (at <= first_at)
      ++first_at;
    change.added.push_back(*it);
    change.positions.push_back(at);
  }
  if (change.added.empty()) return;
  change.later_link = change.later && !met_after;
  if (change.anchor != 0 && change.earlier && !met_before)
    change.before = first_at > 0 ? thread_page_change::before_mark::gap_link
                                 : thread_page_change::before_mark::earlier_link;
}

// Another conversation under the same key has a window of its own.
bool thread_model::ours(const Message& message) const {
  if (TeCore::Mdl::number_key(message.number) != target_.key) return false;
  return message.thread_id <= 0 || target_.thread_id <= 0 || message.thread_id == target_.thread_id;
}

void thread_model::on_message_added(const Message& message) {
  if (!ours(message)) return;
  shown_.push_back(shown_message::of(message));
  view_.appended(message);
}

// A send's own reports carry its token; the phone's later reports (1
// delivered, 2 returned) carry the id that the acceptance gave.
std::size_t thread_model::own_send_of(const Message& report) const {
  for (std::size_t i = shown_.size(); i-- > 0;) {
    const shown_message& shown = shown_[i];
    if (shown.direction != Message::DIRECTION_OUTGOING) continue;
    if (report.send_token != 0 && shown.send_token == report.send_token) return i;
    if (report.send_token == 0 && report.id != 0 && shown.id == report.id) return i;
  }
  return shown_.size();
}

void thread_model::on_message_status(const Message& message) {
  if (!ours(message)) return;
  const std::size_t index = own_send_of(message);
  if (index == shown_.size()) return;
  shown_message& shown = shown_[index];
  shown.type = message.type;
  shown.status = message.status;
  if (message.id != 0) shown.id = message.id;
  view_.updated(index, shown);
}

bool thread_model::stored(std::size_t index) const { return index < shown_.size() && shown_[index].id != 0; }

void thread_model::remove(std::size_t index) {
  if (index >= shown_.size()) return;
  if (!stored(index)) {
    drop(index);
    return;
  }
  const int id = shown_[index].id;
  const int direction = shown_[index].direction;
  source_.remove_message(
      id,
      [this, id, direction] {
        const std::size_t at = index_of(id, direction);
        if (at < shown_.size()) drop(at);
        view_.delete_finished(true);
      },
      [this] { view_.delete_finished(false); });
}

void thread_model::drop(std::size_t index) {
  if (index >= shown_.size()) return;
  shown_.erase(shown_.begin() + static_cast<std::ptrdiff_t>(index));
  view_.removed(index);
}

bool thread_model::shows(int id, int direction) const { return index_of(id, direction) < shown_.size(); }

std::size_t thread_model::index_of(int id, int direction) const {
  for (std::size_t i = 0; i < shown_.size(); ++i)
    if (shown_[i].id == id && shown_[i].direction == direction) return i;
  return shown_.size();
}

}  // namespace TeGui
