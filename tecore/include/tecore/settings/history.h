#pragma once
// What the program remembers between runs besides the settings: window
// rectangles, recent accounts and per-account view state, in "history.log"
// files. Used from the GUI thread only.

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tecore/settings/ini_file.h"

namespace TeCore {

class history {
 public:
  // Binds the global history to app_data_folder() / "history.log" and loads it.
  history();
  explicit history(std::filesystem::path data_folder);
  // Saves what is not written yet. Callers save explicitly at shutdown; this
  // is only a backstop.
  ~history();
  history(const history&) = delete;
  history& operator=(const history&) = delete;

  // Saves the global history and the account history (when one is bound).
  void save();

  // Moves the trimmed name to the end of the recent accounts; blank names are ignored.
  void set_recent_user(const std::u16string& name);
  // Newest first, up to the first empty name.
  std::vector<std::u16string> get_recent_users() const;

  void set_main_rect(long left, long top, long right, long bottom);
  // Missing values read as 0; false when nothing is stored.
  bool get_main_rect(long& left, long& top, long& right, long& bottom) const;

  // Binds the account history to that account's "history.log" and loads it,
  // after saving what the previous account had not written yet. The folder
  // name is Platform::account_folder_name's; an empty account leaves the account
  // history empty and unbound.
  void load_user_history(const std::u16string& account);

  void set_edit_rect(long left, long top, long right, long bottom);
  bool get_edit_rect(long& left, long& top, long& right, long& bottom) const;

  std::set<unsigned> get_expanded_group_ids() const;
  void set_expanded_group_ids(const std::set<unsigned>& ids);

 private:
  std::filesystem::path folder_;
  IniFile global_;
  IniFile account_;
};

}  // namespace TeCore
