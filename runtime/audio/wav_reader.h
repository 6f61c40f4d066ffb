// A RIFF/WAVE reader for downloaded clips: PCM of 8-, 16-, 24- and 32-bit
// integers and 32-bit floats, plain or in the extensible format, 1 to 8
// channels. Every chunk size is checked against the bytes present; the body
// itself is bounded. A refusal comes back as a value with its reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Runtime {

inline constexpr std::size_t kWavBodyLimit = 16u * 1024u * 1024u;

struct WavData {
  int channels = 0;
  int frequency = 0;
  // Interleaved samples in [-1, 1].
  std::vector<float> samples;
  // Sample frames per channel.
  std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
  float length() const { return frequency > 0 ? static_cast<float>(static_cast<double>(frames()) / frequency) : 0.0f; }
};

struct WavResult {
  bool ok = false;
  std::string error;
  WavData data;
};

WavResult ReadWav(std::span<const std::uint8_t> bytes, std::size_t limit = kWavBodyLimit);

}  // namespace Runtime
