#pragma once
// Where the two remembered secrets live: the remembered sign-in ("Auto
// Login") and the proxy password ("Proxy"). With a Secret Service running on
// the session bus they live in the desktop's keyring and "settings.ini" only
// notes kInKeyring in their place; without one they are kept in the file,
// protected by the key file (Platform::SecretBox) in a folder of mode 0700.
//
// The first use settles the road for the process, reads both secrets and
// keeps them in memory, moves values stored the old way (in the file,
// protected or clear) into the keyring, and forgets values that can never be
// read again (their key was lost or replaced, or the keyring item is gone),
// noting each loss once for the pages to tell. Secret values are never
// logged. Not thread-safe: `setting` calls it under its lock.

#include <array>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/secret_service.h"
#include "tecore/platform/secret_box.h"
#include "tecore/settings/ini_file.h"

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

  // Every call below first settles the road and reads both slots from
  // `config` when that has not happened yet, writing into `config` what
  // moving or forgetting changed (the caller saves when config.modified()).

  // The clear value of the slot: "" when none is stored or it cannot be read.
  std::string read(IniFile& config, Slot slot);
  // Keeps `clear` for the slot and returns what the file's "password" key
  // must hold now. Empty optional when it cannot be kept: the caller then
  // writes nothing, and never the clear text instead.
  std::optional<std::string> keep(IniFile& config, Slot slot, std::string_view clear);
  // Removes the slot's value from the keyring; the caller removes the key.
  void forget(IniFile& config, Slot slot);
  // Whether a value could be kept now: a keyring runs, or a key can be had.
  bool can_keep(IniFile& config);
  // True once after a stored value of the slot was found unreadable and forgotten.
  bool take_lost(IniFile& config, Slot slot);

 private:
  enum class Road { undecided, keyring, key_file };
  struct Value {
    std::string clear;
    bool lost = false;
  };

  void settle(IniFile& config);
  void load(IniFile& config, Slot slot);
  std::optional<std::string> keep_in_keyring(Slot slot, std::string_view clear);
  std::optional<std::string> keep_in_file(std::string_view clear);

  std::filesystem::path folder_;
  Platform::SecretBox box_;
  Platform::SecretService keyring_;
  Road road_ = Road::undecided;
  std::array<Value, 2> values_;
};

}  // namespace TeCore
