/*
 * Unscrambles text in UTF-16 code units, handing it back as UTF-8, and expands percent escapes
 * through a shared hex-digit helper. The two decoders do not call each other, so a caller that
 * needs both runs them in turn.
 */
#include "host/decode_utility.h"

#include <optional>

#include "core/json/utf8_chars.h"
#include "core/text_util/string_util.h"
#include "core/text_util/utf_text.h"
#include "runtime/log.h"

namespace SrpEngine::WebGL {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string DecodeUtility::DecodeBase64(std::string_view base64Str, std::string_view key) {
  const std::optional<std::string> text = StringUtil::FromBase64String(base64Str);
  if (!text || text->empty()) return {};
  const char first = text->front();
  if (first < '0' || first > '9') {
    // The message carries the whole first character, because one byte of a longer sequence would
    // be broken UTF-8.
    const auto c = Json::Analysis::DecodeUtf8(text->data(), text->data() + text->size());
    Runtime::Debug::LogFormat(Runtime::LogType::Error, "Base64Decode fail:{0}",
                              std::string_view(text->data(), c.bytes));
    return {};
  }
  const std::u16string units = TextUtil::ToUtf16(*text);
  // For "2abXYZ" skip is 3, the digit and its two filler units, which leaves "XYZ".
  const std::size_t skip = static_cast<std::size_t>(first - '0') + 1;
  if (units.size() <= skip) return {};
  // Without a key there is nothing to unscramble with; the caller sees an
  // empty answer rather than the scrambled bytes.
  const std::u16string keyUnits = TextUtil::ToUtf16(key);
  if (keyUnits.empty()) return {};

  std::u16string payload(units.begin() + static_cast<std::ptrdiff_t>(skip), units.end());
  // The key index starts at zero with the payload, so the filler length does not shift the key.
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] ^= keyUnits[i % keyUnits.size()];
  return TextUtil::FromUtf16(payload);
}

std::string DecodeUtility::UrlDecode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A "%4" at the end is copied as text, and "%E9" yields the two bytes C3 A9.
    if (s[i] == '%' && i + 2 < s.size()) {
      const int hi = HexValue(s[i + 1]), lo = HexValue(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        TextUtil::AppendUtf8(out, static_cast<char32_t>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

}  // namespace SrpEngine::WebGL
