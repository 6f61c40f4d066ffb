// Text utilities with the platform string's semantics: lengths and
// positions in UTF-16 code units, Base64 of UTF-8 bytes. Failures are
// values (no value), never exceptions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class StringUtil {
 public:
  // Length in UTF-16 code units.
  static std::int64_t GetCharacterCount(std::string_view text);
  // `length` units from `start`; no value when the range leaves the text. A
  // cut through a surrogate pair leaves U+FFFD for the half.
  static std::optional<std::string> Substring(std::string_view text, std::int64_t start, std::int64_t length);
  // Last position (in UTF-16 units, ordinal comparison) of `value`, or -1;
  // an empty value gives the text's length.
  static std::int64_t LastIndexOf(std::string_view text, std::string_view value);
  // Standard padded Base64 of the text's UTF-8 bytes.
  static std::string ToBase64Str(std::string_view text);
  // The UTF-8 text of the decoded bytes (malformed sequences as U+FFFD). No
  // value for malformed Base64; white space between characters is allowed.
  static std::optional<std::string> FromBase64String(std::string_view b64);
};

class RegExMgr {
 public:
  // Whether the text holds a character of U+4E00..U+9FA5 ("[一-龥]+").
  static bool IsChinese(std::string_view content);
  // Each longest run of such characters replaced by `replace`.
  static std::string ReplaceChinese(std::string_view content, std::string_view replace);
  // The same with ASCII letters and digits added ("[a-zA-Z0-9一-龥]+").
  static bool IsChineseEnglishNumber(std::string_view content);
  static std::string ReplaceChineseEnglishNumber(std::string_view content, std::string_view replace);
};
