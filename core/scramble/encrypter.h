// The build side's scrambler: a whole file XORed with the build key behind a
// 4-byte marker header, and the reverse. Nothing in the running game calls it.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct EncrypterSettings {
  // The build key: 15 printable ASCII characters, one key byte each. Whatever
  // scrambles files with Encrypter and whatever unscrambles them must share it.
  static constexpr std::string_view kDefaultKey = "t7Q#mV2x!Lp9@Kr";

  std::string key{kDefaultKey};
};

class Encrypter {
 public:
  static constexpr std::array<std::uint8_t, 4> EncryptedHeader = {0x4A, 0xDF, 0x92, 0xEC};
  static constexpr std::int32_t EncrytedHeaderLength = 4;
  // Content must stay below 2^31 bytes.
  static constexpr std::uint64_t kMaxContentBytes = 0x7FFFFFFF;
  static constexpr std::string_view kFileSizeError = "File size error";

  // The header followed by the scrambled bytes: 4 + n bytes for n.
  static std::vector<std::uint8_t> Encrypt(std::span<const std::uint8_t> buffer,
                                           const EncrypterSettings& settings = {});
  // Encrypt()s the file at `path` into `targetPath`, replaced all at once;
  // false, with an error line, when either file fails.
  static bool EncryptFile(const std::filesystem::path& path, const std::filesystem::path& targetPath,
                          const EncrypterSettings& settings = {});
  // True when the bytes begin with the header.
  static bool IsEncryptedHeader(std::span<const std::uint8_t> bytes);
  // The content after the header, unscrambled; a buffer of 4 bytes or fewer,
  // or one without the header, comes back unchanged. Content of 2^31 bytes or
  // more gives nothing and logs "File size error".
  static std::optional<std::vector<std::uint8_t>> Decrypt(std::span<const std::uint8_t> buffer,
                                                          const EncrypterSettings& settings = {});
};
