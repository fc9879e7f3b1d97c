#include "settings/stored_secrets.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <sys/stat.h>

#include <utility>

#include "tecore/util/log.h"

namespace TeCore {
namespace {

using Kind = secret_notice::kind;
using Platform::KeyFile;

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

// The section's text a stored value belongs to: the value itself with the
// user, host and port written beside it.
std::string pairing(const IniFile& config, const Place& place) {
  std::string text;
  for (const char* key : {kPasswordKey, "user", "host", "port"}) {
    text += config.get_string(place.section, key);
    text.push_back('\n');
  }
  return text;
}

// A mark of one write, noted both in the file (after kInKeyring) and at the
// head of the keyring item's secret, so a value is only ever paired with the
// user and host written with it. Empty when no random bytes could be had.
std::string new_write_mark() {
  unsigned char bytes[8];
  if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string mark;
  for (unsigned char byte : bytes) {
    mark.push_back(kDigits[byte >> 4]);
    mark.push_back(kDigits[byte & 15]);
  }
  return mark;
}

// Whether a key file in this state says the key itself is gone or wrong.
bool key_is_wrong(KeyFile state) {
  return state == KeyFile::usable || state == KeyFile::missing || state == KeyFile::damaged;
}

}  // namespace

StoredSecrets::StoredSecrets(std::filesystem::path data_folder)
    : folder_(std::move(data_folder)),
      box_(folder_ / "secret.key"),
      keyring_(folder_.string(), kKeyringTimeout) {}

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
  Value& value = value_of(slot);
  const std::string source = pairing(config, place);
  // The same text as before: read again only what asked for that.
  const bool again = value.source == source;
  if (again && value.state != State::asking_again) return;
  wipe(value.clear);
  value.state = State::empty;
  const std::string stored = config.get_string(place.section, kPasswordKey);
  if (stored.starts_with(kInKeyring))
    load_from_keyring(config, slot, stored.substr(kInKeyring.size()), again);
  else if (!stored.empty())
    load_from_file(config, slot, stored, again);
  // Moving or forgetting changed the section.
  value.source = pairing(config, place);
}

void StoredSecrets::load_from_keyring(IniFile& config, Slot slot, std::string_view mark, bool again) {
  const Place& place = place_of(slot);
  Value& value = value_of(slot);
  // Kept by a keyring this session cannot reach: left for a session that can.
  if (road_ != Road::keyring) {
    value.state = State::unreadable;
    note(slot, {Kind::keyring_unavailable, {}}, again);
    return;
  }
  Platform::SecretService::Lookup found = keyring_.lookup(place.entry);
  switch (found.status) {
    case Platform::SecretService::Status::found:
      // Written before marks were kept: the whole secret is the value.
      if (mark.empty()) {
        value.clear = std::move(found.value);
        value.state = State::read;
      } else if (found.value.size() > mark.size() && found.value.starts_with(mark) &&
                 found.value[mark.size()] == '\n') {
        value.clear = found.value.substr(mark.size() + 1);
        value.state = State::read;
      } else {
        // Another copy's write, whose file this image does not show yet.
        value.state = State::asking_again;
      }
      break;
    case Platform::SecretService::Status::missing:
      forgotten(config, slot, " is no longer in the keyring and was forgotten");
      break;
    case Platform::SecretService::Status::locked:
      // Unlocked later, it is read at the next read or the next start.
      value.state = State::asking_again;
      if (!again)
        Util::log_line(std::string("settings: the keyring is locked; the ") + place.label + " stays in it");
      note(slot, {Kind::keyring_locked, {}}, again);
      break;
    case Platform::SecretService::Status::failed:
      value.state = State::unreadable;
      note(slot, {Kind::keyring_unavailable, {}}, again);
      break;
  }
  wipe(found.value);
}

void StoredSecrets::load_from_file(IniFile& config, Slot slot, const std::string& stored, bool again) {
  const Place& place = place_of(slot);
  Value& value = value_of(slot);
  KeyFile key_file = KeyFile::usable;
  std::optional<std::string> clear = box_.open(stored, &key_file);
  if (!clear && key_is_wrong(key_file)) {
    forgotten(config, slot, " cannot be read with the key file and was forgotten");
    return;
  }
  if (!clear) {
    // The key may be right once the file is mended: the value stays.
    value.state = State::asking_again;
    if (!again) Util::log_line("settings: the key file " + box_.key_file().string() + " cannot be used");
    note(slot, key_file_notice(key_file), again);
    return;
  }
  value.clear = std::move(*clear);
  value.state = State::read;
  // Stored the old way, in the file: moved into the keyring.
  if (road_ != Road::keyring) return;
  if (std::optional<std::string> moved = keep_in_keyring(slot, value.clear))
    config.set_string(place.section, kPasswordKey, *moved);
}

