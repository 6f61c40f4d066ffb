/*
 * Turns bundle contents into file bytes and back. The file is a 24-byte header followed by a body
 * that holds the bundle name, an entry count and the entries, each string and blob led by its
 * length. Encode builds the body first, because the header carries its length and checksum. Decode
 * goes through the header, then walks the table with Reader and stops at the first failure. What
 * it returns are views into the caller's bytes, which must outlive them.
 */
#include "runtime/assets/bundle_file.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <system_error>
#include <thread>
#include <unordered_set>

namespace Runtime::BundleFile {
namespace {

// Low byte first on any host: 0x01020304 is written as 04 03 02 01.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutU64(std::vector<std::uint8_t>& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutString32(std::vector<std::uint8_t>& out, std::string_view s) {
  PutU32(out, static_cast<std::uint32_t>(s.size()));
  out.insert(out.end(), s.begin(), s.end());
}
void PutBytes64(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
  PutU64(out, bytes.size());
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// Assembled from single bytes, so p needs no alignment, but the caller must make sure that 4 bytes
// are there. Each byte is widened before the shift; as a plain int, a byte of 0x80 or more would
// reach the sign bit at shift 24.
std::uint32_t ReadU32(const std::uint8_t* p) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= std::uint32_t{p[i]} << (8 * i);
  return v;
}
std::uint64_t ReadU64(const std::uint8_t* p) {
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= std::uint64_t{p[i]} << (8 * i);
  return v;
}

// Reads the body front to back; every length is compared with what is left
// before anything is taken.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  // Can't wrap below zero: pos_ only moves after a check against this value.
  std::uint64_t left() const { return bytes_.size() - pos_; }
  bool U32(std::uint32_t& v) {
    if (left() < 4) return false;
    v = ReadU32(bytes_.data() + pos_);
    pos_ += 4;
    return true;
  }
  bool U64(std::uint64_t& v) {
    if (left() < 8) return false;
    v = ReadU64(bytes_.data() + pos_);
    pos_ += 8;
    return true;
  }
  bool Take(std::uint64_t n, std::span<const std::uint8_t>& out) {
    // Compares n with what is left instead of computing pos_ + n, which a huge n could wrap round
    // to a small number. Once this passes, n also fits in size_t.
    if (n > left()) return false;
    out = bytes_.subspan(pos_, static_cast<std::size_t>(n));
    pos_ += static_cast<std::size_t>(n);
    return true;
  }
  bool String32(std::string_view& out) {
    std::uint32_t n = 0;
    std::span<const std::uint8_t> s;
    // If the length reads but its bytes are missing, pos_ stays past the length. Decode gives up
    // on any failure, so it never reads on from there.
    if (!U32(n) || !Take(n, s)) return false;
    out = std::string_view(reinterpret_cast<const char*>(s.data()), s.size());
    return true;
  }
  bool String64(std::string_view& out) {
    std::uint64_t n = 0;
    std::span<const std::uint8_t> s;
    if (!U64(n) || !Take(n, s)) return false;
    out = std::string_view(reinterpret_cast<const char*>(s.data()), s.size());
    return true;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

bool HasControlBytes(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    // Where char is signed, a UTF-8 byte of 0x80 or more would be negative and pass for a control
    // byte.
    auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
  });
}

// Asset names are what the tool writes: lower case, no control bytes, no
// backslash, no empty or dot-dot component.
const char* CheckAssetName(std::string_view name) {
  if (name.empty()) return "empty asset name";
  if (name.size() > kMaxNameLength) return "asset name too long";
  if (HasControlBytes(name) || name.find('\\') != std::string_view::npos) return "bad asset name";
  if (std::any_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
    return "asset name not in lower case";
  std::size_t start = 0;
  // Uses <= so that a trailing slash is caught: for "a/" the second round starts at 2, the size,
  // and finds an empty part. For "a/b" start ends at 4, past the size of 3, and the loop stops.
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return "bad asset name";
    start = end + 1;
  }
  return nullptr;
}

}  // namespace

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  // zlib's is the same CRC (reflected 0xEDB88320, inverted in and out), many
  // bytes a step; crc32_z takes the whole length, past 4 GiB too.
  auto crc = [](std::span<const std::uint8_t> part) {
    return crc32_z(crc32_z(0L, Z_NULL, 0), part.data(), part.size());
  };
  // A large bundle is summed in parts on several threads and the parts
  // combined (opening a 20 MiB bundle took some 9 ms on one); below 4 MiB a
  // part a thread costs more than it saves.
  constexpr std::size_t kMinPart = 4 * 1024 * 1024;
  constexpr std::size_t kMaxParts = 4;
  // 10 MiB gives two parts and 20 MiB gives four, the cap, if the machine reports that many
  // threads. hardware_concurrency() may return 0 when it can't tell, which leads to the single
  // pass below.
  const std::size_t parts =
      std::min({bytes.size() / kMinPart, kMaxParts, std::size_t{std::thread::hardware_concurrency()}});
  if (parts < 2) return static_cast<std::uint32_t>(crc(bytes));
  const std::size_t partSize = bytes.size() / parts;
  std::array<uLong, kMaxParts> sums{};
  std::array<std::thread, kMaxParts> threads;
  for (std::size_t i = 1; i < parts; ++i) {
    // The last part also takes the remainder of the division.
    const auto part = i + 1 < parts ? bytes.subspan(i * partSize, partSize) : bytes.subspan(i * partSize);
    try {
      // i and part change each round and are captured by value. sums and crc are captured by
      // reference, which holds because every thread is joined before the function returns; each
      // thread writes its own slot, so no lock is needed.
      threads[i] = std::thread([&sums, i, part, &crc] { sums[i] = crc(part); });
    } catch (const std::system_error&) {
      sums[i] = crc(part);  // no thread to be had
    }
  }
  // The calling thread sums the first part itself, so at most parts - 1 threads are started.
  sums[0] = crc(bytes.subspan(0, partSize));
  uLong total = sums[0];
  for (std::size_t i = 1; i < parts; ++i) {
    // Not joinable when the part was summed inline after a failed thread start. The join must come
    // before sums[i] is read.
    if (threads[i].joinable()) threads[i].join();
    const std::size_t length = i + 1 < parts ? partSize : bytes.size() - i * partSize;
    // Parts are joined front to back, and crc32_combine needs the length of the second piece,
    // which for the last part includes the remainder.
    total = crc32_combine(total, sums[i], static_cast<z_off_t>(length));
  }
  return static_cast<std::uint32_t>(total);
}

