/*
 * Computes MD5 digests with OpenSSL, either in one call for bytes in memory or chunk by chunk for
 * files, and turns a digest into a 32-bit number or hexadecimal text. The text overload forwards
 * to the byte one, while files get their own context that is initialised, updated per chunk and
 * finalised in that order. Context and file handle sit in owning pointers, so every early return
 * releases them.
 */
#include "core/digest/md5_digest.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace Digest {
namespace {

struct ContextDeleter {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_MD_CTX, ContextDeleter>;

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen never reaches
// fclose.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Takes the error number as an argument because later library calls may overwrite errno.
std::string Cause(int error, const std::filesystem::path& path) {
  if (error == ENOENT) return "Could not find file '" + path.string() + "'.";
  return std::string(std::strerror(error)) + " : '" + path.string() + "'";
}

}  // namespace

Md5Bytes Md5Of(std::span<const std::uint8_t> bytes) {
  Md5Bytes digest{};
  unsigned int length = 0;
  // Only an allocation failure inside OpenSSL can make this fail.
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_md5(), nullptr) != 1) std::abort();
  return digest;
}

Md5Bytes Md5Of(std::string_view text) {
  return Md5Of(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::optional<Md5Bytes> Md5OfFile(const std::filesystem::path& path, std::string& error) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    error = Cause(errno, path);
    return std::nullopt;
  }
  Context context(EVP_MD_CTX_new());
  if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) std::abort();

  std::vector<std::uint8_t> buffer(256 * 1024);
  for (;;) {
    const std::size_t count = std::fread(buffer.data(), 1, buffer.size(), file.get());
    if (count > 0) EVP_DigestUpdate(context.get(), buffer.data(), count);
    // A short read means end of file or an error, and only ferror tells them apart. A file of
    // exactly 256 KiB needs a second read, which returns 0 and ends the loop.
    if (count < buffer.size()) {
      if (std::ferror(file.get())) {
        error = Cause(errno, path);  // a directory gives EISDIR here
        return std::nullopt;
      }
      break;
    }
  }
  Md5Bytes digest{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(context.get(), digest.data(), &length);
  return digest;
}

// Bytes are widened before shifting, since a byte of 0x80 or more shifted by 24 would not fit a
// signed int. The digest of empty text starts D4 1D 8C D9 and folds to 0xD98C1DD4.
std::uint32_t Fold(const Md5Bytes& digest) {
  return static_cast<std::uint32_t>(digest[0]) | static_cast<std::uint32_t>(digest[1]) << 8 |
         static_cast<std::uint32_t>(digest[2]) << 16 | static_cast<std::uint32_t>(digest[3]) << 24;
}

std::string ToHex(const Md5Bytes& digest, bool upperCase) {
  const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string text(32, '0');
  for (std::size_t i = 0; i < digest.size(); ++i) {
    // High half first: byte 0xD4 becomes 'd' then '4'.
    text[2 * i] = digits[digest[i] >> 4];
    text[2 * i + 1] = digits[digest[i] & 0x0F];
  }
  return text;
}

}  // namespace Digest
