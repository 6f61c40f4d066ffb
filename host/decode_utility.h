// Reading the audit query service's answer: its Base64 descrambling and the
// percent escapes of the JSON inside. Both are pure (no state kept between
// calls), so any thread may call them.
#pragma once

#include <string>
#include <string_view>

namespace SrpEngine::WebGL {

class DecodeUtility {
 public:
  // Base64 of the UTF-8 of a scrambled text: one decimal digit N, N filler
  // characters, then the payload XOR-ed (per UTF-16 code unit) with the key,
  // which cycles. Returns the payload unscrambled, as UTF-8 (a lone surrogate
  // becomes U+FFFD). Malformed Base64, an empty or too short text, an empty
  // key, or a first character that is not a digit (logged at error level as
  // "Base64Decode fail:{0}") give "".
  static std::string DecodeBase64(std::string_view base64Str, std::string_view key);
  // Decodes every "%XX" escape (two hex digits, either case) exactly once,
  // to the character U+00XX; an escape that decoding creates is kept as text
  // ("%2541" gives "%41"). Everything else is copied as it is.
  static std::string UrlDecode(std::string_view s);
};

}  // namespace SrpEngine::WebGL
