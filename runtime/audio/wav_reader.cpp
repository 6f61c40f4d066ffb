/*
 * Decodes a whole WAV file held in memory into interleaved floats. ReadWav checks the outer
 * header, then walks the chunks in order: a format chunk fills in local variables, and the first
 * data chunk is validated against them, decoded through Sample and returned at once, so whatever
 * follows it is not looked at. Refusals go through Fail, which leaves ok false.
 */
#include "runtime/audio/wav_reader.h"

#include <cstring>

namespace Runtime {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Bytes are combined one by one, so p needs no alignment and the host's byte order does not
// matter. Each byte is widened before its shift because a top byte of 0x80 or more would not fit a
// signed int.
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

WavResult Fail(std::string why) {
  WavResult r;
  r.error = std::move(why);
  return r;
}

float Sample(const std::uint8_t* p, int bits, bool isFloat) {
  if (isFloat) {
    float f;
    std::memcpy(&f, p, 4);
    return f;
  }
  switch (bits) {
    case 8: return (static_cast<int>(p[0]) - 128) / 128.0f;
    case 16: return static_cast<std::int16_t>(U16(p)) / 32768.0f;
    case 24: {
      // The three bytes go to the top of a 32-bit word and the signed shift brings them down with
      // their sign: FF FF FF becomes 0xFFFFFF00, then -1.
      std::int32_t v = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 8 |
                                                 static_cast<std::uint32_t>(p[1]) << 16 |
                                                 static_cast<std::uint32_t>(p[2]) << 24) >> 8;
      return static_cast<float>(v / 8388608.0);
    }
    default: return static_cast<float>(static_cast<std::int32_t>(U32(p)) / 2147483648.0);
  }
}

}  // namespace

WavResult ReadWav(std::span<const std::uint8_t> bytes, std::size_t limit) {
  if (bytes.size() > limit) return Fail("body of " + std::to_string(bytes.size()) + " bytes is over the bound");
  if (bytes.size() < 12) return Fail("truncated header");
  const std::uint8_t* b = bytes.data();
  if (std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) return Fail("not a RIFF/WAVE file");
  const std::uint64_t size = bytes.size();
  // Widened before the addition, since a size near 0xFFFFFFFF plus 8 would wrap in 32 bits and
  // pass.
  if (std::uint64_t{U32(b + 4)} + 8 > size) return Fail("RIFF size past the end");

  bool haveFormat = false;
  std::uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0;
  std::uint32_t rate = 0;
  std::uint64_t at = 12;
  while (at + 8 <= size) {
    const std::uint8_t* c = b + at;
    const std::uint64_t len = U32(c + 4);
    const std::uint64_t body = at + 8;
    if (body + len > size) return Fail("chunk '" + std::string(reinterpret_cast<const char*>(c), 4) + "' size past the end");
    if (std::memcmp(c, "fmt ", 4) == 0) {
      if (len < 16) return Fail("truncated header");
      const std::uint8_t* f = b + body;
      format = U16(f);
      channels = U16(f + 2);
      rate = U32(f + 4);
      blockAlign = U16(f + 12);
      bits = U16(f + 14);
      if (format == kFormatExtensible) {
        if (len < 40) return Fail("truncated header");
        format = U16(f + 24);  // first two bytes of the sub-format GUID
      }
      haveFormat = true;
    } else if (std::memcmp(c, "data", 4) == 0) {
      if (!haveFormat) return Fail("data chunk before the format chunk");
      const bool isFloat = format == kFormatFloat;
      if (format != kFormatPcm && !isFloat) return Fail("unknown format " + std::to_string(format));
      if (isFloat ? bits != 32 : (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return Fail("unsupported sample size " + std::to_string(bits));
      if (channels < 1 || channels > 8) return Fail(std::to_string(channels) + " channels");
      if (blockAlign == 0) return Fail("block align of zero");
      // The sample offsets below rest on this match: 16-bit stereo must have 2 * 2 = 4, so frames
      // * channels steps of 2 bytes stay within len.
      if (blockAlign != channels * (bits / 8)) return Fail("block align does not match the format");
      if (rate == 0) return Fail("sample rate of zero");
      WavResult r;
      r.ok = true;
      r.data.channels = channels;
      r.data.frequency = static_cast<int>(rate > 0x7FFFFFFFu ? 0x7FFFFFFFu : rate);
      // A partial frame at the end is dropped: 10 bytes at 4 per frame give 2 frames. An empty
      // chunk succeeds with no samples.
      const std::uint64_t frames = len / blockAlign;
      r.data.samples.resize(frames * channels);
      const std::uint8_t* s = b + body;
      const int step = bits / 8;
      for (std::size_t i = 0; i < r.data.samples.size(); ++i) r.data.samples[i] = Sample(s + i * step, bits, isFloat);
      return r;
    }
    at = body + len + (len & 1);  // odd chunks carry a pad byte
  }
  // A missing pad byte after the last chunk puts at one past size and is not an error; 1 to 7
  // leftover bytes are.
  if (at < size && at + 8 > size) return Fail("truncated chunk header");
  return Fail(haveFormat ? "no data chunk" : "no format chunk");
}

}  // namespace Runtime
