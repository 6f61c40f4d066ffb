/*
 * Converts between UTF-8, UTF-16 and raw file bytes in single forward passes. Reading UTF-8 is
 * left to the JSON decoder, whose byte count moves each loop on and so must be at least 1. UTF-8
 * is written by AppendUtf8, except for valid sequences, which DecodeUtf8 copies unchanged.
 * Surrogate pairs are joined in DecodeTextFile and FromUtf16 and split in ToUtf16.
 */
#include "core/text_util/utf_text.h"

#include "core/json/utf8_chars.h"

namespace TextUtil {

// Encodes whatever it is given, surrogates included, so callers swap those for U+FFFD first. The
// lead byte carries the top bits and each later byte 6 more: U+00E9 becomes C3 A9.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string DecodeUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  while (p < end) {
    const auto c = Json::Analysis::DecodeUtf8(p, end);
    if (c.valid) {
      out.append(p, c.bytes);
    } else {
      // U+FFFD takes three bytes, so the result can outgrow the reserved size.
      AppendUtf8(out, 0xFFFD);
    }
    p += c.bytes;
  }
  return out;
}

std::string DecodeUtf8(std::span<const std::uint8_t> bytes) {
  return DecodeUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string DecodeTextFile(std::span<const std::uint8_t> bytes) {
  if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
    return DecodeUtf8(bytes.subspan(3));
  const bool le = bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
  const bool be = bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF;
  if (!le && !be) return DecodeUtf8(bytes);
  std::string out;
  auto unit = [&](std::size_t i) -> char32_t {
    return le ? bytes[i] | (bytes[i + 1] << 8) : (bytes[i] << 8) | bytes[i + 1];
  };
  std::size_t i = 2;
  for (; i + 1 < bytes.size(); i += 2) {
    char32_t u = unit(i);
    // Joining needs a whole second unit, hence i + 3. D83D DE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = 0x1F600. When the next unit is no low surrogate, only this one becomes U+FFFD and
    // the next is read on its own.
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
      const char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    AppendUtf8(out, u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u);
  }
  if (i < bytes.size()) AppendUtf8(out, 0xFFFD);  // an odd last byte
  return out;
}

std::int64_t Utf16Length(std::string_view text) {
  std::int64_t units = 0;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const auto c = Json::Analysis::DecodeUtf8(p, end);
    units += c.Utf16Units();
    p += c.bytes;
  }
  return units;
}

std::u16string ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const auto c = Json::Analysis::DecodeUtf8(p, end);
    // Validity is not tested here: the decoder's code is written as it comes, so malformed input
    // relies on that code being U+FFFD.
    if (c.code >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c.code - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c.code - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c.code);
    }
    p += c.bytes;
  }
  return out;
}

std::string FromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t u = text[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      // Steps over the low half, which would otherwise come out again as U+FFFD.
      ++i;
    } else {
      AppendUtf8(out, u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u);
    }
  }
  return out;
}

}  // namespace TextUtil
