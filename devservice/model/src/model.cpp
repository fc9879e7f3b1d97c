/*
 * Holds the accounts in one vector behind one mutex. Each public operation takes the lock, clear
 * by way of replace_all; the private find and find_session take none and expect the caller to hold
 * it. They return pointers into the vector, good only until the lock is released or the vector
 * changes, so readers return copies and edits run as callbacks inside the lock.
 */
#include "devservice/model/model.h"

#include <algorithm>
#include <random>

namespace kilvo::dev::model {
namespace {

// 32 hexadecimal digits from the system's random source: unguessable enough
// for a simulator and safe to put in a query string as it is.
std::string random_session_id() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device source;
  std::string id;
  // The low four bits pick the digit: a draw of 0x2B gives 11, so 'b'.
  for (int i = 0; i < 32; ++i) id.push_back(kHex[source() & 0xF]);
  return id;
}

}  // namespace

Account* Model::find(std::u16string_view name) {
  const auto found = std::find_if(accounts_.begin(), accounts_.end(),
                                  [&](const Account& each) { return each.name == name; });
  return found == accounts_.end() ? nullptr : &*found;
}

Account* Model::find_session(std::string_view session_id) {
  // Signed-out accounts hold an empty session id, so without this check an empty argument would
  // match the first of them.
  if (session_id.empty()) return nullptr;
  const auto found = std::find_if(accounts_.begin(), accounts_.end(),
                                  [&](const Account& each) { return each.session_id == session_id; });
  return found == accounts_.end() ? nullptr : &*found;
}

void Model::put_account(Account account) {
  std::lock_guard lock(mutex_);
  // A replacement takes over everything, session id and messages included, and keeps the account's
  // place in the list.
  if (Account* existing = find(account.name)) {
    *existing = std::move(account);
    return;
  }
  accounts_.push_back(std::move(account));
}

bool Model::remove_account(std::u16string_view name) {
  std::lock_guard lock(mutex_);
  return std::erase_if(accounts_, [&](const Account& each) { return each.name == name; }) != 0;
}

std::optional<Account> Model::account(std::u16string_view name) const {
  std::lock_guard lock(mutex_);
  // find is not const, hence the cast; the result is only read, and it is copied before the lock
  // is released.
  const Account* found = const_cast<Model*>(this)->find(name);
  return found ? std::optional<Account>(*found) : std::nullopt;
}

std::optional<Account> Model::account_for_session(std::string_view session_id) const {
  std::lock_guard lock(mutex_);
  const Account* found = const_cast<Model*>(this)->find_session(session_id);
  return found ? std::optional<Account>(*found) : std::nullopt;
}

std::vector<std::u16string> Model::account_names() const {
  std::lock_guard lock(mutex_);
  std::vector<std::u16string> names;
  for (const Account& each : accounts_) names.push_back(each.name);
  return names;
}

std::string Model::open_session(std::u16string_view name) {
  std::lock_guard lock(mutex_);
  Account* found = find(name);
  if (!found) return {};
  found->session_id = random_session_id();
  return found->session_id;
}

bool Model::set_session(std::u16string_view name, std::string session_id) {
  std::lock_guard lock(mutex_);
  Account* found = find(name);
  if (!found) return false;
  found->session_id = std::move(session_id);
  return true;
}

bool Model::close_session(std::string_view session_id) {
  std::lock_guard lock(mutex_);
  Account* found = find_session(session_id);
  if (!found) return false;
  found->session_id.clear();
  return true;
}

bool Model::change(std::u16string_view name, const std::function<void(Account&)>& edit) {
  std::lock_guard lock(mutex_);
  Account* found = find(name);
  if (!found) return false;
  // If edit throws, the lock is released and the exception reaches the caller; changes already
  // made to the account stay.
  edit(*found);
  return true;
}

bool Model::change_for_session(std::string_view session_id, const std::function<void(Account&)>& edit) {
  std::lock_guard lock(mutex_);
  Account* found = find_session(session_id);
  if (!found) return false;
  edit(*found);
  return true;
}

void Model::replace_all(std::vector<Account> accounts) {
  std::lock_guard lock(mutex_);
  accounts_ = std::move(accounts);
}

// Must not lock here: replace_all takes the same mutex, which is not recursive.
void Model::clear() { replace_all({}); }

}  // namespace kilvo::dev::model
