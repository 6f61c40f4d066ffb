// The stored form of a logic grid: Base64 of a classic LZMA stream (5-byte
// properties header, no 8-byte size, data ending with the end marker).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace GridCodec {

// Compresses one cell-type byte per cell (row order, x fastest). `dictionary`
// is the size written into the header (the reader sets its own).
std::string Encode(std::span<const std::uint8_t> cells, std::uint32_t dictionary = 1u << 20);

}  // namespace GridCodec
