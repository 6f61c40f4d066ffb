/*
 * Adds or removes the marker header and XORs the content behind it with the bytes of settings.key.
 * Encrypt and Decrypt work in memory and return new buffers; EncryptFile puts a whole-file read
 * and an atomic write around Encrypt. XOR is its own inverse, so both directions share XorWithKey
 * and need the same key.
 */
#include "core/scramble/encrypter.h"

#include <algorithm>

#include "core/scramble/xor_scramble.h"
#include "runtime/log.h"
#include "runtime/paths.h"

static_assert(EncrypterSettings::kDefaultKey.size() == 15);

namespace {

// The span borrows settings.key, so it must not outlive the settings.
std::span<const std::uint8_t> KeyBytes(const EncrypterSettings& settings) {
  return {reinterpret_cast<const std::uint8_t*>(settings.key.data()), settings.key.size()};
}

}  // namespace

std::vector<std::uint8_t> Encrypter::Encrypt(std::span<const std::uint8_t> buffer,
                                             const EncrypterSettings& settings) {
  // Sized up front: GCC's overflow check misreads two appends into reserved space.
  std::vector<std::uint8_t> result(EncryptedHeader.size() + buffer.size());
  std::copy(EncryptedHeader.begin(), EncryptedHeader.end(), result.begin());
  std::copy(buffer.begin(), buffer.end(), result.begin() + static_cast<std::ptrdiff_t>(EncryptedHeader.size()));
  // The header stays in the clear so that IsEncryptedHeader can find it: 10 content bytes give 14,
  // scrambled from index 4 on.
  Scramble::XorWithKey(std::span(result).subspan(EncryptedHeader.size()), KeyBytes(settings));
  return result;
}

bool Encrypter::EncryptFile(const std::filesystem::path& path, const std::filesystem::path& targetPath,
                            const EncrypterSettings& settings) {
  const auto bytes = Runtime::ReadAllBytes(path);
  if (!bytes) {
    Runtime::Debug::LogFormat(Runtime::LogType::Error, "Encrypter: cannot read {0}", path.string());
    return false;
  }
  return Runtime::AtomicWriteFile(targetPath, Encrypt(*bytes, settings));
}

bool Encrypter::IsEncryptedHeader(std::span<const std::uint8_t> bytes) {
  // The size test comes first because std::equal would read past the end of a shorter buffer.
  return bytes.size() >= EncryptedHeader.size() &&
         std::equal(EncryptedHeader.begin(), EncryptedHeader.end(), bytes.begin());
}

std::optional<std::vector<std::uint8_t>> Encrypter::Decrypt(std::span<const std::uint8_t> buffer,
                                                            const EncrypterSettings& settings) {
  // The comparison is strict: a buffer of just the 4 header bytes counts as plain content, while 5
  // bytes with the header give 1 unscrambled byte.
  const bool scrambled = buffer.size() > EncryptedHeader.size() && IsEncryptedHeader(buffer);
  const auto content = scrambled ? buffer.subspan(EncryptedHeader.size()) : buffer;
  if (content.size() > kMaxContentBytes) {
    Runtime::Debug::LogError(kFileSizeError);
    return std::nullopt;
  }
  std::vector<std::uint8_t> result(content.begin(), content.end());
  if (scrambled) Scramble::XorWithKey(result, KeyBytes(settings));
  return result;
}
