// The remembered sign-in and the proxy password in a real Secret Service:
// a private session bus with a keyring daemon unlocked by a test password,
// started once for this program (the session bus connection is the
// process's), stopped at its end.

#include <fcntl.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "platform/secret_service.h"
#include "tecore/platform/secret_box.h"
#include "tecore/settings/setting.h"
#include "tecore/util/digest.h"
#include "tecore/util/utf.h"
#include "temp_config_home.h"

namespace {

// Upper limit for each wait on another process, so a daemon that never answers fails the test
// instead of hanging the run.
constexpr auto kDeadline = std::chrono::seconds(30);

// Starts a program found through PATH and returns its pid at once, or -1 if the fork failed. A
// failed exec shows up only as exit code 127 of the child, so callers have to wait for a sign of
// life, as SetUp() does.
pid_t spawn(const std::vector<std::string>& argv, int stdin_fd = -1) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  // dup2 gives the child a descriptor 0 without the close-on-exec flag, so this copy outlives the
  // exec while the original pipe ends close.
  if (stdin_fd >= 0) ::dup2(stdin_fd, 0);
  // execvp wants a null-terminated array of mutable pointers. They point into argv, which stays
  // alive until the exec replaces the process.
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  ::execvp(args[0], args.data());
  ::_exit(127);
}

void stop(pid_t pid) {
  // A pid of -1 would make kill() signal every process it may reach, and 0 the whole process group
  // of the test. Both mean that nothing was started.
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
}

