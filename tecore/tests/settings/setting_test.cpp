/*
 * Checks how setting keeps the proxy, the remembered sign-in and the page delta in settings.ini
 * when secrets are protected by a key file instead of a keyring. Each test gets its own temporary
 * home and often builds a new setting for a single call, so that values have to travel through the
 * disk and not through memory. Several tests write settings.ini or secret.key by hand to stand for
 * older, damaged or unusable files. The others let two objects share a folder, or take the folder
 * away, to check what saving merges, reports or delays.
 */
#include "tecore/settings/setting.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "tecore/platform/secret_box.h"
#include "tecore/util/digest.h"
#include "tecore/util/string_util.h"
#include "tecore/util/utf.h"
#include "temp_config_home.h"

namespace {

using TeCore::setting;
using Kind = TeCore::secret_notice::kind;

// Users as the GUI fills them: only account and password matter here.
TeCore::Mdl::User user_of(std::u16string account, std::u16string password) {
  TeCore::Mdl::User user;
  user.account = std::move(account);
  user.password = std::move(password);
  return user;
}

// Gives each test a fresh home_ and raw access to settings.ini. Tests compare the raw text because
// the getters cannot show in which form a secret was written.
class SettingTest : public ::testing::Test {
 protected:
  std::filesystem::path file() const { return home_.data_folder() / "settings.ini"; }

