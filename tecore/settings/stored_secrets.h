#pragma once
// Where the two remembered secrets live: the remembered sign-in ("Auto
// Login") and the proxy password ("Proxy"). With a Secret Service running on
// the session bus they live in the desktop's keyring and "settings.ini" only
// notes kInKeyring in their place; without one they are kept in the file,
// protected by the key file (Platform::SecretBox) in a folder of mode 0700.
//
// The first use settles the road for the process. A slot's clear value is
// kept in memory together with the section's text it was read from (the
// stored value with its user, host and port), and read again whenever that
// text changes (another copy of the program wrote the section), so a value
// is never paired with another write's user or host. For the same reason
// each keyring write is marked: the file notes kInKeyring and the mark, the
// item's secret starts with the mark and a line feed, and an item whose mark
// is not the file's is another write's and is not used (a plain kInKeyring
// is an item written before marks, taken whole). Reading moves values
// stored the old way (in the file, protected or clear) into the keyring, and
// forgets only values that can never be read again (their key was lost or
// replaced, or the keyring item is gone). A value that cannot be read now (a
// locked or silent keyring, a key file that is a folder, a link or
// unreadable) stays as it is; a locked keyring and an unusable key file are
// asked again at the next read. Each of these is noted once for the pages to
// tell. Secret values are never logged. Not thread-safe: `setting` calls it
// under its lock.

#include <array>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/secret_service.h"
#include "tecore/platform/secret_box.h"
#include "tecore/settings/ini_file.h"
#include "tecore/settings/secret_notice.h"

namespace TeCore {

class StoredSecrets {
 public:
  enum class Slot { sign_in, proxy };
  static constexpr std::string_view kInKeyring = "{keyring}";
  // How long one keyring call may take before it is given up.
  static constexpr std::chrono::milliseconds kKeyringTimeout{3000};

  explicit StoredSecrets(std::filesystem::path data_folder);
  ~StoredSecrets();
  StoredSecrets(const StoredSecrets&) = delete;
  StoredSecrets& operator=(const StoredSecrets&) = delete;

  // Every call below first settles the road when that has not happened yet,
  // writing into `config` what moving or forgetting changed (the caller
  // saves when config.modified()).

  // The clear value of the slot: "" when none is stored or it cannot be read.
  std::string read(IniFile& config, Slot slot);
  // Keeps `clear` for the slot and returns what the file's "password" key
  // must hold now. Empty optional when it cannot be kept: the caller then
  // writes nothing, and never the clear text instead (keep_problem() may say
  // why). After writing the section the caller calls written().
  std::optional<std::string> keep(IniFile& config, Slot slot, std::string_view clear);
  // The section now holds what the last keep() returned, with its user and host.
  void written(const IniFile& config, Slot slot);
  // Removes the slot's value from the keyring; the caller removes the key.
  void forget(IniFile& config, Slot slot);
  // Whether a value could be kept now: a keyring runs, or a key can be had.
  bool can_keep(IniFile& config);
  // Why the last keep() or can_keep() could not keep a value, when the key
  // file is the cause; none otherwise.
  secret_notice keep_problem() const { return keep_problem_; }
  // Once: why a stored value of the slot was forgotten or is not read now.
  // A notice about the keyring or the key file is given for one slot only.
  secret_notice take_notice(IniFile& config, Slot slot);

 private:
  enum class Road { undecided, keyring, key_file };
  // Whether a slot's value was read from the text noted in `source`.
  enum class State { empty, read, asking_again, unreadable };
  struct Value {
    std::string clear;
    std::string source;
    State state = State::empty;
    secret_notice notice;
  };

  void settle(IniFile& config);
  void load(IniFile& config, Slot slot);
  void load_from_keyring(IniFile& config, Slot slot, std::string_view mark, bool again);
  void load_from_file(IniFile& config, Slot slot, const std::string& stored, bool again);
  void forgotten(IniFile& config, Slot slot, std::string_view why);
  void note(Slot slot, secret_notice notice, bool again);
  secret_notice key_file_notice(Platform::KeyFile state) const;
  std::optional<std::string> keep_in_keyring(Slot slot, std::string_view clear);
  std::optional<std::string> keep_in_file(std::string_view clear);
  Value& value_of(Slot slot) { return values_[static_cast<size_t>(slot)]; }

  std::filesystem::path folder_;
  Platform::SecretBox box_;
  Platform::SecretService keyring_;
  Road road_ = Road::undecided;
  std::array<Value, 2> values_;
  secret_notice keep_problem_;
};

}  // namespace TeCore