void StoredSecrets::forgotten(IniFile& config, Slot slot, std::string_view why) {
  const Place& place = place_of(slot);
  Value& value = value_of(slot);
  value.state = State::empty;
  value.notice = {Kind::lost, {}};
  config.remove_key(place.section, kPasswordKey);
  Util::log_line(std::string("settings: the stored ") + place.label + std::string(why));
}

void StoredSecrets::note(Slot slot, secret_notice notice, bool again) {
  if (!again) value_of(slot).notice = std::move(notice);
}

secret_notice StoredSecrets::key_file_notice(KeyFile state) const {
  switch (state) {
    case KeyFile::folder:
      return {Kind::key_file_is_folder, box_.key_file().string()};
    case KeyFile::link:
      return {Kind::key_file_is_link, box_.key_file().string()};
    case KeyFile::not_a_file:
      return {Kind::key_file_not_a_file, box_.key_file().string()};
    case KeyFile::not_permitted:
      return {Kind::key_file_not_permitted, box_.key_file().string()};
    case KeyFile::unreadable:
      return {Kind::key_file_unreadable, box_.key_file().string()};
    case KeyFile::usable:
    case KeyFile::missing:
    case KeyFile::damaged:
      break;
  }
  return {};
}

std::string StoredSecrets::read(IniFile& config, Slot slot) {
  settle(config);
  load(config, slot);
  const Value& value = value_of(slot);
  return value.state == State::read ? value.clear : std::string();
}

std::optional<std::string> StoredSecrets::keep(IniFile& config, Slot slot, std::string_view clear) {
  settle(config);
  Value& value = value_of(slot);
  if (clear.empty()) {
    forget(config, slot);
    return std::string();
  }
  std::optional<std::string> stored =
      road_ == Road::keyring ? keep_in_keyring(slot, clear) : keep_in_file(clear);
  if (!stored) return std::nullopt;
  wipe(value.clear);
  value.clear = std::string(clear);
  value.state = State::read;
  // Until written() notes the section, the next read takes the file's.
  value.source.clear();
  return stored;
}

void StoredSecrets::written(const IniFile& config, Slot slot) {
  value_of(slot).source = pairing(config, place_of(slot));
}

std::optional<std::string> StoredSecrets::keep_in_keyring(Slot slot, std::string_view clear) {
  const Place& place = place_of(slot);
  const std::string mark = new_write_mark();
  std::string marked = mark + "\n" + std::string(clear);
  const bool stored = !mark.empty() && keyring_.store(place.entry, place.label, marked);
  wipe(marked);
  if (!stored) {
    Util::log_line(std::string("settings: the keyring did not store the ") + place.label);
    return std::nullopt;
  }
  return std::string(kInKeyring) + mark;
}

std::optional<std::string> StoredSecrets::keep_in_file(std::string_view clear) {
  keep_problem_ = {};
  // The key file protects only as long as nobody else can read the folder.
  if (::chmod(folder_.c_str(), 0700) != 0) {
    Util::log_line("settings: the settings folder cannot be made private");
    return std::nullopt;
  }
  KeyFile key_file = KeyFile::usable;
  std::optional<std::string> sealed = box_.protect(clear, &key_file);
  if (!sealed) {
    keep_problem_ = key_file_notice(key_file);
    Util::log_line("settings: no key to protect a password with in " + box_.key_file().string());
  }
  return sealed;
}

void StoredSecrets::forget(IniFile& config, Slot slot) {
  const Place& place = place_of(slot);
  const bool in_keyring = config.get_string(place.section, kPasswordKey).starts_with(kInKeyring);
  settle(config);
  Value& value = value_of(slot);
  wipe(value.clear);
  value.state = State::empty;
  value.source.clear();
  if (in_keyring && road_ == Road::keyring) keyring_.clear(place.entry);
}

bool StoredSecrets::can_keep(IniFile& config) {
  settle(config);
  keep_problem_ = {};
  if (road_ == Road::keyring) return true;
  if (::chmod(folder_.c_str(), 0700) != 0) return false;
  KeyFile key_file = KeyFile::usable;
  const bool can = box_.protect("-", &key_file).has_value();
  if (!can) keep_problem_ = key_file_notice(key_file);
  return can;
}

secret_notice StoredSecrets::take_notice(IniFile& config, Slot slot) {
  settle(config);
  secret_notice notice = std::exchange(value_of(slot).notice, {});
  // The keyring and the key file are shared: told for one slot only.
  if (notice.what != Kind::lost) {
    for (Value& value : values_) {
      if (value.notice == notice) value.notice = {};
    }
  }
  return notice;
}

}  // namespace TeCore
