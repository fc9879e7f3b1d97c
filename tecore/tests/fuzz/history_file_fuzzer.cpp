// Fuzz target for the history files: any bytes as the global "history.log",
// read as a start does; the newest recent account's own history is then
// bound, written and read back. Beside the sanitizers' findings it traps
// when a write leaves the data folder (the account name comes from the file)
// or when a recent account does not come back as it was written.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "scratch_folder.h"
#include "tecore/settings/history.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::ScratchFolder scratch("history-fuzz");
  const std::filesystem::path folder = scratch.fresh_data_folder();
  fuzz::write_file(folder / "history.log", data, size);

  std::u16string account;
  {
    TeCore::history history(folder);
    const std::vector<std::u16string> users = history.get_recent_users();
    long left = 0, top = 0, right = 0, bottom = 0;
    history.get_main_rect(left, top, right, bottom);
    if (!users.empty()) account = users.front();
    history.load_user_history(account);
    history.get_edit_rect(left, top, right, bottom);
    std::set<unsigned> groups = history.get_expanded_group_ids();
    groups.insert(7);
    history.set_expanded_group_ids(groups);
    history.set_edit_rect(left, top, right + 1, bottom);
    history.set_recent_user(account);
    history.save();
  }
  if (!scratch.holds_only_data_folder()) __builtin_trap();

  TeCore::history again(folder);
  const std::vector<std::u16string> users = again.get_recent_users();
  if (!account.empty() && (users.empty() || users.front() != account)) __builtin_trap();
  return 0;
}
