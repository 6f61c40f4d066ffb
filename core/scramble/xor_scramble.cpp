#include "core/scramble/xor_scramble.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Scramble {

void XorWithKey(std::span<std::uint8_t> data, std::span<const std::uint8_t> key, std::uint64_t position) {
  if (key.empty() || data.empty()) return;
  const std::size_t keyLength = key.size();
  std::size_t phase = static_cast<std::size_t>(position % keyLength);

  // Short inputs go byte by byte; long ones a 64-bit word at a time against
  // the key repeated into a block.
  if (data.size() < 4096) {
    for (auto& byte : data) {
      byte ^= key[phase];
      if (++phase == keyLength) phase = 0;
    }
    return;
  }
  // The block is a multiple of both the key and a 64-bit word, so every chunk
  // but the last is whole words.
  const std::size_t repeats = 8 * std::max<std::size_t>(1, 512 / keyLength);
  std::vector<std::uint8_t> block(keyLength * repeats);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = key[(phase + i) % keyLength];

  std::uint8_t* out = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    const std::size_t n = std::min(left, block.size());
    const std::size_t words = n / 8;
    for (std::size_t w = 0; w < words; ++w) {
      std::uint64_t value, mask;
      std::memcpy(&value, out + 8 * w, 8);
      std::memcpy(&mask, block.data() + 8 * w, 8);
      value ^= mask;
      std::memcpy(out + 8 * w, &value, 8);
    }
    for (std::size_t i = 8 * words; i < n; ++i) out[i] ^= block[i];
    out += n;
    left -= n;
  }
}

}  // namespace Scramble
