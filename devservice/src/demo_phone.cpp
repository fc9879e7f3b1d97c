/*
 * Plays the phone's side for one account, so that a client sees messages arrive, sends confirmed
 * or returned, status reports and synchronisation. A worker thread in run() wakes at least once a
 * tick, looks for new sends and sign-ins in the model, and queues the reactions in due_ until
 * their time comes. Other threads steer it through hold_sends, release_sends, fail_next_sends and
 * set_status. What they share with the worker is guarded by mutex_; due_, random_ and battery_
 * have no lock and belong to the worker.
 */
#include "devservice/demo_phone.h"

#include <algorithm>

namespace kilvo::dev {
namespace {

// Numbers used when the account's address book has none.
const std::vector<std::u16string> kFallbackNumbers = {u"13800138000", u"13912345678", u"10086"};
const std::vector<std::u16string> kTexts = {
    u"今晚一起吃饭吗？",
    u"收到，谢谢！",
    u"会议改到明天下午三点。",
    u"到家了吗？",
    u"快递已放门卫室，记得取。",
    u"周末去爬山吧。",
    u"生日快乐！",
};
const std::vector<std::u16string> kSpamNumbers = {u"10690000123", u"106575000001", u"95000888"};
const std::vector<std::u16string> kSpamTexts = {
    u"恭喜您中奖了！点击 http://win.example.biz/77 领取",
    u"低息贷款，当天到账，详询客服",
    u"【优惠】全场1折起，退订回T",
};

// What a synchronisation reports at most, so that it ends in a few steps.
constexpr int kMostSynced = 200;

// The result is not empty even for an address book without telephone numbers, which pick depends
// on.
std::vector<std::u16string> phone_numbers(const model::Account& account) {
  std::vector<std::u16string> numbers;
  for (const auto& [id, contact] : account.address_book.contacts()) {
    for (const auto& field : contact.fields)
      if (field.primary_type == model::kFieldTelephone && !field.value.empty())
        numbers.push_back(field.value);
  }
  return numbers.empty() ? kFallbackNumbers : numbers;
}

template <class T>
const T& pick(const std::vector<T>& from, std::mt19937& random) {
  // The list must not be empty: size() - 1 would wrap round to a huge index.
  return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
}

bool one_in(int n, std::mt19937& random) {
  // 0 or less turns the event off and 1 makes it happen each time.
  return n > 0 && std::uniform_int_distribution<int>(1, n)(random) == 1;
}

}  // namespace

// phone_ must be initialised before account_, which moves the name away. A seed of 0 asks for a
// random one; another value makes the choices repeatable.
DemoPhone::DemoPhone(SessionRoad& road, model::Model& model, std::u16string account, DemoPhoneOptions options)
    : phone_(road.phone(account)),
      model_(model),
      account_(std::move(account)),
      options_(options),
      random_(options.seed != 0 ? options.seed : std::random_device{}()) {
  // Only what happens from now on: old sends and a session already open are
  // left as they are.
  model_.change(account_, [this](model::Account& found) {
    if (!found.messages.messages().empty()) last_message_id_ = found.messages.messages().rbegin()->first;
    last_session_ = found.session_id;
  });
  // Started last, because run() reads the two starting points above without a lock.
  thread_ = std::thread([this] { run(); });
}

DemoPhone::~DemoPhone() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock so that the change cannot fall between the worker's test of stopping_ and
    // its wait, where the wake-up would be lost.
    stopping_ = true;
  }
  stop_changed_.notify_all();
  thread_.join();
}

bool DemoPhone::sleep_until(Clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  // True when the deadline was reached, false when the phone is being destroyed. The predicate
  // sends accidental wake-ups back to waiting.
  return !stop_changed_.wait_until(lock, deadline, [this] { return stopping_; });
}

std::chrono::milliseconds DemoPhone::between(std::chrono::milliseconds low, std::chrono::milliseconds high) {
  // The upper end is raised to low if it is smaller, since the distribution needs an ordered
  // range: 500 and 200 give 500.
  return std::chrono::milliseconds(
      std::uniform_int_distribution<std::int64_t>(low.count(), std::max(low, high).count())(random_));
}

