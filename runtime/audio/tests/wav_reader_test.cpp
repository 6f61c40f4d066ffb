// The WAV reader over built files: each sample format and channel count
// gives the clip's facts, and each malformed file is refused with its reason.
#include "runtime/audio/wav_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/assets/media_assets.h"

namespace {

using Runtime::ReadWav;
using Bytes = std::vector<std::uint8_t>;

// Values are written low byte first, as RIFF wants them: Put32 of 8000 (0x1F40) gives 40 1F 00 00.
void Put16(Bytes& b, unsigned v) { b.push_back(v & 0xFF); b.push_back((v >> 8) & 0xFF); }
void Put32(Bytes& b, std::uint32_t v) { Put16(b, v & 0xFFFF); Put16(b, v >> 16); }
void Tag(Bytes& b, const char* t) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(t[i]));
}

// Describes one WAV file to build. The defaults give a valid mono 16-bit file of 244 bytes, 44 of
// header and 200 of samples, so a test names only what it changes.
struct Spec {
  unsigned format = 1;  // 1 PCM, 3 float, anything else unknown
  unsigned channels = 1;
  unsigned bits = 16;
  bool extensible = false;
  std::uint32_t frames = 100;
  std::uint32_t rate = 8000;
  int blockAlign = -1;  // -1: the right one
  // Added to the size the data chunk declares, not to the bytes written.
  std::int64_t dataSizeDelta = 0;
  bool oddChunk = false;  // an odd-sized chunk with its pad byte before the data
};

Bytes Build(const Spec& s) {
  Bytes b;
  Tag(b, "RIFF");
  // A placeholder; the real size is patched in once the whole file is built.
  Put32(b, 0);
  Tag(b, "WAVE");
  if (s.oddChunk) {
    Tag(b, "LIST");
    // The declared size is 3 but four bytes follow: the pad byte is not counted, and a reader that
    // fails to skip it would look for the next chunk one byte early.
    Put32(b, 3);
    for (std::uint8_t c : {'a', 'b', 'c', '\0'}) b.push_back(c);
  }
  const unsigned align = s.blockAlign >= 0 ? static_cast<unsigned>(s.blockAlign) : s.channels * s.bits / 8;
  Tag(b, "fmt ");
  Put32(b, s.extensible ? 40 : 16);
  Put16(b, s.extensible ? 0xFFFE : s.format);
  Put16(b, s.channels);
  Put32(b, s.rate);
  Put32(b, s.rate * align);
  Put16(b, align);
  Put16(b, s.bits);
  if (s.extensible) {
    // The extension is 22 bytes long: 2 for the valid bits, 4 for the channel mask and 16 for the
    // subformat, whose first two bytes carry the real format. With its own 2-byte size it brings
    // the chunk from 16 to 40.
    Put16(b, 22);
    Put16(b, s.bits);
    Put32(b, 0);
    Put16(b, s.format);
    for (int i = 0; i < 14; ++i) b.push_back(0);
  }
  const std::uint32_t bytes = s.frames * s.channels * (s.bits / 8);
  Tag(b, "data");
  Put32(b, static_cast<std::uint32_t>(bytes + s.dataSizeDelta));
  for (std::uint32_t i = 0; i < bytes; ++i) b.push_back(static_cast<std::uint8_t>(i * 7));
  // The RIFF size leaves out its own tag and size field, so the default 244-byte file declares
  // 236.
  const std::uint32_t riff = static_cast<std::uint32_t>(b.size() - 8);
  b[4] = riff & 0xFF; b[5] = (riff >> 8) & 0xFF; b[6] = (riff >> 16) & 0xFF; b[7] = riff >> 24;
  return b;
}

