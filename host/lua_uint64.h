// 64-bit integer helpers for the scripts. Arguments are Lua numbers or the
// runtime's int64 values; results are doubles, exact up to 2^53 in magnitude.
#pragma once

#include <cstdint>

class LuaUInt64 {
 public:
  // Arithmetic shift right by `num` bits (the count taken modulo 64).
  static double RShift(std::int64_t value, int num) {
    return static_cast<double>(value >> (static_cast<unsigned>(num) & 63u));
  }
  static double DAnd(std::int64_t left, std::int64_t right) { return static_cast<double>(left & right); }
  // The value whose upper 32 bits are `high` and lower 32 bits `low` (each
  // taken modulo 2^32).
  static double LongLongToLuaNumber(std::int64_t high, std::int64_t low) {
    std::uint64_t bits =
        (static_cast<std::uint64_t>(high) << 32) | (static_cast<std::uint64_t>(low) & 0xFFFFFFFFu);
    return static_cast<double>(static_cast<std::int64_t>(bits));
  }
};