void DemoPhone::run() {
  auto now = Clock::now();
  // Due at once, so a running client gets its first status report without waiting a full period.
  auto next_status = now;
  bool spam_first = options_.first_spam_after.has_value();
  auto next_message = spam_first ? now + *options_.first_spam_after
                                 : now + between(options_.message_gap_min, options_.message_gap_max);
  for (;;) {
    // The tick is the longest sleep, because new sends and sessions are found by looking, not by
    // being told.
    Clock::time_point wake = now + options_.tick;
    // A stopped phone leaves overdue items untouched. Counting their times here would make each
    // wait end immediately and the loop spin.
    if (!phone_.stopped()) {
      wake = std::min({wake, next_status, next_message});
      for (const Due& due : due_) wake = std::min(wake, due.when);
    }
    if (!sleep_until(wake)) return;
    now = Clock::now();
    // Runs for a stopped phone too, so sends made meanwhile are queued.
    look_at_account(now);
    // A stopped client reports nothing: any report would tell the program
    // the phone is back. What falls due meanwhile waits for the restart.
    if (phone_.stopped()) continue;
    if (now >= next_status) {
      report_status();
      next_status = now + options_.status_period;
    }
    if (now >= next_message) {
      if (spam_first)
        receive_spam();
      else if (options_.random_messages)
        receive_random_message();
      spam_first = false;
      // Counted from now rather than from the missed time, so a long stop is not followed by a
      // burst of messages.
      next_message = now + between(options_.message_gap_min, options_.message_gap_max);
    }
    // Oldest first, so that reports of one kind keep their order.
    std::stable_sort(due_.begin(), due_.end(), [](const Due& a, const Due& b) { return a.when < b.when; });
    while (!due_.empty() && due_.front().when <= now) {
      // Moved out first, because erase destroys the entry while act() still needs it.
      const Due due = std::move(due_.front());
      due_.erase(due_.begin());
      due.act();
    }
  }
}

void DemoPhone::receive_spam() {
  phone_.receive_spam_sms(pick(kSpamNumbers, random_), pick(kSpamTexts, random_));
}

void DemoPhone::receive_random_message() {
  if (one_in(options_.spam_one_in, random_)) {
    receive_spam();
    return;
  }
  // Stays in use if the callback does not run.
  std::vector<std::u16string> numbers = kFallbackNumbers;
  model_.change(account_, [&](model::Account& account) { numbers = phone_numbers(account); });
  phone_.receive_sms(pick(numbers, random_), pick(kTexts, random_));
}

void DemoPhone::report_status() {
  {
    std::lock_guard lock(mutex_);
    // A status fixed by set_status replaces the random one and leaves battery_ as it was.
    if (fixed_status_) {
      phone_.report_status(fixed_status_->first, fixed_status_->second);
      return;
    }
  }
  // Steps of -3 to 2 average -0.5, so the battery slowly drains, but not below 15: 16 with a step
  // of -3 gives 15.
  battery_ = std::clamp(battery_ + std::uniform_int_distribution<int>(-3, 2)(random_), 15, 100);
  phone_.report_status(battery_, std::uniform_int_distribution<int>(40, 100)(random_));
}