// A session bus and a keyring daemon of this test program only.
class KeyringSession : public ::testing::Environment {
 public:
  // The order matters: the bus has to listen before its address is of use, and the environment has
  // to be set before the keyring daemon is spawned, because the child inherits it.
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so it needs this mutable string and not a
    // literal.
    std::string pattern = (std::filesystem::temp_directory_path() / "tecore-keyring-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    const std::filesystem::path socket = root_ / "bus";
    bus_ = spawn(
        {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=unix:path=" + socket.string()});
    // The socket file appears once the daemon has set up its address; spawn() returning says
    // nothing about that.
    ASSERT_TRUE(wait_for([&] { return std::filesystem::exists(socket); }))
        << "waiting for the session bus socket";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socket.string()).c_str(), 1);
    // The daemon keeps its keyrings under its own HOME, outside every data folder.
    std::filesystem::create_directories(root_ / "keyring-home");
    ::setenv("HOME", (root_ / "keyring-home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root_ / "keyring-home").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", root_.c_str(), 1);
    // The daemon reads its unlock password from stdin up to end of file, so the password goes
    // through a pipe whose write end is closed after writing.
    int password[2];
    // Close-on-exec, so that the daemon sees the end of its password.
    ASSERT_EQ(::pipe2(password, O_CLOEXEC), 0);
    keyring_ =
        spawn({"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"}, password[0]);
    ::close(password[0]);
    // 13 is the length of "test password" without a line break or a terminating NUL: 4 + 1 + 8.
    // DefaultCollection::unlock() has to be given the same text later.
    ASSERT_EQ(::write(password[1], "test password", 13), 13);
    ::close(password[1]);
    const TeCore::Platform::SecretService service("probe", std::chrono::seconds(5));
    // Kept as a flag instead of asserted here; the Keyring fixture asserts it, so each case
    // reports the failed start by itself.
    ready_ = wait_for([&] { return service.running(); });
  }
  void TearDown() override {
    // The keyring is a client of the bus, so it goes first. stop() also waits for the exit, so
    // neither daemon still writes into the folder when it is removed.
    stop(keyring_);
    stop(bus_);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  pid_t keyring() const { return keyring_; }
  bool ready() const { return ready_; }

  // Polls the condition every 50 ms until it holds or kDeadline has passed. The steady clock keeps
  // a change of the system time from shortening or stretching the wait.
  template <typename Condition>
  static bool wait_for(Condition condition) {
    const auto end = std::chrono::steady_clock::now() + kDeadline;
    while (std::chrono::steady_clock::now() < end) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  std::filesystem::path root_;
  // -1 marks a daemon that was not started, which stop() ignores, so TearDown() works after a
  // SetUp() that gave up half way.
  pid_t bus_ = -1;
  pid_t keyring_ = -1;
  bool ready_ = false;
};

// Registered while the program's globals are set up, so GoogleTest runs SetUp() before the first
// test. GoogleTest owns the object and deletes it; this pointer only lets tests reach the daemon's
// pid and state.
KeyringSession* const session =
    static_cast<KeyringSession*>(::testing::AddGlobalTestEnvironment(new KeyringSession));

// The keyring daemon's default collection, locked or unlocked the way a
// desktop does it (unlocking with the password, as at log-in).
class DefaultCollection {
 public:
  // Asks the service which collection the alias "default" stands for and keeps its object path. If
  // the call fails, path_ stays empty and call() has already recorded a test failure.
  DefaultCollection() {
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    GVariant* alias = call(kService, "ReadAlias", g_variant_new("(s)", "default"), G_VARIANT_TYPE("(o)"));
    if (!alias) return;
    const gchar* path = nullptr;
    // "&o" lends a pointer into the reply instead of copying, so the path has to be copied into
    // path_ before the reply is released.
    g_variant_get(alias, "(&o)", &path);
    path_ = path;
    g_variant_unref(alias);
  }
  ~DefaultCollection() {
    if (bus_) g_object_unref(bus_);
  }

  bool lock() {
    // "^ao" takes a null-terminated C array, hence the closing nullptr.
    const gchar* paths[] = {path_.c_str(), nullptr};
    return done(call(kService, "Lock", g_variant_new("(^ao)", paths), nullptr));
  }
  // Opens a "plain" session, in which secrets travel unencrypted, and hands the password over as a
  // secret structure tied to that session. Returns false if either call fails.
  bool unlock(const char* password) {
    GVariant* session =
        call(kService, "OpenSession", g_variant_new("(sv)", "plain", g_variant_new_string("")),
             G_VARIANT_TYPE("(vo)"));
    if (!session) return false;
    const gchar* session_path = nullptr;
    GVariant* output = nullptr;
    // The "v" yields a reference of our own, released on the next line. "&o" only borrows from the
    // reply, so that reply has to live until the unlock call below has used session_path.
    g_variant_get(session, "(v&o)", &output, &session_path);
    g_variant_unref(output);
    // The structure holds the session path, the cipher parameters (empty for a plain session), the
    // password bytes and their content type. It starts out as a floating reference that the outer
    // g_variant_new takes over, so it needs no unref here.
    GVariant* master = g_variant_new(
        "(o@ay@ays)", session_path, g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, "", 0, 1),
        g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, password, std::strlen(password), 1), "text/plain");
    const bool unlocked =
        done(call("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface", "UnlockWithMasterPassword",
                  g_variant_new("(o@(oayays))", path_.c_str(), master), nullptr));
    g_variant_unref(session);
    return unlocked;
  }

 private:
  static constexpr const char* kService = "org.freedesktop.Secret.Service";

  // Sends one blocking call to the service, with a limit of 10000 ms. An error is recorded as a
  // test failure and gives null; otherwise the caller owns the reply. The floating arguments are
  // consumed by the call. A null reply type accepts whatever the method returns.
  GVariant* call(const char* interface, const char* method, GVariant* arguments, const GVariantType* reply) {
    GError* error = nullptr;
    GVariant* answer =
        g_dbus_connection_call_sync(bus_, "org.freedesktop.secrets", "/org/freedesktop/secrets", interface,
                                    method, arguments, reply, G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
    if (error) {
      ADD_FAILURE() << method << ": " << error->message;
      g_error_free(error);
    }
    return answer;
  }
  // For calls whose reply content does not matter: releases the reply and reports whether there
  // was one. The pointer is compared with null only, not followed, after the unref.
  static bool done(GVariant* answer) {
    if (answer) g_variant_unref(answer);
    return answer != nullptr;
  }

  GDBusConnection* bus_ = nullptr;
  std::string path_;
};

TeCore::Mdl::User user_of(std::u16string account, std::u16string password) {
  TeCore::Mdl::User user;
  user.account = std::move(account);
  user.password = std::move(password);
  return user;
}

// Every byte of every file below the folder.
std::string folder_bytes(const std::filesystem::path& folder) {
  // File names are included along with the contents, so a secret that ended up in a name would be
  // found as well.
  std::string all;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    all += entry.path().filename().string() + "\n" + text.str() + "\n";
  }
  return all;
}

class Keyring : public ::testing::Test {
 protected:
  // TempConfigHome hides the bus; this test program's bus is put back.
  Keyring() { ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_address_.c_str(), 1); }
  // A failed start of the keyring fails every case instead of skipping it.
  void SetUp() override { ASSERT_TRUE(session->ready()) << "waiting for the keyring on the private bus"; }

