// Character tests over UTF-8 text that behave like the platform's UTF-16
// string: positions count UTF-16 code units and the class tests see only the
// Basic Multilingual Plane (a character beyond it is two surrogates, which are
// neither blanks nor number characters).
#pragma once

#include <cstdint>

namespace Json::Analysis {

// One character decoded from UTF-8. A malformed sequence decodes to U+FFFD and
// consumes its longest well-formed prefix (at least one byte), as the
// platform's decoder does.
struct Utf8Char {
  char32_t code = 0;
  std::uint8_t bytes = 0;  // bytes consumed, 1 to 4
  bool valid = true;       // false when `code` is a replacement for bad bytes

  // Length of the character in UTF-16 code units.
  int Utf16Units() const { return code >= 0x10000 ? 2 : 1; }
};

// Decodes a character that does not begin with an ASCII byte; requires p < end.
Utf8Char DecodeUtf8Multi(const char* p, const char* end);

// Decodes the character at `p`; requires p < end.
inline Utf8Char DecodeUtf8(const char* p, const char* end) {
  const auto b0 = static_cast<unsigned char>(*p);
  if (b0 < 0x80) return {b0, 1, true};
  return DecodeUtf8Multi(p, end);
}

// Any Unicode white space: the separators (Zs, Zl, Zp), U+0009 to U+000D and U+0085.
bool IsUnicodeWhiteSpace(char32_t c);

// A Unicode number character of the BMP: a decimal digit, a letter number or
// another number (categories Nd, Nl and No).
bool IsUnicodeNumber(char32_t c);

}  // namespace Json::Analysis
