#include "messages/message_list_model.h"

#include <utility>

#include "tecore/services/message_service.h"
#include "tecore/session/actions.h"
#include "tecore/zrp/reply_records.h"

namespace TeGui {

using TeCore::Svc::VIEW_SPAM;
using TeCore::Svc::VIEW_THREADS;

namespace {

constexpr int kMessageListSpamNotice = 0x20;
// What the spam button searches for.
constexpr char16_t kMessageListSpamSearch[] = u"find:spam";

}  // namespace

message_list_model::message_list_model(message_source& source, listener& view)
    : source_(source), view_(view), folder_(VIEW_THREADS) {}

unsigned message_list_model::next_load() {
  view_.loading();
  return loads_.next();
}

std::function<void()> message_list_model::failure_of(unsigned load) {
  return loads_.answer<>(load, [this] { view_.load_failed(); });
}

void message_list_model::load_page(int page) {
  const unsigned load = next_load();
  if (folder_ == VIEW_THREADS) {
    source_.load_threads(
        page,
        loads_.answer<TeCore::Svc::page_thread>(
            load, [this](TeCore::Svc::page_thread reply) { apply_threads(std::move(reply)); }),
        failure_of(load));
  } else {
    source_.load_mailbox(
        folder_, page,
        loads_.answer<TeCore::Svc::page_message>(
            load, [this](TeCore::Svc::page_message reply) { apply_messages(std::move(reply)); }),
        failure_of(load));
  }
}

void message_list_model::search() {
  if (search_text_.empty()) {
    searching_ = false;
    load_page(0);
    return;
  }
  const unsigned load = next_load();
  source_.search(
      search_text_,
      loads_.answer<std::vector<TeCore::Mdl::Message>>(
          load, [this](std::vector<TeCore::Mdl::Message> results) { apply_results(std::move(results)); }),
      failure_of(load));
}

void message_list_model::reload() {
  if (searching_) {
    search();
  } else {
    load_page(0);
  }
}

void message_list_model::keep_checks_and_reload() {
  save_checks();
  reload();
}

void message_list_model::change_folder(int folder) {
  // The same folder again keeps the checks; the end of a search shows
  // other rows, whose ids are of another kind.
  if (folder == folder_ && !searching_) {
    save_checks();
  } else {
    folder_ = folder;
    selection_.clear();
  }
  if (searching_) {
    clear_search();
  } else {
    load_page(0);
  }
}

void message_list_model::go_to(page_link link) {
  int next = 0;
  switch (link) {
    case page_link::newer:
      next = shown_page_ - 1;
      break;
    case page_link::older:
      next = shown_page_ + 1;
      break;
    case page_link::newest:
      next = 1;
      break;
    case page_link::oldest:
      next = last_page_;
      break;
  }
  if (next <= 0) return;
  selection_.clear();
  load_page(next);
}

void message_list_model::search_for(std::u16string text) {
  search_text_ = std::move(text);
  if (search_text_.empty()) {
    // An emptied box ends a search; without one there is nothing to load.
    if (searching_) search();
    return;
  }
  searching_ = true;
  selection_.clear();
  search();
}

void message_list_model::search_spam() { search_for(kMessageListSpamSearch); }

void message_list_model::clear_search() {
  // The box clears itself when told and may report the empty text again:
  // only the end of a search loads.
  const bool was_searching = searching_;
  if (was_searching) selection_.clear();
  searching_ = false;
  search_text_.clear();
  view_.search_cleared();
  if (was_searching) load_page(0);
}

void message_list_model::apply_threads(TeCore::Svc::page_thread page) {
  const bool wait_for_names = page.names_pending && loads_.newest() != names_reload_;
  names_pending_ = page.names_pending;
  const message_paging paging{page.total, static_cast<int>(page.data.size()), page.delta, page.cur_page};
  items_.set_threads(std::move(page.data));
  items_.show_threads(true);
  show(paging);
  // After this page is shown: the book may come, and its reload answer,
  // before the wait returns.
  if (wait_for_names) reload_when_book_ready();
}

void message_list_model::apply_messages(TeCore::Svc::page_message page) {
  names_pending_ = false;  // the folders' pages wait for the book
  const message_paging paging{page.total, static_cast<int>(page.data.size()), page.delta, page.cur_page};
  items_.set_messages(std::move(page.data));
  items_.show_threads(false);
  show(paging);
}

void message_list_model::apply_results(std::vector<TeCore::Mdl::Message> results) {
  names_pending_ = false;
  const auto paging = message_paging::results(static_cast<int>(results.size()));
  items_.set_messages(std::move(results));
  items_.show_threads(false);
  show(paging);
}

void message_list_model::show(const message_paging& paging) {
  selection_.reapply([this](int index) { return items_.id(index); }, items_.count());
  paging_ = paging;
  // A page without rows leaves the links where they were: the bar is off.
  if (!paging.empty()) {
    shown_page_ = paging.number();
    last_page_ = paging.last();
  }
  view_.rows_changed();
}

void message_list_model::reload_when_book_ready() {
  if (waiting_for_book_) return;
  waiting_for_book_ = true;
  source_.wait_for_address_book([this] {
    waiting_for_book_ = false;
    // The reload takes the next number; its page waits for no other book,
    // even when it comes before the reload returns.
    names_reload_ = loads_.newest() + 1;
    keep_checks_and_reload();
  });
}

void message_list_model::save_checks() {
  selection_.save([this](int index) { return items_.id(index); }, items_.count());
}

void message_list_model::on_signal(int action, const boost::any& value) {
  using namespace TeCore::Svc;
  switch (action) {
    case CONTACT_SYNC_STATUS:
    case MESSAGE_SYNC_STATUS: {
      const auto* contacts = boost::any_cast<TeCore::Zrp::ZRPContactSyncStatus>(&value);
      const auto* messages = boost::any_cast<TeCore::Zrp::ZRPMsgSyncStatus>(&value);
      const int remaining = contacts ? contacts->remaining : messages ? messages->remaining : -1;
      if (remaining == 0) keep_checks_and_reload();
      return;
    }
    case CONTACT_ADDED:
    case CONTACT_UPDATED:
    case CONTACT_DELETED:
    case CONTACTS_REMOVED:
      // The rows show the address book's names.
      view_.names_changed();
      return;
    case MESSAGE_NEW:
    case MESSAGE_STATUS: {
      const auto* message = boost::any_cast<TeCore::Mdl::Message>(&value);
      if (!message) return;
      // A send the service took is stored in its conversation (a new one for
      // a new number); a send to several numbers gets no delivery report.
      const bool accepted_send =
          action == MESSAGE_STATUS && message->status == TeCore::Mdl::Message::STATUS_ACCEPTED;
      if (message->status != TeCore::Mdl::Message::STATUS_DELIVERED && !accepted_send) return;
      if ((message->notice_value & kMessageListSpamNotice) && folder_ != VIEW_SPAM) {
        view_.spam_received();
        return;
      }
      keep_checks_and_reload();
      return;
    }
    case MESSAGES_REMOVED:
      // As the other signals: a search stays a search.
      keep_checks_and_reload();
      return;
    case MESSAGE_NOTICE:
      if (const auto* notice = boost::any_cast<int>(&value)) view_.other_message(*notice);
      return;
    default:
      return;
  }
}

void message_list_model::press_check(int index, bool shift_range) {
  selection_.press(index, shift_range, items_.count());
}

void message_list_model::check_all(bool all) {
  if (all) {
    selection_.select_all(items_.count());
  } else {
    selection_.clear();
  }
}

message_list_model::checked_rows message_list_model::checked() const {
  checked_rows rows;
  for (int index : selection_.checked(items_.count())) {
    rows.indexes.push_back(index);
    rows.ids.push_back(items_.id(index));
    rows.messages += items_.message_count(index);
    ++rows.rows;
  }
  return rows;
}

}  // namespace TeGui
