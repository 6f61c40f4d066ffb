// MD5 (RFC 1321) through OpenSSL: digests of bytes and streamed files, the
// folded 32-bit form and hexadecimal text. Stateless; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Digest {

using Md5Bytes = std::array<std::uint8_t, 16>;

Md5Bytes Md5Of(std::span<const std::uint8_t> bytes);
Md5Bytes Md5Of(std::string_view text);
// Reads the file in chunks. On failure returns nothing and sets `error` to the
// cause ("Could not find file '<path>'." for a missing file).
std::optional<Md5Bytes> Md5OfFile(const std::filesystem::path& path, std::string& error);

// The first four digest bytes read as a little-endian number.
std::uint32_t Fold(const Md5Bytes& digest);
// 32 hexadecimal digits without separators.
std::string ToHex(const Md5Bytes& digest, bool upperCase);

}  // namespace Digest
