/*
 * Encrypts text with AES-256-GCM under a key kept in a file, and turns it back. SecretBox::protect
 * loads or creates the key, seals the text and returns a marker followed by Base64;
 * SecretBox::open looks for that marker, undoes both steps and gives out the text only if the GCM
 * tag matches. Both report the state of the key file apart from their result.
 */
#include "tecore/platform/secret_box.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

#include "platform/secret_key_file.h"
#include "tecore/platform/app_data.h"
#include "tecore/util/digest.h"

namespace TeCore::Platform {
namespace {

// GCM's default nonce length, so the cipher context needs no call to set it.
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;

struct CipherContextDeleter {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

// Wipes the key when it goes out of scope.
struct KeyGuard {
  // A reference, so the guard must be declared after the key it wipes and be destroyed first.
  SecretKey& key;
  ~KeyGuard() { OPENSSL_cleanse(key.data(), key.size()); }
};

const unsigned char* bytes_of(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

unsigned char* bytes_of(std::string& text) { return reinterpret_cast<unsigned char*>(text.data()); }

// nonce || ciphertext || tag
std::optional<std::string> seal(const SecretKey& key, std::string_view clear) {
  // 5 bytes of clear text give 12 + 5 + 16 = 33 bytes.
  std::string sealed(kNonceSize + clear.size() + kTagSize, '\0');
  unsigned char* nonce = bytes_of(sealed);
  unsigned char* cipher = nonce + kNonceSize;
  int length = 0;
  CipherContext ctx(EVP_CIPHER_CTX_new());
  // Each call draws a new nonce, since GCM breaks down when one repeats under the same key. The
  // tag exists only after the final step.
  if (!ctx || RAND_bytes(nonce, kNonceSize) != 1 ||
      EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1 ||
      EVP_EncryptUpdate(ctx.get(), cipher, &length, bytes_of(clear), static_cast<int>(clear.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), cipher + length, &length) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, cipher + clear.size()) != 1) {
    return std::nullopt;
  }
  return sealed;
}

std::optional<std::string> open_sealed(const SecretKey& key, std::string& sealed) {
  if (sealed.size() < kNonceSize + kTagSize) return std::nullopt;
  // The check above keeps this from wrapping below zero; 28 bytes leave an empty ciphertext.
  const size_t cipher_size = sealed.size() - kNonceSize - kTagSize;
  unsigned char* nonce = bytes_of(sealed);
  unsigned char* cipher = nonce + kNonceSize;
  std::string clear(cipher_size, '\0');
  int length = 0;
  CipherContext ctx(EVP_CIPHER_CTX_new());
  // The tag has to be set before the final step, which compares it. Until then the decrypted bytes
  // are unauthenticated, so a failure wipes them.
  const bool ok =
      ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
      EVP_DecryptUpdate(ctx.get(), bytes_of(clear), &length, cipher, static_cast<int>(cipher_size)) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, cipher + cipher_size) == 1 &&
      EVP_DecryptFinal_ex(ctx.get(), bytes_of(clear) + length, &length) == 1;
  if (ok) return clear;
  OPENSSL_cleanse(clear.data(), clear.size());
  return std::nullopt;
}

}  // namespace

std::filesystem::path SecretBox::default_key_file() { return app_data_folder() / "secret.key"; }

std::optional<std::string> SecretBox::protect(std::string_view clear, KeyFile* key_file) const {
  // Empty text stays empty and unmarked; neither the key file nor `key_file` is touched.
  if (clear.empty()) return std::string();
  KeyFile found = KeyFile::usable;
  std::optional<SecretKey> key = load_secret_key(key_file_, true, found);
  if (key_file) *key_file = found;
  if (!key) return std::nullopt;
  KeyGuard guard{*key};
  std::optional<std::string> sealed = seal(*key, clear);
  if (!sealed) return std::nullopt;
  return std::string(kProtectedMarker) + base64_encode(*sealed);
}

std::optional<std::string> SecretBox::open(std::string_view stored, KeyFile* key_file) const {
  // Text without the marker comes back as it is, with no key needed.
  if (!is_protected(stored)) return std::string(stored);
  KeyFile found = KeyFile::usable;
  // Never creates a key: a new one could not open what an older one sealed.
  std::optional<SecretKey> key = load_secret_key(key_file_, false, found);
  if (key_file) *key_file = found;
  if (!key) return std::nullopt;
  KeyGuard guard{*key};
  std::string sealed;
  if (!base64_decode(stored.substr(kProtectedMarker.size()), sealed)) return std::nullopt;
  return open_sealed(*key, sealed);
}

}  // namespace TeCore::Platform
