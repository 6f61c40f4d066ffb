#include "core/scramble/xor_scramble.h"

#include <algorithm>
#include <vector>

namespace Scramble {

void XorWithKey(std::span<std::uint8_t> data, std::span<const std::uint8_t> key, std::uint64_t position) {
  if (key.empty() || data.empty()) return;
  const std::size_t keyLength = key.size();
  std::size_t phase = static_cast<std::size_t>(position % keyLength);

  // Short inputs go byte by byte; long ones against the key repeated into a
  // block whose length is a multiple of the key, which vectorises well.
  if (data.size() < 4096) {
    for (auto& byte : data) {
      byte ^= key[phase];
      if (++phase == keyLength) phase = 0;
    }
    return;
  }
  const std::size_t repeats = std::max<std::size_t>(1, 4096 / keyLength);
  std::vector<std::uint8_t> block(keyLength * repeats);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = key[(phase + i) % keyLength];

  std::uint8_t* out = data.data();
  std::size_t left = data.size();
  const std::uint8_t* pattern = block.data();
  while (left > 0) {
    const std::size_t n = std::min(left, block.size());
    for (std::size_t i = 0; i < n; ++i) out[i] ^= pattern[i];
    out += n;
    left -= n;
  }
}

}  // namespace Scramble