  std::string file_text() const {
    std::ifstream in(home_.data_folder() / "settings.ini", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Has to stay declared before home_: members are built in this order, so the address is read
  // before TempConfigHome hides it, and the constructor body then puts it back.
  std::string bus_address_ = ::getenv("DBUS_SESSION_BUS_ADDRESS") ? ::getenv("DBUS_SESSION_BUS_ADDRESS") : "";
  TeCoreTest::TempConfigHome home_;
};

TEST_F(Keyring, HoldsBothSecretsAndTheSettingsFolderNeither) {
  // The sign-in password is remembered as its SHA-1 digest, so the digest is what would show up in
  // a file if it leaked there.
  const std::string digest = TeCore::sha1_hex("sign-in secret");
  {
    TeCore::setting settings(home_.data_folder());
    ASSERT_TRUE(settings.set_auto_login(user_of(u"13800138000", u"sign-in secret"), true));
    ASSERT_TRUE(settings.setProxy(u"proxy.local", u"3128", u"user", u"proxy secret"));
  }
  // Read after the scope above has ended, so anything the settings object writes when destroyed is
  // covered too.
  const std::string files = folder_bytes(home_.data_folder());
  EXPECT_EQ(files.find(digest), std::string::npos) << files;
  EXPECT_EQ(files.find("proxy secret"), std::string::npos) << files;
  EXPECT_EQ(files.find("{tvp1}"), std::string::npos) << files;
  EXPECT_FALSE(std::filesystem::exists(home_.data_folder() / "secret.key"));

  // A new process reads both back from the keyring.
  TeCore::setting settings(home_.data_folder());
  EXPECT_EQ(settings.getProxy().password, "proxy secret");
  TeCore::Mdl::User user;
  bool enable = false;
  settings.get_auto_login(user, enable);
  EXPECT_EQ(user.password, TeCore::utf8_to_utf16(digest));
  EXPECT_TRUE(enable);

  // Forgetting takes them out of the keyring too.
  settings.delete_auto_login();
  // Setting a proxy without user and password drops the stored credentials, which has to reach the
  // keyring item too.
  settings.setProxy(u"proxy.local", u"3128");
  // Asks the keyring directly: an empty password from setting would not prove the removal, since a
  // locked keyring gives the same answer.
  const TeCore::Platform::SecretService keyring(home_.data_folder().string(), std::chrono::seconds(10));
  EXPECT_EQ(keyring.lookup("sign-in").status, TeCore::Platform::SecretService::Status::missing);
  EXPECT_EQ(keyring.lookup("proxy").status, TeCore::Platform::SecretService::Status::missing);
}

TEST_F(Keyring, ValuesStoredTheOldWayAreMovedOnFirstUse) {
  // Builds both older forms by hand: a proxy password in clear, and a sign-in digest protected
  // with the key file and marked {tvp1}.
  const TeCore::Platform::SecretBox box(home_.data_folder() / "secret.key");
  const std::string digest(40, 'd');
  std::ofstream(home_.data_folder() / "settings.ini", std::ios::binary)
      << "[Proxy]\nhost=h\nport=1\nuser=u\npassword=old clear proxy\nenable=true\n"
      << "[Auto Login]\nenable=true\nuser=13800138000\npassword=" << *box.protect(digest) << "\n";

  {
    // Reading alone has to trigger the move; nothing in this scope stores or saves explicitly.
    TeCore::setting settings(home_.data_folder());
    TeCore::Mdl::User user;
    bool enable = false;
    settings.get_auto_login(user, enable);
    EXPECT_EQ(user.password, TeCore::utf8_to_utf16(digest));
    EXPECT_EQ(settings.getProxy().password, "old clear proxy");
  }
  const std::string text = file_text();
  EXPECT_EQ(text.find("old clear proxy"), std::string::npos) << text;
  EXPECT_EQ(text.find("{tvp1}"), std::string::npos) << text;
  EXPECT_NE(text.find("user=13800138000"), std::string::npos) << "only the secrets leave the file";

  // The file no longer holds the password at this point, so a fresh object can only get it from
  // the keyring.
  TeCore::setting again(home_.data_folder());
  EXPECT_EQ(again.getProxy().password, "old clear proxy");
  EXPECT_EQ(again.getProxy().user, "u");
}

// A locked keyring hides the values, it does not lose them: the file keeps
// its lines, the page is told once, and they are read once it is unlocked.
TEST_F(Keyring, ALockedKeyringKeepsBothValuesAndSaysSoOnce) {
  const std::string digest = TeCore::sha1_hex("sign-in secret");
  {
    TeCore::setting settings(home_.data_folder());
    ASSERT_TRUE(settings.set_auto_login(user_of(u"13800138000", u"sign-in secret"), true));
    ASSERT_TRUE(settings.setProxy(u"proxy.local", u"3128", u"user", u"proxy secret"));
  }
  // Taken while the keyring is still open; the comparison after save() below shows that failed
  // reads changed nothing in the file.
  const std::string before = file_text();
  DefaultCollection collection;
  ASSERT_TRUE(collection.lock());

  TeCore::setting settings(home_.data_folder());
  TeCore::Mdl::User user;
  bool enable = false;
  settings.get_auto_login(user, enable);
  EXPECT_EQ(user.password, u"") << "not readable now";
  EXPECT_EQ(settings.getProxy().password, "");
  EXPECT_EQ(settings.take_secret_notice(TeCore::setting::secret::sign_in).what,
            TeCore::secret_notice::kind::keyring_locked);
  // One locked keyring is the cause for both values, so taking the notice for the sign-in uses up
  // the one for the proxy password as well.
  EXPECT_FALSE(settings.take_secret_notice(TeCore::setting::secret::proxy_password)) << "said once";
  EXPECT_FALSE(settings.take_secret_notice(TeCore::setting::secret::sign_in)) << "said once";
  settings.save();
  EXPECT_EQ(file_text(), before) << "both lines stay";

  ASSERT_TRUE(collection.unlock("test password"));
  // The same object asks again, so a failed read must not be remembered as "no password".
  settings.get_auto_login(user, enable);
  EXPECT_EQ(user.password, TeCore::utf8_to_utf16(digest)) << "read again once unlocked";
  EXPECT_EQ(settings.getProxy().password, "proxy secret");
  EXPECT_FALSE(settings.take_secret_notice(TeCore::setting::secret::sign_in));
  TeCore::setting next_start(home_.data_folder());
  EXPECT_EQ(next_start.getProxy().password, "proxy secret");
}

// Two copies over one folder and one keyring: a value is only ever handed
// out with the user written with it, also when the file's line stays the
// same kind of note and the item changed behind it.
TEST_F(Keyring, TwoCopiesNeverPairAValueWithAnotherWrite) {
  // Account and password come from a single call, since the test is about whether the two belong
  // to the same write.
  const auto password_of = [](const TeCore::setting& settings) {
    TeCore::Mdl::User user;
    bool enable = false;
    settings.get_auto_login(user, enable);
    return std::make_pair(user.account, user.password);
  };
  const auto digest = [](const char* password) { return TeCore::utf8_to_utf16(TeCore::sha1_hex(password)); };
  TeCore::setting first(home_.data_folder());
  ASSERT_TRUE(first.set_auto_login(user_of(u"demo", u"demo123"), true));
  ASSERT_EQ(password_of(first), std::make_pair(std::u16string(u"demo"), digest("demo123")));

  // The same user remembered anew by the second copy.
  TeCore::setting second(home_.data_folder());
  ASSERT_TRUE(second.set_auto_login(user_of(u"demo", u"changed"), true));
  // Any save will do here: it brings the second copy's lines into this image, after which the
  // value read earlier must not be reused, although the account is still "demo".
  first.set_delta(30);  // merges the second copy's write
  EXPECT_EQ(password_of(first), std::make_pair(std::u16string(u"demo"), digest("changed")));

  // A copy whose image is older than the item the second copy just wrote.
  TeCore::setting older(home_.data_folder());
  ASSERT_TRUE(second.set_auto_login(user_of(u"other", u"other's"), true));
  // The image still names demo while the keyring already holds the value written for "other". The
  // mismatch gives an empty password and no notice, because the next save picks up the newer pair.
  EXPECT_EQ(password_of(older), std::make_pair(std::u16string(u"demo"), std::u16string()))
      << "demo's line never gets the other write's value";
  EXPECT_FALSE(older.take_secret_notice(TeCore::setting::secret::sign_in)) << "nothing lost";
  older.set_delta(40);
  EXPECT_EQ(password_of(older), std::make_pair(std::u16string(u"other"), digest("other's")));
  EXPECT_EQ(password_of(TeCore::setting(home_.data_folder())),
            std::make_pair(std::u16string(u"other"), digest("other's")));
}

TEST_F(Keyring, AServiceThatHangsDoesNotStallTheCaller) {
  {
    TeCore::setting settings(home_.data_folder());
    ASSERT_TRUE(settings.set_auto_login(user_of(u"13800138000", u"sign-in secret"), true));
  }
  ::kill(session->keyring(), SIGSTOP);
  // The lookup runs on its own thread so that the wait below can be limited; on this thread a
  // hanging call would block the test itself.
  auto read = std::async(std::launch::async, [&] {
    TeCore::setting settings(home_.data_folder());
    TeCore::Mdl::User user;
    bool enable = false;
    settings.get_auto_login(user, enable);
    return std::make_pair(user.password, settings.take_secret_notice(TeCore::setting::secret::sign_in).what);
  });
  // The result is only stored here and asserted after SIGCONT. An early return would leave the
  // daemon stopped, where a pending SIGTERM has no effect and stop() would wait for good.
  const bool returned = read.wait_for(kDeadline) == std::future_status::ready;
  ::kill(session->keyring(), SIGCONT);
  ASSERT_TRUE(returned) << "waiting for a sign-in lookup to give up on a stopped keyring";
  const auto [password, notice] = read.get();
  EXPECT_EQ(password, u"") << "not remembered this time";
  EXPECT_EQ(notice, TeCore::secret_notice::kind::keyring_unavailable) << "and the page says why";

  // With the daemon running again a new object finds the value, so giving up on the lookup did not
  // count as the value being lost.
  TeCore::setting settings(home_.data_folder());
  TeCore::Mdl::User user;
  bool enable = false;
  settings.get_auto_login(user, enable);
  EXPECT_EQ(user.password, TeCore::utf8_to_utf16(TeCore::sha1_hex("sign-in secret"))) << "kept for later";
}

}  // namespace
