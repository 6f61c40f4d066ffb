// Byte-order reversal of unsigned 16-, 32- and 64-bit numbers (0x1234 gives 0x3412).
#pragma once

#include <cstdint>

namespace Vantor {

class Endian {
 public:
  static std::uint16_t ReverseBytes(std::uint16_t value) { return __builtin_bswap16(value); }
  static std::uint32_t ReverseBytes(std::uint32_t value) { return __builtin_bswap32(value); }
  static std::uint64_t ReverseBytes(std::uint64_t value) { return __builtin_bswap64(value); }
};

}  // namespace Vantor