std::vector<std::uint8_t> Encode(const Contents& contents) {
  std::vector<std::uint8_t> body;
  PutString32(body, contents.bundleName);
  PutU32(body, static_cast<std::uint32_t>(contents.entries.size()));
  for (const Entry& e : contents.entries) {
    PutString32(body, e.name);
    PutString32(body, e.tag);
    PutBytes64(body, std::span(reinterpret_cast<const std::uint8_t*>(e.meta.data()), e.meta.size()));
    PutBytes64(body, e.data);
  }
  std::vector<std::uint8_t> out(kMagic.begin(), kMagic.end());
  out.reserve(kHeaderSize + body.size());
  PutU32(out, kVersion);
  // Covers the body alone; Decode compares magic, version and length directly.
  PutU32(out, Crc32(body));
  PutU64(out, body.size());
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::optional<View> Decode(std::span<const std::uint8_t> bytes, std::string& error, Checksum check) {
  if (bytes.size() < kHeaderSize) {
    // With 8 or more bytes the magic can be judged even in a short file, so a wrong one is
    // reported as such. With fewer, all that can be said is that the header is cut off.
    error = bytes.size() >= kMagic.size() && std::memcmp(bytes.data(), kMagic.data(), kMagic.size()) != 0
                ? "bad magic"
                : "truncated header";
    return std::nullopt;
  }
  if (std::memcmp(bytes.data(), kMagic.data(), kMagic.size()) != 0) {
    error = "bad magic";
    return std::nullopt;
  }
  std::uint32_t version = ReadU32(bytes.data() + 8);
  if (version != kVersion) {
    error = "unsupported version " + std::to_string(version);
    return std::nullopt;
  }
  std::uint32_t checksum = ReadU32(bytes.data() + 12);
  std::uint64_t bodyLength = ReadU64(bytes.data() + 16);
  std::uint64_t actual = bytes.size() - kHeaderSize;
  // The length must match exactly, and is tested before the checksum so that a cut-off file is
  // reported as truncated and not as a mismatch.
  if (bodyLength != actual) {
    error = bodyLength > actual ? "truncated body" : "trailing bytes after body";
    return std::nullopt;
  }
  std::span<const std::uint8_t> body = bytes.subspan(kHeaderSize);
  if (check == Checksum::Check && Crc32(body) != checksum) {
    error = "checksum mismatch";
    return std::nullopt;
  }

  Reader in(body);
  View view;
  std::uint32_t count = 0;
  if (!in.String32(view.bundleName) || !in.U32(count)) {
    error = "truncated table";
    return std::nullopt;
  }
  if (view.bundleName.empty() || view.bundleName.size() > kMaxNameLength ||
      HasControlBytes(view.bundleName)) {
    error = "bad bundle name";
    return std::nullopt;
  }
  // Every entry takes at least 24 bytes; a count beyond that is a lie.
  if (count > in.left() / 24) {
    error = "asset count larger than the table";
    return std::nullopt;
  }
  // The check above bounds this by the bytes present (lengths alone take 4 + 4 + 8 + 8 = 24 per
  // entry), so a small file with a huge count can't force a huge allocation.
  view.entries.reserve(count);
  // Holds views into the input, not copies of the names.
  std::unordered_set<std::string_view> names;
  for (std::uint32_t i = 0; i < count; ++i) {
    EntryView e;
    std::string_view data;
    if (!in.String32(e.name) || !in.String32(e.tag) || !in.String64(e.meta) || !in.String64(data)) {
      error = "truncated table";
      return std::nullopt;
    }
    e.data = std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
    if (const char* bad = CheckAssetName(e.name)) {
      error = bad;
      return std::nullopt;
    }
    if (e.tag.empty() || e.tag.size() > kMaxTagLength || HasControlBytes(e.tag)) {
      error = "bad type tag";
      return std::nullopt;
    }
    if (!names.insert(e.name).second) {
      error = "duplicate asset name";
      return std::nullopt;
    }
    view.entries.push_back(e);
  }
  // Every body byte must belong to the table; leftovers mean that the count and the data disagree.
  if (in.left() != 0) {
    error = "bytes after the table";
    return std::nullopt;
  }
  return view;
}

void FixChecksum(std::span<std::uint8_t> bytes) {
  if (bytes.size() < kHeaderSize) return;
  std::uint32_t crc = Crc32(bytes.subspan(kHeaderSize));
  // Offset 12 is where Decode reads the checksum: after 8 bytes of magic and 4 of version.
  for (int i = 0; i < 4; ++i) bytes[12 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
}

}  // namespace Runtime::BundleFile