  std::string file_text() const {
    std::ifstream in(file(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Replaces the whole file. The stream is a temporary, so it is flushed and closed at the end of
  // the statement, before a setting can read the file.
  void write_file(const std::string& text) const { std::ofstream(file(), std::ios::binary) << text; }

  TeCoreTest::TempConfigHome home_;
};

TEST_F(SettingTest, ProxyPasswordIsStoredProtectedAndReadBack) {
  // The folder is opened up to 0755 first; otherwise the 0700 checked below could come from how it
  // was created and not from storing a secret.
  std::filesystem::permissions(home_.data_folder(), std::filesystem::perms(0755));
  EXPECT_TRUE(
      setting(home_.data_folder()).setProxy(u"proxy.local", u"3128", u"\u7528\u6237", u"s3cr3t \u5BC6"));

  const std::string text = file_text();
  EXPECT_EQ(text.find("s3cr3t"), std::string::npos) << text;
  // {tvp1} marks a protected value. A value without the mark is taken as clear text, as the next
  // test shows, so the mark decides how a password is read.
  EXPECT_NE(text.find("password={tvp1}"), std::string::npos) << text;
  EXPECT_NE(text.find("user=\xE7\x94\xA8\xE6\x88\xB7"), std::string::npos) << "UTF-8 in the file";
  struct stat info {};
  ASSERT_EQ(::stat((home_.data_folder() / "secret.key").c_str(), &info), 0);
  // The mask keeps the permission bits and drops the file type, which st_mode also carries.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(home_.data_folder().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u) << "the key file's folder is private";

  const tvr_proxy proxy = setting().getProxy();  // the default folder is the same one
  EXPECT_EQ(proxy.host, "proxy.local");
  EXPECT_EQ(proxy.port, "3128");
  EXPECT_EQ(proxy.user, "\xE7\x94\xA8\xE6\x88\xB7");
  EXPECT_EQ(proxy.password, "s3cr3t \xE5\xAF\x86");
  EXPECT_EQ(proxy.valid, 1);
  EXPECT_TRUE(proxy.enable);
}

TEST_F(SettingTest, PasswordsInClearFromAnOldFileAreStillRead) {
  write_file(
      "[Proxy]\nhost=h\nport=1\nuser=u\npassword=old clear\nenable=true\n"
      "[Auto Login]\nenable=true\nuser=13800138000\npassword=0123456789012345678901234567890123456789\n");
  // Neither password carries the {tvp1} mark, so both are handed out as they stand. The sign-in
  // one has 40 characters, the length of a SHA-1 digest in hex.
  const setting settings(home_.data_folder());
  EXPECT_EQ(settings.getProxy().password, "old clear");
  TeCore::Mdl::User user;
  bool enable = false;
  settings.get_auto_login(user, enable);
  EXPECT_EQ(user.password, u"0123456789012345678901234567890123456789");
}

TEST_F(SettingTest, MarkedPasswordThatDoesNotDecryptIsNeverSent) {
  // The mark is right but the data behind it is not. Falling back to the raw text would send the
  // protected form to the proxy as a password, so the answer has to be empty.
  write_file("[Proxy]\nuser=u\npassword={tvp1}AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\n");
  EXPECT_EQ(setting(home_.data_folder()).getProxy().password, "");
}

// A damaged key is replaced on the next store; what the lost key protected is
// forgotten and reported once, and new values are stored and read back.
TEST_F(SettingTest, DamagedKeyIsReplacedAndWhatItProtectedIsForgottenOnce) {
  // Protects the values with a key from another file, so they are well formed but cannot be opened
  // with the key in secret.key.
  const TeCore::Platform::SecretBox lost_key(home_.data_folder() / "lost.key");
  write_file("[Proxy]\nhost=h\nport=1\nuser=u\npassword=" + *lost_key.protect("old proxy") +
             "\nenable=true\n[Auto Login]\nenable=true\nuser=13800138000\npassword=" +
             *lost_key.protect(std::string(40, 'd')) + "\n");
  // Five bytes where a key has 32: the file can be read, but what it holds is no key. That is why
  // it may be replaced, unlike the unusable files in the next test.
  std::ofstream(home_.data_folder() / "secret.key", std::ios::binary) << "short";

  setting settings(home_.data_folder());
  EXPECT_EQ(settings.getProxy().password, "");
  TeCore::Mdl::User user;
  bool enable = false;
  settings.get_auto_login(user, enable);
  EXPECT_EQ(user.password, u"") << "not remembered";
  EXPECT_EQ(user.account, u"13800138000");
  // Each lost value has its own notice, as the user has to enter each one again. Taking a notice
  // clears it, so the second question gets none.
  EXPECT_EQ(settings.take_secret_notice(setting::secret::sign_in).what, Kind::lost);
  EXPECT_EQ(settings.take_secret_notice(setting::secret::proxy_password).what, Kind::lost);
  EXPECT_FALSE(settings.take_secret_notice(setting::secret::sign_in)) << "said once";
  EXPECT_FALSE(settings.take_secret_notice(setting::secret::proxy_password)) << "said once";
  // Removing the lines is what keeps the notice from returning: the next start finds nothing left
  // that it fails to open.
  EXPECT_EQ(file_text().find("{tvp1}"), std::string::npos) << "unreadable values leave the file";
  EXPECT_FALSE(setting(home_.data_folder()).take_secret_notice(setting::secret::sign_in))
      << "not on the next start";

  // The first store after the damage has to make a new key. The size of 32 below shows that it
  // took the place of the five bytes.
  EXPECT_TRUE(settings.setProxy(u"h", u"1", u"u", u"new proxy"));
  EXPECT_TRUE(settings.set_auto_login(user_of(u"13800138000", u"new"), true));
  EXPECT_EQ(std::filesystem::file_size(home_.data_folder() / "secret.key"), 32u);
  // A new object has to load the key from disk, so this also proves that the new key was written
  // and not merely held in memory.
  const setting read(home_.data_folder());
  EXPECT_EQ(read.getProxy().password, "new proxy");
  read.get_auto_login(user, enable);
  EXPECT_EQ(user.password, TeCore::utf8_to_utf16(TeCore::sha1_hex("new")));
}

// A key file that cannot be read at all (a folder, a link, a pipe in its
// place) may still be mended: what it protects stays in the file, the page
// is told which file is wrong and how, no new key is written over it, and the
// values are read again once it is mended.
TEST_F(SettingTest, AnUnusableKeyFileKeepsTheValuesAndSaysWhatIsWrong) {
  const std::filesystem::path key_file = home_.data_folder() / "secret.key";
  const std::filesystem::path real_key = home_.data_folder() / "real.key";
  // Makes the real key away from its usual place, so that each case can put something else at
  // secret.key and the right key can be copied in afterwards.
  const TeCore::Platform::SecretBox box(real_key);
  const std::string digest(40, 'd');
  const std::string before =
      "[Proxy]\nhost=h\nport=1\nuser=u\npassword=" + *box.protect("proxy secret") +
      "\nenable=true\n[Auto Login]\nenable=true\nuser=13800138000\npassword=" + *box.protect(digest) + "\n";
  // Each case pairs an obstacle with the notice it should cause. The link leads to the right key
  // and is still refused. The pipe has no writer, so a plain blocking open for reading would hang
  // the test.
  const struct {
    const char* what;
    std::function<void()> make;
    Kind told;
  } cases[] = {
      {"a folder", [&] { std::filesystem::create_directory(key_file); }, Kind::key_file_is_folder},
      {"a link to the right key", [&] { std::filesystem::create_symlink(real_key, key_file); },
       Kind::key_file_is_link},
      {"a pipe", [&] { ASSERT_EQ(::mkfifo(key_file.c_str(), 0600), 0); }, Kind::key_file_not_a_file},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ignored;
    // Clears what the previous round left. For a link, remove_all takes away the link itself and
    // not its target, so real.key survives for the copy below.
    std::filesystem::remove_all(key_file, ignored);
    write_file(before);
    // A failed ASSERT inside one of these functions returns from that function only; the loop
    // would go on, with the trace naming the case.
    c.make();
    {
      setting settings(home_.data_folder());
      TeCore::Mdl::User user;
      bool enable = false;
      settings.get_auto_login(user, enable);
      EXPECT_EQ(user.password, u"");
      EXPECT_EQ(settings.getProxy().password, "");
      // The notice carries the path as well as the kind, so the page can name the file to mend.
      EXPECT_EQ(settings.take_secret_notice(setting::secret::sign_in),
                (TeCore::secret_notice{c.told, key_file.string()}));
      // Both values hang on the same key file, so one notice covers them, whereas two lost values
      // are reported one by one.
      EXPECT_FALSE(settings.take_secret_notice(setting::secret::proxy_password)) << "said once for both";
      EXPECT_EQ(file_text(), before) << "nothing forgotten";

      // Remembering anew says why it cannot, and writes nothing over the file.
      EXPECT_FALSE(settings.can_remember_secrets());
      // Unlike take_secret_notice(), this question does not use up its answer: it gives the same
      // one again after the failed store below.
      EXPECT_EQ(settings.why_not_remembered(), (TeCore::secret_notice{c.told, key_file.string()}));
      EXPECT_FALSE(settings.set_auto_login(user_of(u"13800138000", u"new"), true));
      EXPECT_EQ(settings.why_not_remembered(), (TeCore::secret_notice{c.told, key_file.string()}));
      EXPECT_EQ(file_text(), before);
      // Matters most for the link case, where a write through secret.key would land in real.key.
      EXPECT_EQ(std::filesystem::file_size(real_key), 32u) << "a link is never followed to write a key";
    }
    // Mended: both are read again.
    std::filesystem::remove_all(key_file, ignored);
    // A regular file with the right key is all the mending there is. settings.ini was not touched,
    // so the values can be read from the same lines as before.
    std::filesystem::copy_file(real_key, key_file);
    // A new object stands for the next start of the program.
    const setting mended(home_.data_folder());
    TeCore::Mdl::User user;
    bool enable = false;
    mended.get_auto_login(user, enable);
    EXPECT_EQ(user.password, TeCore::utf8_to_utf16(digest));
    EXPECT_EQ(mended.getProxy().password, "proxy secret");
  }
}

// Two copies of the program over one folder: what one copy read must never
// be handed out with the user or host the other copy wrote later, which its
// next save brings into its image.
TEST_F(SettingTest, AValueIsNeverPairedWithAnotherCopysUserOrHost) {
  setting first(home_.data_folder());
  ASSERT_TRUE(first.set_auto_login(user_of(u"demo", u"demo123"), true));
  ASSERT_TRUE(first.setProxy(u"one.proxy", u"3128", u"one", u"one's secret"));
  TeCore::Mdl::User user;
  bool enable = false;
  // Makes the first copy read and possibly keep both secrets before the second one writes. Without
  // these reads a stale value could not show up later.
  first.get_auto_login(user, enable);
  ASSERT_EQ(user.password, TeCore::utf8_to_utf16(TeCore::sha1_hex("demo123")));
  ASSERT_EQ(first.getProxy().password, "one's secret");

  setting second(home_.data_folder());
  ASSERT_TRUE(second.set_auto_login(user_of(u"other", u"other's password"), true));
  ASSERT_TRUE(second.setProxy(u"two.proxy", u"8080", u"two", u"two's secret"));

  // The delta itself does not matter. The save reads the file again and takes over the second
  // copy's lines, so a value kept from before now stands next to another user and host.
  first.set_delta(30);  // saving merges what the second copy wrote
  first.get_auto_login(user, enable);
  EXPECT_EQ(user.account, u"other");
  EXPECT_EQ(user.password, TeCore::utf8_to_utf16(TeCore::sha1_hex("other's password")));
  const tvr_proxy proxy = first.getProxy();
  // Host and password are checked from one returned record: one's secret together with two.proxy
  // is the mix that must not occur.
  EXPECT_EQ(proxy.host, "two.proxy");
  EXPECT_EQ(proxy.password, "two's secret");
}

TEST_F(SettingTest, AStoreThatFailsIsReportedAndChangesNothing) {
  // The folder does not exist and is not created on demand, so neither the key nor the settings
  // can be written.
  setting settings(home_.data_folder() / "missing");
  EXPECT_FALSE(settings.can_remember_secrets());
  EXPECT_FALSE(settings.set_auto_login(user_of(u"13800138000", u"password"), true));
  EXPECT_FALSE(settings.setProxy(u"h", u"1", u"u", u"password"));
  // The failed stores must not stay in memory either: no sign-in is remembered, and valid is still
  // 0, as it is without a Proxy section.
  EXPECT_FALSE(settings.is_auto_login());
  EXPECT_EQ(settings.getProxy().valid, 0);
  // The same question about a folder that exists, to show that the refusal above comes from the
  // missing folder.
  EXPECT_TRUE(setting(home_.data_folder()).can_remember_secrets());
}

TEST_F(SettingTest, ProxyEdgeCases) {
  setting settings(home_.data_folder());
  // valid tells whether a proxy was ever stored, enable whether it is in use. After the proxy is
  // turned off below they differ: valid is 1 and enable is false.
  EXPECT_EQ(settings.getProxy().valid, 0) << "no Proxy section";
  EXPECT_FALSE(settings.getProxy().enable);

  settings.setProxy(u"a", u"1", u"user", u"pw");
  settings.setProxy();  // off: everything else is kept
  tvr_proxy proxy = setting(home_.data_folder()).getProxy();
  EXPECT_EQ(proxy.host, "a");
  EXPECT_EQ(proxy.port, "1");
  EXPECT_EQ(proxy.user, "user");
  EXPECT_EQ(proxy.password, "pw");
  EXPECT_EQ(proxy.valid, 1);
  EXPECT_FALSE(proxy.enable);

  // On without authentication: the old credentials must not go to any proxy.
  settings.setProxy(u"b", u"2");
  proxy = setting(home_.data_folder()).getProxy();
  EXPECT_EQ(proxy.host, "b");
  EXPECT_EQ(proxy.port, "2");
  EXPECT_EQ(proxy.user, "");
  EXPECT_EQ(proxy.password, "");
  EXPECT_TRUE(proxy.enable);
  // The key name itself has to be gone, so not even an empty password line may remain.
  EXPECT_EQ(file_text().find("password"), std::string::npos) << file_text();
}

// A password under 40 characters is remembered as its SHA-1 in hex, a longer one as it is. So 39
// x's become 40 hex digits, while 40 y's stay as they are. Both sides of the limit are tried with
// plain and with wide characters.
TEST_F(SettingTest, RememberedPasswordFollowsTheDigestRule) {
  const std::u16string short39(39, u'x');
  const std::u16string long40(40, u'y');
  const std::u16string wide_short = u"\u5BC6\u7801pw";  // narrows byte-wise to 4 bytes
  const std::u16string wide_long = std::u16string(40, u'\u5BC6');
  const struct {
    std::u16string password;
    std::u16string stored;
  } cases[] = {
      {short39, TeCore::utf8_to_utf16(TeCore::sha1_hex(std::string(39, 'x').c_str()))},
      {long40, long40},
      {wide_short,
       TeCore::utf8_to_utf16(TeCore::sha1_hex(TeCore::StringUtil::WStringToString(wide_short).c_str()))},
      {wide_long, wide_long},
  };
  for (const auto& c : cases) {
    setting(home_.data_folder()).set_auto_login(user_of(u"\u7528\u6237 1", c.password), true);
    // Starts with other values, so the checks fail if get_auto_login() leaves its arguments alone.
    TeCore::Mdl::User user = user_of(u"caller's", u"values");
    bool enable = false;
    setting(home_.data_folder()).get_auto_login(user, enable);
    EXPECT_EQ(user.account, u"\u7528\u6237 1");
    EXPECT_EQ(user.password, c.stored);
    EXPECT_TRUE(enable);
    EXPECT_EQ(file_text().find(TeCore::utf16_to_utf8(c.stored)), std::string::npos) << "stored protected";
  }
  // A digest handed back unchanged is not digested again.
  const std::u16string digest = cases[0].stored;
  setting(home_.data_folder()).set_auto_login(user_of(u"a", digest), false);
  TeCore::Mdl::User user;
  // Starts as the opposite of the stored flag, so the false below has to come from the file.
  bool enable = true;
  setting(home_.data_folder()).get_auto_login(user, enable);
  EXPECT_EQ(user.password, digest);
  EXPECT_FALSE(enable);
}

TEST_F(SettingTest, AutoLoginWithoutAccountOrPasswordWritesNothing) {
  setting settings(home_.data_folder());
  // One call lacks the password, the other the account; both are dropped before anything is saved,
  // so settings.ini does not even come into being.
  settings.set_auto_login(user_of(u"user", u""), true);
  settings.set_auto_login(user_of(u"", u"password"), true);
  EXPECT_FALSE(std::filesystem::exists(file())) << "no save either";
  EXPECT_FALSE(settings.is_auto_login());

  // With nothing remembered, get_auto_login() leaves its arguments as they are, so callers have to
  // set them beforehand.
  TeCore::Mdl::User user = user_of(u"kept", u"as set");
  bool enable = true;
  settings.get_auto_login(user, enable);
  EXPECT_EQ(user.account, u"kept");
  EXPECT_EQ(user.password, u"as set");
  EXPECT_TRUE(enable);
}

TEST_F(SettingTest, ForgettingTheSignInTakesItOffTheDiskAtOnce) {
  setting settings(home_.data_folder());
  settings.set_auto_login(user_of(u"user", u"password"), true);
  // Read through a second object while the first is still alive, so the write cannot have waited
  // for the destructor.
  EXPECT_TRUE(setting(home_.data_folder()).is_auto_login());
  settings.delete_auto_login();
  EXPECT_EQ(file_text().find("Auto Login"), std::string::npos) << file_text();
  EXPECT_FALSE(setting(home_.data_folder()).is_auto_login());
}

TEST_F(SettingTest, TheEnableFlagChangesAloneAndNeverMakesARememberedSignIn) {
  // Nothing remembered, or only half of it: nothing is made or written.
  for (const std::string& file_before : {std::string(), std::string("[Auto Login]\nuser=someone\n")}) {
    if (!file_before.empty()) write_file(file_before);
    setting settings(home_.data_folder());
    EXPECT_FALSE(settings.set_auto_login_enabled(true));
    EXPECT_FALSE(settings.is_auto_login());
    EXPECT_EQ(std::filesystem::exists(file()), !file_before.empty());
    if (!file_before.empty()) {
      EXPECT_EQ(file_text(), file_before);
    }
  }

  setting(home_.data_folder()).set_auto_login(user_of(u"user", u"password"), false);
  const std::string text = file_text();
  const std::size_t at = text.find("password=");
  ASSERT_NE(at, std::string::npos) << text;
  // Cuts out the text from "password=" up to, but not including, the next line break, to look for
  // the very same bytes after each change.
  const std::string password_line = text.substr(at, text.find('\n', at) - at);
  // Starts with a change from the stored false and then goes back and forth, so both directions
  // are covered.
  for (const bool enable : {true, false, true}) {
    EXPECT_TRUE(setting(home_.data_folder()).set_auto_login_enabled(enable));
    TeCore::Mdl::User user;
    // Set to the opposite, so a read that does not touch the flag is noticed.
    bool read_enable = !enable;
    setting(home_.data_folder()).get_auto_login(user, read_enable);
    EXPECT_EQ(read_enable, enable);
    EXPECT_EQ(user.account, u"user");
    EXPECT_EQ(user.password, u"5bc321d213e91c51bdc9f308e3206873acf1293f");  // SHA-1 of "password", kept
    // The protected password is not written again (a new protection would differ).
    EXPECT_NE(file_text().find(password_line), std::string::npos);
  }
}

TEST_F(SettingTest, PageDelta) {
  EXPECT_EQ(setting(home_.data_folder()).get_delta(), 0u);
  setting(home_.data_folder()).set_delta(25);
  EXPECT_EQ(setting(home_.data_folder()).get_delta(), 25u);
  // A negative number in the file reads as 0. A bare conversion to the unsigned result would turn
  // -3 into a huge delta.
  write_file("[Page Delta]\ndelta=-3\n");
  EXPECT_EQ(setting(home_.data_folder()).get_delta(), 0u);
}

TEST_F(SettingTest, FirstRunStartsEmptyAndKeepsChangesUntilTheFolderExists) {
  // Takes away the folder that TempConfigHome made, as on an account where the program has not run
  // yet.
  std::filesystem::remove_all(home_.data_folder());
  {
    setting settings;
    EXPECT_EQ(settings.getProxy().valid, 0);
    settings.setProxy(u"host", u"80");  // the folder is missing: the save is lost for now
    EXPECT_FALSE(std::filesystem::exists(file()));
    // Created before the closing brace, because the object is destroyed there and writes the
    // change that is still pending. The new object below then finds the host on disk.
    std::filesystem::create_directories(home_.data_folder());
  }
  EXPECT_EQ(setting().getProxy().host, "host");
}

}  // namespace
