// The system's MD5 services: MD5 and SrpEngine::MD5 give folded 32-bit
// digests (and SrpEngine's copy file forms in hex and 16 decimal digits),
// MD52 gives the lower-case hex digest of a text. Texts are hashed as their
// UTF-8 bytes. File failures are returned as values with the message the
// scripts see: the operation's prefix followed by the cause.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

template <class T>
struct DigestResult {
  std::optional<T> value;
  // "<operation> fail:<cause>" when there is no value.
  std::string error;

  bool Ok() const { return value.has_value(); }
};

class MD5 {
 public:
  static std::uint32_t GetMD5FromString(std::string_view text);
  // Fails with "GetMD5FromFile fail:" and the cause.
  static DigestResult<std::uint32_t> GetMD5FromFile(const std::filesystem::path& path);
};

class MD52 {
 public:
  // 32 lower-case hexadecimal digits.
  static std::string GetMD5(std::string_view text);
};

namespace SrpEngine {

class MD5 {
 public:
  static std::uint32_t GetMD5FromString(std::string_view text);
  static std::uint32_t GetMD5FromByte(std::span<const std::uint8_t> bytes);
  // Fails with "GetMD5FromFile fail:" and the cause.
  static DigestResult<std::uint32_t> GetMD5FromFile(const std::filesystem::path& path);
  // 32 upper-case hexadecimal digits; fails with "GetMD5XFromFile fail:" and the cause.
  static DigestResult<std::string> GetMD5XFromFile(const std::filesystem::path& path);
  // The folded file digest in decimal, zero-padded to 16 digits; fails as GetMD5FromFile.
  static DigestResult<std::string> GetMd5In16Bit(const std::filesystem::path& path);
};

}  // namespace SrpEngine
