/*
 * Substring and LastIndexOf convert UTF-8 to UTF-16, work on the units and return text or a unit
 * position. The character-class calls stay in UTF-8: two predicates plug into one search and one
 * replace template, both stepping by the byte count the decoder reports. Base64 is encoded through
 * OpenSSL but decoded by hand, so malformed input ends as no value. Nothing is kept between calls.
 */
#include "core/text_util/string_util.h"

#include <openssl/evp.h>

#include "core/json/utf8_chars.h"
#include "core/text_util/utf_text.h"

namespace {

bool IsCjk(char32_t c) {
  return c >= 0x4E00 && c <= 0x9FA5;
}
bool IsCjkOrAlnum(char32_t c) {
  return IsCjk(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// One matching character is enough, so "abc中" passes with IsCjk; empty text and malformed bytes
// never match.
template <class Test>
bool Contains(std::string_view text, Test test) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const auto c = Json::Analysis::DecodeUtf8(p, end);
    if (c.valid && test(c.code)) return true;
    p += c.bytes;
  }
  return false;
}

// Other bytes are kept exactly as they were, malformed ones included.
template <class Test>
std::string ReplaceRuns(std::string_view text, std::string_view replace, Test test) {
  std::string out;
  out.reserve(text.size());
  const char* p = text.data();
  const char* end = p + text.size();
  bool inRun = false;
  while (p < end) {
    const auto c = Json::Analysis::DecodeUtf8(p, end);
    if (c.valid && test(c.code)) {
      // The replacement goes in only at the first character of a run, so "a中文b" with "*" becomes
      // "a*b". A malformed byte ends the run like any other non-match.
      if (!inRun) out += replace;
      inRun = true;
    } else {
      out.append(p, c.bytes);
      inRun = false;
    }
    p += c.bytes;
  }
  return out;
}

int Base64Value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::int64_t StringUtil::GetCharacterCount(std::string_view text) {
  return TextUtil::Utf16Length(text);
}

std::optional<std::string> StringUtil::Substring(std::string_view text, std::int64_t start,
                                                 std::int64_t length) {
  const std::u16string units = TextUtil::ToUtf16(text);
  const auto size = static_cast<std::int64_t>(units.size());
  // start > size is ruled out first, so size - start cannot be negative, and comparing with it
  // avoids the overflow start + length could hit. With 5 units, start 3 and length 3 fail (3 > 2),
  // while start 5 and length 0 give empty text.
  if (start < 0 || length < 0 || start > size || length > size - start) return std::nullopt;
  return TextUtil::FromUtf16(
      std::u16string_view(units).substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length)));
}

std::int64_t StringUtil::LastIndexOf(std::string_view text, std::string_view value) {
  const std::u16string hay = TextUtil::ToUtf16(text), needle = TextUtil::ToUtf16(value);
  if (needle.empty()) return static_cast<std::int64_t>(hay.size());
  const std::size_t at = hay.rfind(needle);
  return at == std::u16string::npos ? -1 : static_cast<std::int64_t>(at);
}

std::string StringUtil::ToBase64Str(std::string_view text) {
  // Each started group of 3 bytes takes 4 characters, so 5 bytes need 8. EVP_EncodeBlock also
  // writes a closing NUL, which lands on the string's own terminator.
  std::string out(4 * ((text.size() + 2) / 3), '\0');
  const int n =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::optional<std::string> StringUtil::FromBase64String(std::string_view b64) {
  std::string clean;
  clean.reserve(b64.size());
  for (char c : b64)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') clean += c;
  if (clean.size() % 4 != 0) return std::nullopt;
  // At most two '=' count as padding; any other one reaches Base64Value, gives -1 and fails the
  // whole input.
  std::size_t padding = 0;
  while (padding < 2 && padding < clean.size() && clean[clean.size() - 1 - padding] == '=') ++padding;
  std::string bytes;
  bytes.reserve(clean.size() / 4 * 3);
  std::uint32_t buffer = 0;
  int bits = 0;
  for (std::size_t i = 0; i < clean.size() - padding; ++i) {
    const int v = Base64Value(static_cast<unsigned char>(clean[i]));
    if (v < 0) return std::nullopt;
    buffer = (buffer << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    // A byte is taken once 8 bits are waiting: "QQ==" gives 16 and 16, so (16 << 6 | 16) >> 4 =
    // 65, 'A'. The 4 bits left over are not output.
    if (bits >= 8) {
      bits -= 8;
      bytes += static_cast<char>((buffer >> bits) & 0xFF);
    }
  }
  return TextUtil::DecodeUtf8(bytes);
}

bool RegExMgr::IsChinese(std::string_view content) {
  return Contains(content, IsCjk);
}

std::string RegExMgr::ReplaceChinese(std::string_view content, std::string_view replace) {
  return ReplaceRuns(content, replace, IsCjk);
}

bool RegExMgr::IsChineseEnglishNumber(std::string_view content) {
  return Contains(content, IsCjkOrAlnum);
}

std::string RegExMgr::ReplaceChineseEnglishNumber(std::string_view content, std::string_view replace) {
  return ReplaceRuns(content, replace, IsCjkOrAlnum);
}
