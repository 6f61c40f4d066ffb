// A silent integer-PCM WAV file, for tests and benchmarks that serve clips.
#pragma once

#include <cstdint>
#include <string>

namespace TestSupport {

// `frames` sample frames of `channels` at `rate` Hz, `bits` (8 or 16) per sample.
inline std::string PcmWav(std::uint32_t frames, std::uint16_t channels = 1, std::uint32_t rate = 8000,
                          std::uint16_t bits = 16) {
  std::string b;
  auto put = [&](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  const std::uint32_t align = channels * (bits / 8u);
  const std::uint32_t bytes = frames * align;
  b += "RIFF";
  put(36 + bytes, 4);
  b += "WAVEfmt ";
  put(16, 4);
  put(1, 2);
  put(channels, 2);
  put(rate, 4);
  put(rate * align, 4);
  put(align, 2);
  put(bits, 2);
  b += "data";
  put(bytes, 4);
  // Silence: 8-bit samples are unsigned around 128.
  b.append(bytes, bits == 8 ? static_cast<char>(0x80) : '\0');
  return b;
}

}  // namespace TestSupport