TEST(WavReaderTest, FormatsAndRefusals) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::size_t limit;
    const char* error;  // nullptr: accepted
    int channels;
    int rate;
    float length;
  };
  const std::size_t big = Runtime::kWavBodyLimit;
  std::vector<Case> cases;
  for (unsigned ch : {1u, 2u, 8u}) {
    for (auto [fmt, bits, ext] : {std::tuple{1u, 8u, false}, {1u, 16u, false}, {1u, 24u, false}, {1u, 32u, false},
                                 {3u, 32u, false}, {1u, 16u, true}, {3u, 32u, true}, {1u, 24u, true}}) {
      // 4000 frames at 8000 Hz give 0.5 s whatever the format. The two-channel files also carry
      // the odd-sized chunk.
      cases.push_back({"format", Build({.format = fmt, .channels = ch, .bits = bits, .extensible = ext, .frames = 4000,
                                        .rate = 8000, .oddChunk = ch == 2}),
                       big, nullptr, static_cast<int>(ch), 8000, 0.5f});
    }
  }
  Bytes truncatedFmt = Build({});
  // Cut inside the fmt chunk, whose content starts at byte 20 and so keeps 10 of its 16 bytes. The
  // RIFF size is set to 30 - 8 = 22 to match, so that the chunk's size is what gets refused.
  truncatedFmt.resize(30);
  truncatedFmt[4] = 22;
  truncatedFmt[5] = truncatedFmt[6] = truncatedFmt[7] = 0;
  Bytes chunkPast = Build({});
  // The fmt tag sits at byte 12 and its size at byte 16; these two bytes make it 65535.
  chunkPast[16] = 0xFF;  // the fmt chunk's size
  chunkPast[17] = 0xFF;
  cases.push_back({"chunk past the end", chunkPast, big, "chunk 'fmt ' size past the end", 0, 0, 0});
  // Declares 202 bytes where 200 follow.
  cases.push_back({"data longer than the body", Build({.dataSizeDelta = 2}), big, "chunk 'data' size past the end", 0, 0, 0});
  cases.push_back({"block align zero", Build({.blockAlign = 0}), big, "block align of zero", 0, 0, 0});
  cases.push_back({"nine channels", Build({.channels = 9}), big, "9 channels", 0, 0, 0});
  cases.push_back({"unknown format", Build({.format = 2}), big, "unknown format 2", 0, 0, 0});
  cases.push_back({"truncated header", Bytes{'R', 'I', 'F', 'F', 0, 0}, big, "truncated header", 0, 0, 0});
  cases.push_back({"truncated fmt chunk", truncatedFmt, big, "chunk 'fmt ' size past the end", 0, 0, 0});
  cases.push_back({"over the bound", Build({}), 100, "body of 244 bytes is over the bound", 0, 0, 0});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Runtime::WavResult r = ReadWav(c.bytes, c.limit);
    if (c.error) {
      EXPECT_FALSE(r.ok);
      EXPECT_EQ(r.error, c.error);
      continue;
    }
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.data.channels, c.channels);
    EXPECT_EQ(r.data.frequency, c.rate);
    EXPECT_FLOAT_EQ(r.data.length(), c.length);
  }
}

TEST(WavReaderTest, ScalesIntegerSamplesAndFillsAClip) {
  Spec s{.bits = 16, .frames = 2};
  Bytes b = Build(s);
  // Samples 0x8000 (-1) and 0x4000 (0.5).
  b[b.size() - 4] = 0x00; b[b.size() - 3] = 0x80;
  // The last four bytes are the two samples, low byte first. Divided by 32768, 0x4000 is 16384 /
  // 32768 = 0.5, and 0x8000 read as signed is -1.
  b[b.size() - 2] = 0x00; b[b.size() - 1] = 0x40;
  Runtime::WavResult r = ReadWav(b);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.data.samples.size(), 2u);
  EXPECT_FLOAT_EQ(r.data.samples[0], -1.0f);
  EXPECT_FLOAT_EQ(r.data.samples[1], 0.5f);

  auto* clipPtr = Runtime::New<Runtime::AudioClip>();
  Runtime::AudioClip& clip = *clipPtr;
  clip.SetData(std::move(r.data.samples), r.data.channels, r.data.frequency);
  EXPECT_FLOAT_EQ(clip.length(), 2.0f / 8000);
  EXPECT_EQ(clip.loadState(), Runtime::AudioDataLoadState::Loaded);
  // Unloading drops the samples but the clip keeps its length, so length() cannot be worked out
  // from the sample data at that point.
  EXPECT_TRUE(clip.UnloadAudioData());
  EXPECT_TRUE(clip.data().empty());
  EXPECT_EQ(clip.loadState(), Runtime::AudioDataLoadState::Unloaded);
  EXPECT_FLOAT_EQ(clip.length(), 2.0f / 8000);
}

}  // namespace
