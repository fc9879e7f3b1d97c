/*
 * Computes SHA-1 and MD5 digests as lowercase hex and converts Base64, using OpenSSL. The hash
 * functions report failure as an empty string, while base64_decode returns a bool because empty
 * output is a valid result there.
 */
#include "tecore/util/digest.h"

#include <openssl/evp.h>

#include <cstring>
#include <fstream>
#include <memory>

namespace TeCore {
namespace {

// Frees the context on the early returns of md5_file_hex too.
struct DigestContextDeleter {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextDeleter>;

std::string to_hex(const unsigned char* bytes, unsigned length) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(length * 2);
  for (unsigned i = 0; i < length; ++i) {
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 0x0F]);
  }
  return out;
}

}  // namespace

std::string sha1_hex(const char* text) {
  if (text == nullptr) return {};
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  // An empty text is still hashed and gives 40 digits; a null one gives an empty string.
  if (EVP_Digest(text, std::strlen(text), digest, &length, EVP_sha1(), nullptr) != 1) return {};
  return to_hex(digest, length);
}

std::string md5_file_hex(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  DigestContext ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1) return {};
  char buffer[16384];
  // The last read usually falls short and sets the fail state, so gcount decides whether bytes
  // remain: 20000 bytes arrive as 16384, then 3616.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    if (EVP_DigestUpdate(ctx.get(), buffer, static_cast<size_t>(in.gcount())) != 1) return {};
  }
  if (in.bad()) return {};
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  if (EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) return {};
  return to_hex(digest, length);
}

std::string base64_encode(const void* bytes, size_t length) {
  if (length == 0) return {};
  // EVP_EncodeBlock also writes a terminating zero, hence the extra byte: 5 input bytes need 8
  // characters plus 1. The resize below drops it.
  std::string out(4 * ((length + 2) / 3) + 1, '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                      static_cast<const unsigned char*>(bytes), static_cast<int>(length));
  out.resize(written < 0 ? 0 : static_cast<size_t>(written));
  return out;
}

bool base64_decode(std::string_view text, std::string& bytes) {
  // Cleared before text is read, so text must not view into bytes. A failed decode leaves bytes
  // empty.
  bytes.clear();
  if (text.empty()) return true;
  if (text.size() % 4 != 0) return false;
  std::string out(text.size() / 4 * 3, '\0');
  const int written =
      EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (written < 0) return false;
  // EVP_DecodeBlock keeps the zero bytes that stand for the padding.
  size_t padding = 0;
  if (text.back() == '=') ++padding;
  if (text.size() > 1 && text[text.size() - 2] == '=') ++padding;
  // "TQ==" decodes to 3 bytes with 2 of padding, which leaves 1.
  out.resize(static_cast<size_t>(written) - padding);
  bytes = std::move(out);
  return true;
}

}  // namespace TeCore
