/*
 * Runs a thread that plays an account's phone. It sleeps until the earlier of two deadlines, then
 * reports status, receives a random text or does both, and sets each used deadline anew from the
 * time it woke. The destructor sets a flag under the mutex, wakes the sleeper and joins, so the
 * road and model must outlive the object.
 */
#include "demo_phone.h"

#include <algorithm>
#include <random>
#include <vector>

namespace kilvo::dev {
namespace {

using namespace std::chrono_literals;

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

std::vector<std::u16string> phone_numbers(const model::Model& model, const std::u16string& account) {
  std::vector<std::u16string> numbers;
  if (const auto found = model.account(account)) {
    for (const auto& [id, contact] : found->address_book.contacts()) {
      for (const auto& field : contact.fields)
        if (field.primary_type == model::kFieldTelephone && !field.value.empty())
          numbers.push_back(field.value);
    }
  }
  return numbers.empty() ? kFallbackNumbers : numbers;
}

// `from` must not be empty, or size() - 1 wraps round to the largest index.
template <class T>
const T& pick(const std::vector<T>& from, std::mt19937& random) {
  return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
}

}  // namespace

// Members are built in declaration order: phone_ reads `account` before it is moved, and thread_
// starts last, when all the members run() uses exist.
DemoPhone::DemoPhone(SessionRoad& road, const model::Model& model, std::u16string account)
    : phone_(road.phone(account)), model_(model), account_(std::move(account)), thread_([this] { run(); }) {}

DemoPhone::~DemoPhone() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stop_changed_.notify_all();
  thread_.join();
}

bool DemoPhone::sleep_until(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  return !stop_changed_.wait_until(lock, deadline, [this] { return stopping_; });
}

void DemoPhone::run() {
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> gap(30, 90);
  auto now = std::chrono::steady_clock::now();
  // Due at once, so the first report does not wait a minute.
  auto next_status = now;
  auto next_message = now + std::chrono::seconds(gap(random));
  int battery = 80;
  for (;;) {
    if (!sleep_until(std::min(next_status, next_message))) return;
    now = std::chrono::steady_clock::now();
    if (now >= next_status) {
      battery = std::clamp(battery + std::uniform_int_distribution<int>(-3, 2)(random), 15, 100);
      phone_.report_status(battery, std::uniform_int_distribution<int>(2, 5)(random));
      next_status = now + 60s;
    }
    if (now >= next_message) {
      // The number list is a temporary that lives until this call ends, so the picked reference
      // stays valid throughout it.
      phone_.receive_sms(pick(phone_numbers(model_, account_), random), pick(kTexts, random));
      next_message = now + std::chrono::seconds(gap(random));
    }
  }
}

}  // namespace kilvo::dev
