// Text decoding as the platform's string class sees text: UTF-8 with bad
// bytes replaced by U+FFFD, files with their byte-order marks honoured, and
// lengths and positions in UTF-16 code units.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace TextUtil {

// The bytes as UTF-8; each malformed sequence becomes one U+FFFD.
std::string DecodeUtf8(std::span<const std::uint8_t> bytes);
std::string DecodeUtf8(std::string_view bytes);
// A text file's bytes: a UTF-8 mark is dropped, UTF-16 (little or big
// endian) text after its mark is converted; anything else reads as UTF-8.
std::string DecodeTextFile(std::span<const std::uint8_t> bytes);

// Length in UTF-16 code units (characters beyond the BMP count two; each
// malformed sequence counts one).
std::int64_t Utf16Length(std::string_view text);
// UTF-8 to UTF-16 (malformed sequences as U+FFFD) and back (a lone
// surrogate becomes U+FFFD).
std::u16string ToUtf16(std::string_view text);
std::string FromUtf16(std::u16string_view text);

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t code);

}  // namespace TextUtil
