/*
 * Gives typed access to settings.ini, with passwords passing through StoredSecrets. mutex_ guards
 * config_ and secrets_ together, and setters save before they return. To store a password, keep()
 * turns it into the text for the file, the section's entries are set, written() notes them, and
 * save() follows. Reading a password can change config_ as well, so const getters may also write
 * the file.
 */
#include "tecore/settings/setting.h"

#include <limits>

#include "settings/stored_secrets.h"
#include "tecore/platform/app_data.h"
#include "tecore/platform/autostart.h"
#include "tecore/util/digest.h"
#include "tecore/util/string_util.h"
#include "tecore/util/utf.h"

namespace TeCore {
namespace {

// StoredSecrets looks up "Proxy", "Auto Login" and "password" under its own copies of these names,
// so a change here must be made there too.
constexpr char kProxy[] = "Proxy";
constexpr char kAutoLogin[] = "Auto Login";
constexpr char kPageDelta[] = "Page Delta";
constexpr char kPassword[] = "password";
using Slot = StoredSecrets::Slot;

// The service expects the digest of the byte-wise narrowed password, so that
// rule stays as it is; a value of 40 characters or more is already a digest.
std::string remembered_password(const std::u16string& password) {
  const std::string narrowed = StringUtil::WStringToString(password);
  // A SHA-1 digest in hex has 40 characters, so one handed out by get_auto_login() and passed back
  // in is not hashed a second time.
  if (narrowed.size() < 40) return sha1_hex(narrowed.c_str());
  return utf16_to_utf8(password);
}

}  // namespace

setting::setting() : setting(Platform::app_data_folder()) {}

setting::setting(std::filesystem::path data_folder) : secrets_(std::make_unique<StoredSecrets>(data_folder)) {
  config_.set_file(data_folder / "settings.ini");
  config_.load();
}

setting::~setting() {
  std::lock_guard lock(mutex_);
  if (config_.modified()) config_.save();
}

void setting::save() {
  std::lock_guard lock(mutex_);
  config_.save();
}

// Takes no lock itself; callers already hold mutex_.
void setting::save_if_modified() const {
  if (config_.modified()) config_.save();
}

tvr_proxy setting::getProxy() const {
  std::lock_guard lock(mutex_);
  tvr_proxy proxy;
  // Any key counts, so after setProxy() on an empty file the result is valid but disabled, with an
  // empty host.
  if (config_.key_count(kProxy) == 0) return proxy;
  proxy.host = config_.get_string(kProxy, "host");
  proxy.port = config_.get_string(kProxy, "port");
  proxy.user = config_.get_string(kProxy, "user");
  proxy.password = secrets_->read(config_, Slot::proxy);
  proxy.valid = 1;
  proxy.enable = config_.get_bool(kProxy, "enable");
  // read() may have moved the password into the keyring or dropped a lost one, and the file has to
  // follow.
  save_if_modified();
  return proxy;
}

// Just switches the proxy off; host, port, user and password stay stored.
void setting::setProxy() {
  std::lock_guard lock(mutex_);
  config_.set_bool(kProxy, "enable", false);
  config_.save();
}

void setting::setProxy(const std::u16string& host, const std::u16string& port) {
  std::lock_guard lock(mutex_);
  config_.set_bool(kProxy, "enable", true);
  config_.set_string(kProxy, "host", utf16_to_utf8(host));
  config_.set_string(kProxy, "port", utf16_to_utf8(port));
  // Must precede remove_key(): forget() looks at the stored password text to learn whether a
  // keyring item has to be cleared.
  secrets_->forget(config_, Slot::proxy);
  config_.remove_key(kProxy, "user");
  config_.remove_key(kProxy, kPassword);
  config_.save();
}

bool setting::setProxy(const std::u16string& host, const std::u16string& port, const std::u16string& user,
                       const std::u16string& password) {
  std::lock_guard lock(mutex_);
  // Done before the other entries are touched, so a refused password leaves the old host, port and
  // user in place.
  const std::optional<std::string> stored = secrets_->keep(config_, Slot::proxy, utf16_to_utf8(password));
  if (!stored) {
    save_if_modified();
    return false;
  }
  config_.set_bool(kProxy, "enable", true);
  config_.set_string(kProxy, "host", utf16_to_utf8(host));
  config_.set_string(kProxy, "port", utf16_to_utf8(port));
  config_.set_string(kProxy, "user", utf16_to_utf8(user));
  config_.set_string(kProxy, kPassword, *stored);
  // Needs the entries above in place: it notes password, user, host and port as they now stand,
  // and a differing text makes the next read load the password again.
  secrets_->written(config_, Slot::proxy);
  return config_.save();
}

bool setting::is_auto_login() const {
  std::lock_guard lock(mutex_);
  return config_.get_bool(kAutoLogin, "enable");
}

void setting::get_auto_login(Mdl::User& user, bool& enable) const {
  std::lock_guard lock(mutex_);
  // With nothing stored, user and enable keep the caller's values.
  if (config_.key_count(kAutoLogin) == 0) return;
  enable = config_.get_bool(kAutoLogin, "enable");
  user.account = utf8_to_utf16(config_.get_string(kAutoLogin, "user"));
  user.password = utf8_to_utf16(secrets_->read(config_, Slot::sign_in));
  save_if_modified();
}

bool setting::set_auto_login(const Mdl::User& user, bool enable) {
  // True here means that nothing failed, not that something was stored.
  if (user.account.empty() || user.password.empty()) return true;
  std::lock_guard lock(mutex_);
  const std::optional<std::string> stored =
      secrets_->keep(config_, Slot::sign_in, remembered_password(user.password));
  // Nothing is remembered when the password cannot be kept safely.
  if (!stored) {
    save_if_modified();
    return false;
  }
  config_.set_bool(kAutoLogin, "enable", enable);
  config_.set_string(kAutoLogin, "user", utf16_to_utf8(user.account));
  config_.set_string(kAutoLogin, kPassword, *stored);
  secrets_->written(config_, Slot::sign_in);
  return config_.save();
}

bool setting::set_auto_login_enabled(bool enable) {
  std::lock_guard lock(mutex_);
  // Tests the stored text, which may be a keyring mark, so neither keyring nor key file is asked.
  if (config_.get_string(kAutoLogin, "user").empty() || config_.get_string(kAutoLogin, kPassword).empty())
    return false;
  config_.set_bool(kAutoLogin, "enable", enable);
  config_.save();
  return true;
}

void setting::delete_auto_login() {
  std::lock_guard lock(mutex_);
  // Before the section goes, since forget() reads its password entry.
  secrets_->forget(config_, Slot::sign_in);
  config_.remove_section(kAutoLogin);
  // At once: unticking "remember" must take the secret off the disk now.
  config_.save();
}

bool setting::can_remember_secrets() {
  std::lock_guard lock(mutex_);
  const bool can = secrets_->can_keep(config_);
  save_if_modified();
  return can;
}

secret_notice setting::why_not_remembered() const {
  std::lock_guard lock(mutex_);
  return secrets_->keep_problem();
}

secret_notice setting::take_secret_notice(secret which) {
  std::lock_guard lock(mutex_);
  // Hands a notice out once. One about the keyring or key file is also cleared for the other slot
  // if both hold the same.
  secret_notice notice =
      secrets_->take_notice(config_, which == secret::sign_in ? Slot::sign_in : Slot::proxy);
  save_if_modified();
  return notice;
}

unsigned setting::get_delta() const {
  std::lock_guard lock(mutex_);
  const long delta = config_.get_int(kPageDelta, "delta");
  // Without this check a negative number would wrap in the cast, -1 becoming the largest unsigned.
  if (delta < 0 || delta > static_cast<long>(std::numeric_limits<unsigned>::max())) return 0;
  return static_cast<unsigned>(delta);
}

void setting::set_delta(unsigned delta) {
  std::lock_guard lock(mutex_);
  config_.set_int(kPageDelta, "delta", static_cast<long>(delta));
  config_.save();
}

// Autostart is kept by the platform and not in config_, so mutex_ is not needed.
bool setting::is_auto_start() const { return Platform::is_auto_start(); }

void setting::set_auto_start(bool on) { Platform::set_auto_start(on); }

}  // namespace TeCore
