/*
 * Checks the encryption of stored secrets: protect seals a text under a key kept in a file, and
 * unprotect gives the text back. The key is created by the first protect that needs it and reused
 * afterwards, while reading neither creates nor replaces it. Values without the marker pass
 * through unprotect unchanged, and marked ones that cannot be opened read as empty. Each test has
 * its own temporary home and therefore its own key.
 */
#include "tecore/platform/secret_box.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>
#include <vector>

#include "tecore/util/digest.h"
#include "temp_config_home.h"

namespace {

using TeCore::Platform::SecretBox;

class SecretBoxTest : public ::testing::Test {
 protected:
  // Must stay declared before box_: members are built in this order, and the default key path has
  // to be looked up after the environment points at the temporary home.
  TeCoreTest::TempConfigHome home_;
  SecretBox box_{SecretBox::default_key_file()};
};

TEST_F(SecretBoxTest, ProtectedValueHidesTheTextAndRoundTrips) {
  const std::string clear = "pa ss:w\xE5\xAF\x86\xE7\xA0\x81";
  const std::optional<std::string> first = box_.protect(clear);
  const std::optional<std::string> second = box_.protect(clear);
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(SecretBox::is_protected(*first));
  EXPECT_EQ(first->find("pa ss"), std::string::npos);
  EXPECT_NE(*first, *second) << "each value has its own nonce";
  EXPECT_EQ(box_.unprotect(*first), clear);
  EXPECT_EQ(box_.unprotect(*second), clear);
  // An empty text is not sealed at all, so it stays empty and carries no marker.
  EXPECT_EQ(box_.protect(""), std::string());
}

TEST_F(SecretBoxTest, KeyFileIsPrivateAndMadeOnce) {
  EXPECT_EQ(box_.key_file(), home_.data_folder() / "secret.key");
  const std::optional<std::string> first = box_.protect("x");
  ASSERT_TRUE(first);
  struct stat info {};
  ASSERT_EQ(::stat(box_.key_file().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_size, 32);
  const std::optional<std::string> sealed = box_.protect("y");
  ASSERT_EQ(::stat(box_.key_file().c_str(), &info), 0);
  EXPECT_EQ(box_.unprotect(*sealed), "y");
  // The second use found the first key: a key made anew would lose the first value.
  EXPECT_EQ(box_.unprotect(*first), "x");
  // Only the key file is left behind, no temporary.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home_.data_folder()), {}), 1);
}

TEST_F(SecretBoxTest, ValuesWithoutTheMarkerAreClearText) {
  // The marker counts only when complete and at the very start; a missing brace or a leading space
  // makes the value clear text.
  for (const std::string clear : {"", "secret", "tvp1}abc", " {tvp1}x", "\xE5\xAF\x86"}) {
    EXPECT_EQ(box_.unprotect(clear), clear);
  }
  EXPECT_FALSE(std::filesystem::exists(box_.key_file())) << "reading never creates a key";
}

TEST_F(SecretBoxTest, MarkedValuesThatDoNotDecryptReadAsEmpty) {
  const std::string sealed = *box_.protect("secret");
  const std::string marker(SecretBox::kProtectedMarker);
  // Flip one bit of the tag itself: editing the base64 text could touch only
  // padding bits that decoding ignores.
  std::string payload;
  ASSERT_TRUE(TeCore::base64_decode(sealed.substr(marker.size()), payload));
  // The tag lies at the end of the payload, so changing the last byte leaves the nonce and the
  // encrypted text as they were.
  payload.back() = static_cast<char>(payload.back() ^ 0x01);
  const std::string tampered = marker + TeCore::base64_encode(payload);
  const std::vector<std::string> cases = {
      marker,                                       // nothing after the marker
      marker + "!!not base64!!",                    // outside the alphabet
      marker + TeCore::base64_encode("too short"),  // shorter than nonce and tag
      tampered,                                     // the tag does not match
  };
  for (const std::string& value : cases) EXPECT_EQ(box_.unprotect(value), "") << value;

  // Another user's key (here: a new key) cannot open the value either.
  std::filesystem::remove(box_.key_file());
  // Creates the new key. Without this call the check below would only show what happens when there
  // is no key.
  ASSERT_TRUE(box_.protect("other"));
  EXPECT_EQ(box_.unprotect(sealed), "");
}

// A key file of any size other than 32 bytes is damaged. Only protect replaces it, since it needs
// a working key; open and unprotect leave it alone.
TEST_F(SecretBoxTest, DamagedKeyFileIsReplacedByANewKey) {
  for (const std::string& damaged : {std::string("short"), std::string(33, 'k'), std::string()}) {
    std::ofstream(box_.key_file(), std::ios::binary | std::ios::trunc) << damaged;
    const std::string old_value =
        std::string(SecretBox::kProtectedMarker) + "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
    EXPECT_FALSE(box_.open(old_value)) << "reading never replaces the key and reads nothing";
    // The unchanged size shows that the failed read did not write a key.
    EXPECT_EQ(std::filesystem::file_size(box_.key_file()), damaged.size());

    const std::optional<std::string> sealed = box_.protect("secret");
    ASSERT_TRUE(sealed) << "a damaged key of " << damaged.size() << " bytes is replaced";
    EXPECT_EQ(std::filesystem::file_size(box_.key_file()), 32u);
    struct stat info {};
    ASSERT_EQ(::stat(box_.key_file().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(box_.unprotect(*sealed), "secret");
  }
}

// protect does not create the missing folder; it returns no value rather than sealing under a key
// it could not store.
TEST_F(SecretBoxTest, NoKeyWithoutTheFolder) {
  const SecretBox box(home_.data_folder() / "missing" / "secret.key");
  EXPECT_FALSE(box.protect("secret"));
}

// Eight boxes race to create the key file. A thread that went on with a key of its own, after
// another's had been stored, would seal a value that box_ cannot open.
TEST_F(SecretBoxTest, ConcurrentFirstUseAgreesOnOneKey) {
  std::vector<std::string> sealed(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < sealed.size(); ++i) {
    // i is captured by value because the loop goes on changing it. The vector already has its full
    // size, so each thread writes its own element and nothing is reallocated.
    threads.emplace_back([&, i] {
      const SecretBox box(SecretBox::default_key_file());
      // "failed" has no marker, so unprotect returns it as it is and the comparison below reports
      // the thread.
      sealed[i] = box.protect("secret").value_or("failed");
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::string& value : sealed) EXPECT_EQ(box_.unprotect(value), "secret");
}

}  // namespace
