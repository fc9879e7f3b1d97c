/*
 * Keeps what the program remembers between runs in two ini files: one for all accounts, with
 * recent users and the main window's place, and one per account, with the edit window's place and
 * the expanded groups. The first is loaded on construction, the second by load_user_history, which
 * has to run before the account's values mean anything. Setters change the configuration in memory
 * and then save both files.
 */
#include "tecore/settings/history.h"

#include <charconv>

#include "settings/ini_syntax.h"
#include "tecore/platform/app_data.h"
#include "tecore/util/utf.h"
#include "util/text_scan.h"

namespace TeCore {
namespace {

constexpr char kRecentUser[] = "Recent User";
constexpr char kMainRect[] = "Main Rect";
constexpr char kEditRect[] = "Edit Rect";
constexpr char kExpandedGroups[] = "Expanded Groups";
constexpr char kFileName[] = "history.log";

// The file's own rule: a name trimmed otherwise would not read back as written.
std::u16string trimmed(const std::u16string& text) {
  return std::u16string(
      Util::trim(std::u16string_view(text), [](char16_t c) { return IniSyntax::is_blank(c); }));
}

void write_rect(IniFile& file, const char* section, long left, long top, long right, long bottom) {
  file.set_int(section, "left", left);
  file.set_int(section, "top", top);
  file.set_int(section, "right", right);
  file.set_int(section, "bottom", bottom);
}

bool read_rect(const IniFile& file, const char* section, long& left, long& top, long& right, long& bottom) {
  left = file.get_int(section, "left");
  top = file.get_int(section, "top");
  right = file.get_int(section, "right");
  bottom = file.get_int(section, "bottom");
  // One key in the section is enough for true, so a rectangle with some sides missing still counts
  // as stored.
  return file.key_count(section) > 0;
}

// Leading decimal digits; a key without them, or out of range, is 0.
unsigned group_id(const std::string& key) {
  unsigned id = 0;
  // "12ab" gives 12. On an error from_chars leaves id alone, and the result is 0 either way.
  const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), id);
  (void)end;
  return error == std::errc() ? id : 0;
}

}  // namespace

history::history() : history(Platform::app_data_folder()) {}

history::history(std::filesystem::path data_folder) : folder_(std::move(data_folder)) {
  global_.set_file(folder_ / kFileName);
  global_.load();
}

history::~history() {
  if (global_.modified()) global_.save();
  if (account_.modified()) account_.save();
}

void history::save() {
  global_.save();
  account_.save();
}

void history::set_recent_user(const std::u16string& name) {
  const std::u16string account = trimmed(name);
  if (account.empty()) return;
  const std::string key = utf16_to_utf8(account);
  // The order of the keys is the order of use. A name already listed is taken out first, so that
  // it does not keep its old place when it is added again.
  global_.remove_key(kRecentUser, key);
  global_.set_string(kRecentUser, key, "");
  save();
}

std::vector<std::u16string> history::get_recent_users() const {
  std::vector<std::u16string> users;
  // Runs from the last key to the first, so the latest user leads the list. i stays one above the
  // index because an unsigned counter cannot go below 0: three keys are read as 2, 1, 0.
  for (size_t i = global_.key_count(kRecentUser); i > 0; --i) {
    const std::string key = global_.key_at(kRecentUser, i - 1);
    if (key.empty()) break;
    users.push_back(utf8_to_utf16(key));
  }
  return users;
}

void history::set_main_rect(long left, long top, long right, long bottom) {
  write_rect(global_, kMainRect, left, top, right, bottom);
  save();
}

bool history::get_main_rect(long& left, long& top, long& right, long& bottom) const {
  return read_rect(global_, kMainRect, left, top, right, bottom);
}

void history::load_user_history(const std::u16string& account) {
  // Has to come before set_file and load, which replace the path and the contents these changes
  // belong to.
  if (account_.modified()) account_.save();
  // The same folder name as the one DataService creates for the account.
  const std::optional<std::string> folder = Platform::account_folder_name(account);
  // An account that yields no folder name gets an empty path instead of the previous account's
  // file.
  account_.set_file(folder ? folder_ / *folder / kFileName : std::filesystem::path());
  // load() starts from an empty configuration, so nothing of the previous account stays.
  account_.load();
}

void history::set_edit_rect(long left, long top, long right, long bottom) {
  write_rect(account_, kEditRect, left, top, right, bottom);
  save();
}

bool history::get_edit_rect(long& left, long& top, long& right, long& bottom) const {
  return read_rect(account_, kEditRect, left, top, right, bottom);
}

std::set<unsigned> history::get_expanded_group_ids() const {
  std::set<unsigned> ids;
  const size_t count = account_.key_count(kExpandedGroups);
  // Keys without a usable number all become 0 and merge into one entry of the set.
  for (size_t i = 0; i < count; ++i) ids.insert(group_id(account_.key_at(kExpandedGroups, i)));
  return ids;
}

void history::set_expanded_group_ids(const std::set<unsigned>& ids) {
  // Dropping the whole section removes groups that are no longer expanded: after {3, 5}, storing
  // {3, 7} must not leave 5 behind. The ids are the keys themselves, with empty values, and an
  // empty set leaves a section without keys.
  account_.remove_section(kExpandedGroups);
  account_.add_section(kExpandedGroups);
  for (unsigned id : ids) account_.set_string(kExpandedGroups, std::to_string(id), "");
  save();
}

}  // namespace TeCore
