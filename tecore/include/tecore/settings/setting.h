#pragma once
// The user's settings in "settings.ini", and start with the session.

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "tecore/model/user.h"
#include "tecore/settings/ini_file.h"
#include "tecore/settings/secret_notice.h"
#include "tecore/settings/tvr_proxy.h"

namespace TeCore {

class StoredSecrets;

// Every operation runs under one lock, because request, poll and download
// threads read the proxy while the settings page writes.
//
// The remembered sign-in and the proxy password live in the desktop's
// keyring when a Secret Service runs on the session bus, else protected in
// the file by a key in the same folder (see StoredSecrets). The first
// operation that needs them talks to the keyring, each call bounded by a
// timeout; later reads come from memory as long as the value, user and host
// in the file are the ones it was read with (another copy may write them).
class setting {
 public:
  // The two secrets, for the notices of the pages.
  enum class secret { sign_in, proxy_password };

  // Binds to app_data_folder() / "settings.ini" and loads it (a missing file
  // gives empty settings). Talks to no keyring yet.
  setting();
  explicit setting(std::filesystem::path data_folder);
  // Saves what is not written yet. Callers save explicitly at shutdown; this
  // is only a backstop.
  ~setting();
  setting(const setting&) = delete;
  setting& operator=(const setting&) = delete;

  void save();

  tvr_proxy getProxy() const;
  // Turns the proxy off and keeps its host, port and credentials.
  void setProxy();
  // Turns the proxy on without authentication: a stored user and password are
  // removed, so they are never sent to this or another proxy.
  void setProxy(const std::u16string& host, const std::u16string& port);
  // False when the password cannot be kept (no keyring answers and no key
  // can be had) or the file cannot be written: nothing is changed then.
  bool setProxy(const std::u16string& host, const std::u16string& port, const std::u16string& user,
                const std::u16string& password);

  bool is_auto_login() const;
  // Sets the user's account and password; leaves the outputs untouched when
  // nothing is remembered. The password is the stored value: the SHA-1 digest
  // of a short password, which is what the next sign-in sends.
  void get_auto_login(Mdl::User& user, bool& enable) const;
  // Does nothing when the account or the password is empty. A password whose
  // byte-wise narrowing is shorter than 40 characters is stored as the SHA-1
  // hex digest of that narrowing; a longer value (a digest handed back) is
  // stored unchanged. False when the password cannot be kept or the file
  // cannot be written: nothing is remembered then.
  bool set_auto_login(const Mdl::User& user, bool enable);
  // Turns the automatic sign-in of the remembered account on or off and
  // writes the file at once; the account and stored password stay as they
  // are. Without a remembered account and password nothing is written and
  // the result is false: this never makes a remembered sign-in.
  bool set_auto_login_enabled(bool enable);
  // Forgets the remembered sign-in and writes the file at once.
  void delete_auto_login();

  // Whether a password could be remembered now, for a page to say so before
  // the user relies on it.
  bool can_remember_secrets();
  // Why the last attempt to remember a password failed, when the key file is
  // the cause (it is a folder, a link, ...); none when the cause is not known.
  secret_notice why_not_remembered() const;
  // Once per start: why the stored value was not read. `lost`: it can never
  // be read again (its key was lost or replaced, or the keyring lost it) and
  // was forgotten; the other kinds leave it stored for a later read. A
  // notice about the keyring or the key file comes for one of the two only.
  secret_notice take_secret_notice(secret which);

  unsigned get_delta() const;
  void set_delta(unsigned delta);

  // Start with the session; does not touch the settings file.
  bool is_auto_start() const;
  void set_auto_start(bool on);

 private:
  void save_if_modified() const;

  mutable std::mutex mutex_;
  // Reading a secret may write the file: a value moved into the keyring or
  // forgotten as unreadable.
  mutable IniFile config_;
  std::unique_ptr<StoredSecrets> secrets_;
};

}  // namespace TeCore