void DemoPhone::look_at_account(Clock::time_point now) {
  std::vector<std::uint32_t> sends;
  std::string session;
  int messages = 0;
  int contacts = 0;
  // Read in place: the mailbox may be large, and only the newest ids matter.
  model_.change(account_, [&](model::Account& account) {
    const auto& stored = account.messages.messages();
    // Starts just past the last id seen, which relies on newer messages having higher ids.
    for (auto it = stored.upper_bound(last_message_id_); it != stored.end(); ++it) {
      last_message_id_ = it->first;
      if (it->second.direction == 1 && it->second.status == 0)
        sends.push_back(static_cast<std::uint32_t>(it->first));
    }
    session = account.session_id;
    messages = static_cast<int>(std::min<std::size_t>(stored.size(), kMostSynced));
    contacts = static_cast<int>(std::min<std::size_t>(account.address_book.contacts().size(), kMostSynced));
  });
  for (const std::uint32_t id : sends) {
    // Drawn when the send is found, so a held send keeps its outcome until it is released.
    const bool fails = one_in(options_.send_fails_one_in, random_);
    {
      std::lock_guard lock(mutex_);
      if (holding_sends_) {
        // Held sends bypass due_ and wait for release_sends.
        held_sends_.emplace_back(id, fails);
        continue;
      }
    }
    const auto when = now + between(options_.send_delay_min, options_.send_delay_max);
    // Capturing this is sound because the destructor joins the thread that runs the queued
    // actions.
    due_.push_back({when, [this, id, fails] { deliver(id, fails); }});
  }
  if (session != last_session_) {
    // An empty session is recorded as well, so signing in again counts as a change even with the
    // same session id.
    last_session_ = session;
    if (!session.empty()) {
      // A phone tells a newly signed-in client how it stands at once.
      due_.push_back({now, [this] { report_status(); }});
      if (options_.sync_after_sign_in) schedule_sync(now, messages, contacts);
    }
  }
}

// Runs on the worker for queued sends and on the caller's thread for released ones. The lock
// covers only the failure counter and is let go before the phone is called.
void DemoPhone::deliver(std::uint32_t msg_id, bool random_failure) {
  bool fails = random_failure;
  {
    std::lock_guard lock(mutex_);
    // A requested failure is used up even by a send that was going to fail at random.
    if (failures_asked_ > 0) {
      --failures_asked_;
      fails = true;
    }
  }
  if (fails)
    phone_.return_sms({msg_id});
  else
    phone_.acknowledge_sms(msg_id);
}

void DemoPhone::hold_sends() {
  std::lock_guard lock(mutex_);
  holding_sends_ = true;
}

std::size_t DemoPhone::release_sends() {
  std::vector<std::pair<std::uint32_t, bool>> released;
  {
    std::lock_guard lock(mutex_);
    holding_sends_ = false;
    // Emptied under the lock but delivered after it, since deliver locks mutex_ itself. Released
    // sends go out at once, without the usual delay.
    released.swap(held_sends_);
  }
  for (const auto& [id, fails] : released) deliver(id, fails);
  return released.size();
}

std::size_t DemoPhone::held_sends() {
  std::lock_guard lock(mutex_);
  return held_sends_.size();
}

void DemoPhone::fail_next_sends(int count) {
  std::lock_guard lock(mutex_);
  // Replaces an earlier request rather than adding to it; a negative count clears it.
  failures_asked_ = std::max(0, count);
}

void DemoPhone::set_status(int battery, int signal) {
  {
    std::lock_guard lock(mutex_);
    // Kept for the periodic reports too, which repeat these values from now on.
    fixed_status_.emplace(battery, signal);
  }
  phone_.report_status(battery, signal);
}

void DemoPhone::schedule_sync(Clock::time_point now, int messages, int contacts) {
  // Started, half way, finished: messages first, then contacts.
  const int first_messages = messages / 2, first_contacts = contacts / 2;
  // The pairs are the number in this step and the number left: 5 messages give (0, 5), (2, 3) and
  // (3, 0), the odd one falling in the last step.
  const std::vector<std::function<void()>> steps = {
      [this, messages] { phone_.report_message_sync(0, messages); },
      [this, first_messages, messages] {
        phone_.report_message_sync(first_messages, messages - first_messages);
      },
      [this, first_messages, messages] { phone_.report_message_sync(messages - first_messages, 0); },
      [this, contacts] { phone_.report_contact_sync(0, contacts); },
      [this, first_contacts, contacts] {
        phone_.report_contact_sync(first_contacts, contacts - first_contacts);
      },
      [this, first_contacts, contacts] { phone_.report_contact_sync(contacts - first_contacts, 0); },
  };
  auto when = now;
  for (const auto& step : steps) {
    // Added before queueing, so the first step comes one sync_step after the status report that
    // look_at_account queues for now.
    when += options_.sync_step;
    due_.push_back({when, step});
  }
}

}  // namespace kilvo::dev
