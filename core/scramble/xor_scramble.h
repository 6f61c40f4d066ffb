// The repeating-key XOR that scrambles files: byte i of a file is XORed with
// key byte (i mod key length). It is its own inverse. This is obfuscation of
// shipped files, not encryption.
#pragma once

#include <cstdint>
#include <span>

namespace Scramble {

// XORs `data` in place as the bytes of a file starting at `position`. An empty key leaves the data alone.
void XorWithKey(std::span<std::uint8_t> data, std::span<const std::uint8_t> key, std::uint64_t position = 0);

}  // namespace Scramble
