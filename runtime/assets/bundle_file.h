// The bundle container: header, checksum and asset table, as laid out in
// runtime/assets/FORMAT.md. Pure functions over bytes, shared by the runtime
// (which opens bundles) and bundle-pack (which writes them). Any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Runtime::BundleFile {

inline constexpr std::array<std::uint8_t, 8> kMagic = {'V', 'C', 'B', 'U', 'N', 'D', 'L', 'E'};
inline constexpr std::uint32_t kVersion = 1;
// magic, version, checksum, body length.
inline constexpr std::size_t kHeaderSize = 8 + 4 + 4 + 8;
// Longest bundle name, asset name and type tag accepted, in bytes.
inline constexpr std::size_t kMaxNameLength = 1024;
inline constexpr std::size_t kMaxTagLength = 128;

// CRC-32 (the zip/PNG polynomial) of the bytes.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

// One asset as written: a JSON description (may be empty) and raw bytes.
struct Entry {
  std::string name;
  std::string tag;
  std::string meta;
  std::vector<std::uint8_t> data;
};

struct Contents {
  std::string bundleName;
  std::vector<Entry> entries;
};

// The file bytes. Names are written as given; Decode refuses what it would not accept.
std::vector<std::uint8_t> Encode(const Contents& contents);

// One asset as read: views into the decoded bytes.
struct EntryView {
  std::string_view name;
  std::string_view tag;
  std::string_view meta;
  std::span<const std::uint8_t> data;
};

struct View {
  std::string_view bundleName;
  std::vector<EntryView> entries;
};

// Whether Decode sums the body against the header's checksum. Skipped only
// for bytes already checked against a stronger digest of the whole file.
enum class Checksum { Check, AlreadyVerified };

// Checks the header, the checksum and every length of the table (in 64 bits)
// against the bytes; the views point into `bytes`. On failure returns nothing
// and sets `error` to a short reason ("checksum mismatch").
std::optional<View> Decode(std::span<const std::uint8_t> bytes, std::string& error,
                           Checksum checksum = Checksum::Check);

// Rewrites the checksum field to match the body (used by tests and the fuzzer
// to reach the table checks with a damaged body). Does nothing to bytes
// shorter than the header.
void FixChecksum(std::span<std::uint8_t> bytes);

}  // namespace Runtime::BundleFile
