#pragma once

// The simulated service's data: its accounts, each with its session and address
// book. One Model serves every listener of a Service; tests fill it from their
// own thread while the service reads it on its own, so every operation takes
// the model's lock. Readers get copies; changes run under the lock through
// `change`.

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devservice/model/account.h"

namespace kilvo::dev::model {

class Model {
 public:
  Model() = default;
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;

  // Adds an account, or replaces the one with the same name.
  void put_account(Account account);
  bool remove_account(std::u16string_view name);
  std::optional<Account> account(std::u16string_view name) const;
  // The account whose current session is `session_id`; nothing for an empty id.
  std::optional<Account> account_for_session(std::string_view session_id) const;
  std::vector<std::u16string> account_names() const;

  // Starts a new session for the account and returns its identifier (fresh
  // random text); empty when there is no such account.
  std::string open_session(std::u16string_view name);
  // Sets the account's session identifier as given (empty ends it); false when
  // there is no such account.
  bool set_session(std::u16string_view name, std::string session_id);
  // Ends whichever session has this identifier; false when none has.
  bool close_session(std::string_view session_id);

  // Runs `edit` on the account under the model's lock; false (and `edit` not
  // run) when there is no such account. `edit` must not call back into the Model.
  bool change(std::u16string_view name, const std::function<void(Account&)>& edit);
  bool change_for_session(std::string_view session_id, const std::function<void(Account&)>& edit);

  // Replaces every account (a loaded file, say).
  void replace_all(std::vector<Account> accounts);
  void clear();

 private:
  Account* find(std::u16string_view name);
  Account* find_session(std::string_view session_id);

  mutable std::mutex mutex_;
  std::vector<Account> accounts_;
};

}  // namespace kilvo::dev::model
