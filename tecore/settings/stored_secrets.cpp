#include "settings/stored_secrets.h"

#include <openssl/crypto.h>
#include <sys/stat.h>

#include "tecore/util/log.h"

namespace TeCore {
namespace {

struct Place {
  const char* section;
  const char* entry;  // the keyring item's "entry" attribute
  const char* label;  // what the keyring's own manager shows
};

constexpr Place kPlaces[] = {
    {"Auto Login", "sign-in", "Tevaro Relay remembered sign-in"},
    {"Proxy", "proxy", "Tevaro Relay proxy password"},
};
constexpr char kPasswordKey[] = "password";

const Place& place_of(StoredSecrets::Slot slot) { return kPlaces[static_cast<size_t>(slot)]; }

void wipe(std::string& text) {
  OPENSSL_cleanse(text.data(), text.size());
  text.clear();
}

}  // namespace

StoredSecrets::StoredSecrets(std::filesystem::path data_folder)
    : folder_(std::move(data_folder)), box_(folder_ / "secret.key"), keyring_(folder_.string(), kKeyringTimeout) {}

StoredSecrets::~StoredSecrets() {
  for (Value& value : values_) wipe(value.clear);
}

void StoredSecrets::settle(IniFile& config) {
  if (road_ != Road::undecided) return;
  road_ = keyring_.running() ? Road::keyring : Road::key_file;
  load(config, Slot::sign_in);
  load(config, Slot::proxy);
}

void StoredSecrets::load(IniFile& config, Slot slot) {
  const Place& place = place_of(slot);
  Value& value = values_[static_cast<size_t>(slot)];
  const std::string stored = config.get_string(place.section, kPasswordKey);
  if (stored.empty()) return;
  if (stored == kInKeyring) {
    // Kept by a keyring this session cannot reach: left for a session that can.
    if (road_ != Road::keyring) return;
    Platform::SecretService::Lookup found = keyring_.lookup(place.entry);
    if (found.status == Platform::SecretService::Status::found) {
      value.clear = std::move(found.value);
    } else if (found.status == Platform::SecretService::Status::missing) {
      value.lost = true;
      config.remove_key(place.section, kPasswordKey);
      Util::log_line(std::string("settings: the keyring no longer holds the ") + place.label);
    }
    wipe(found.value);
    return;
  }
  std::optional<std::string> clear = box_.open(stored);
  if (!clear) {
    // Its key is gone or was replaced: it can never be read again.
    value.lost = true;
    config.remove_key(place.section, kPasswordKey);
    Util::log_line(std::string("settings: the stored ") + place.label + " cannot be read and was forgotten");
    return;
  }
  value.clear = std::move(*clear);
  // Stored the old way, in the file: moved into the keyring.
  if (road_ == Road::keyring && keep_in_keyring(slot, value.clear))
    config.set_string(place.section, kPasswordKey, kInKeyring);
}

std::string StoredSecrets::read(IniFile& config, Slot slot) {
  settle(config);
  // Another copy of the program may have removed it meanwhile.
  if (config.get_string(place_of(slot).section, kPasswordKey).empty()) return {};
  return values_[static_cast<size_t>(slot)].clear;
}

std::optional<std::string> StoredSecrets::keep(IniFile& config, Slot slot, std::string_view clear) {
  settle(config);
  Value& value = values_[static_cast<size_t>(slot)];
  if (clear.empty()) {
    forget(config, slot);
    return std::string();
  }
  std::optional<std::string> stored = road_ == Road::keyring ? keep_in_keyring(slot, clear) : keep_in_file(clear);
  if (!stored) return std::nullopt;
  wipe(value.clear);
  value.clear = std::string(clear);
  return stored;
}

std::optional<std::string> StoredSecrets::keep_in_keyring(Slot slot, std::string_view clear) {
  const Place& place = place_of(slot);
  if (!keyring_.store(place.entry, place.label, clear)) {
    Util::log_line(std::string("settings: the keyring did not store the ") + place.label);
    return std::nullopt;
  }
  return std::string(kInKeyring);
}

std::optional<std::string> StoredSecrets::keep_in_file(std::string_view clear) {
  // The key file protects only as long as nobody else can read the folder.
  if (::chmod(folder_.c_str(), 0700) != 0) {
    Util::log_line("settings: the settings folder cannot be made private");
    return std::nullopt;
  }
  std::optional<std::string> sealed = box_.protect(clear);
  if (!sealed) Util::log_line("settings: no key to protect a password with in the settings folder");
  return sealed;
}

void StoredSecrets::forget(IniFile& config, Slot slot) {
  const Place& place = place_of(slot);
  const bool in_keyring = config.get_string(place.section, kPasswordKey) == kInKeyring;
  settle(config);
  wipe(values_[static_cast<size_t>(slot)].clear);
  if (in_keyring && road_ == Road::keyring) keyring_.clear(place.entry);
}

bool StoredSecrets::can_keep(IniFile& config) {
  settle(config);
  if (road_ == Road::keyring) return true;
  return ::chmod(folder_.c_str(), 0700) == 0 && box_.protect("-").has_value();
}

bool StoredSecrets::take_lost(IniFile& config, Slot slot) {
  settle(config);
  Value& value = values_[static_cast<size_t>(slot)];
  const bool lost = value.lost;
  value.lost = false;
  return lost;
}

}  // namespace TeCore
