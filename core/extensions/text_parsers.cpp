/*
 * Reads the text forms of vectors, rectangles, bounds and quaternions back into values, with every
 * number going through ParseFloat. Vectors are split at commas inside brackets, rectangles and
 * bounds are matched against a labelled pattern, and quaternions are split with looser checks.
 * Each TryParse reports failure with false and a reset result, and the matching Parse calls it and
 * throws instead. The intermediate pieces are views into the caller's text, so they must not
 * outlive it.
 */
#include "core/extensions/text_parsers.h"

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

#include "runtime/log.h"

namespace Vantor {
namespace {

bool IsWhite(char c) {
  // The range from '\t' to '\r' takes in tab, line feed, vertical tab, form feed and carriage
  // return.
  return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsWhite(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsWhite(s.back())) s.remove_suffix(1);
  return s;
}

// Folds ASCII letters only and ignores the locale; other bytes must match exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Always yields at least one part and keeps empty ones: "1,,2" gives "1", "" and "2", and empty
// text gives a single empty part.
std::vector<std::string_view> Split(std::string_view s, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = s.find(separator, start);
    if (at == std::string_view::npos) {
      parts.push_back(s.substr(start));
      return parts;
    }
    parts.push_back(s.substr(start, at - start));
    start = at + 1;
  }
}

// "(a, b, ...)" with exactly `count` numbers into out[0..count).
bool ParseBracketed(std::string_view text, int count, float* out) {
  // The size test comes first because front and back need a non-empty view. Space outside the
  // brackets is refused, while space around each number is trimmed later by ParseFloat.
  if (text.size() <= 1 || text.front() != '(' || text.back() != ')') return false;
  // Every comma separates here, so group separators cannot be used: "(1,234, 5)" has three parts
  // and is not a Vector2.
  const auto parts = Split(text.substr(1, text.size() - 2), ',');
  if (static_cast<int>(parts.size()) != count) return false;
  for (int i = 0; i < count; ++i) {
    const auto value = ParseFloat(parts[static_cast<std::size_t>(i)]);
    if (!value) return false;
    // On a later failure the earlier entries are already written, so callers must use `out` only
    // after true.
    out[i] = *value;
  }
  return true;
}

// Matches prefix (.*) sep1 (.*) ... sepN (.*) suffix against the whole text,
// as a backtracking regex with greedy groups would: each separator is the
// last one that still leaves room for the ones after it. As with the
// platform's patterns, "." matches anything but a line feed, and the end
// also matches before one final line feed. Linear in the text, no recursion.
bool MatchGreedy(std::string_view text, std::string_view prefix,
                 std::initializer_list<std::string_view> separators, std::string_view suffix,
                 std::string_view* captures) {
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  if (text.find('\n') != std::string_view::npos) return false;
  // The length test keeps prefix and suffix from claiming the same characters in a short text.
  if (text.size() < prefix.size() + suffix.size() || !text.starts_with(prefix) || !text.ends_with(suffix))
    return false;
  const std::string_view middle = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
  const std::vector<std::string_view> seps(separators);
  std::vector<std::size_t> at(seps.size());
  std::size_t end = middle.size();
  // Separators are placed from last to first, each ending at or before the start of the one after
  // it. For "1, 2, 3), Extents: (4, 5, 6" the last ", " lands at 24, the one before at 21, the "),
  // Extents: (" at 7 and the first two at 4 and 1.
  for (std::size_t k = seps.size(); k-- > 0;) {
    // Without this test the subtraction below would wrap round and let the search cover the whole
    // text.
    if (end < seps[k].size()) return false;
    const std::size_t pos = middle.rfind(seps[k], end - seps[k].size());
    if (pos == std::string_view::npos) return false;
    at[k] = pos;
    end = pos;
  }
  std::size_t start = 0;
  for (std::size_t k = 0; k < seps.size(); ++k) {
    captures[k] = middle.substr(start, at[k] - start);
    start = at[k] + seps[k].size();
  }
  // The text after the last separator is the final capture, so `captures` needs room for one more
  // entry than there are separators.
  captures[seps.size()] = middle.substr(start);
  return true;
}

bool ParseCaptures(const std::string_view* captures, int count, float* out) {
  for (int i = 0; i < count; ++i) {
    const auto value = ParseFloat(captures[i]);
    if (!value) return false;
    out[i] = *value;
  }
  return true;
}

// Marked as not returning, so each Parse can fall through to its return knowing that the value was
// parsed.
[[noreturn]] void Fail(std::string_view text, const char* type) {
  throw FormatException(Runtime::Format("The string {0} can not convert to {1}.", text, type));
}

}  // namespace

// Checks the grammar by hand while copying the accepted characters to `clean`, and leaves the
// conversion to from_chars, which ignores the locale. "1,234.5e1" is copied as "1234.5e1" and
// gives 12345.
std::optional<float> ParseFloat(std::string_view text) {
  std::string_view s = Trim(text);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    // A plus sign is dropped for good because from_chars does not accept one; a minus is put back
    // into `clean`.
    s.remove_prefix(1);
  }
  if (EqualsIgnoreCase(s, "Infinity")) {
    return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
  }
  if (EqualsIgnoreCase(s, "NaN")) return std::numeric_limits<float>::quiet_NaN();
  // digits (with group separators) [. digits] [e [sign] digits]
  std::string clean;
  if (negative) clean += '-';
  std::size_t i = 0;
  int mantissaDigits = 0;
  bool sawDigitBeforeGroup = false;
  // Commas are skipped wherever they follow a first digit, without checking group sizes: "1,234"
  // gives 1234, and ",5" is refused.
  while (i < s.size() && (IsDigit(s[i]) || (s[i] == ',' && sawDigitBeforeGroup))) {
    if (s[i] != ',') {
      clean += s[i];
      ++mantissaDigits;
      sawDigitBeforeGroup = true;
    }
    ++i;
  }
  if (i < s.size() && s[i] == '.') {
    clean += s[i++];
    while (i < s.size() && IsDigit(s[i])) clean += s[i++], ++mantissaDigits;
  }
  // Digits on both sides of the point are counted together, so ".5" and "5." pass but "." and
  // empty text do not.
  if (mantissaDigits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    clean += s[i++];
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) clean += s[i++];
    const std::size_t digitsAt = i;
    while (i < s.size() && IsDigit(s[i])) clean += s[i++];
    // An exponent mark must be followed by at least one digit, so "1e" and "1e+" are refused.
    if (i == digitsAt) return std::nullopt;
  }
  // Anything left over, such as the "f" in "1.5f", rejects the whole text.
  if (i != s.size()) return std::nullopt;
  float value = 0;
  const char* begin = clean.data();
  const char* end = begin + clean.size();
  auto [ptr, ec] = std::from_chars(begin, end, value);
  if (ec == std::errc::result_out_of_range) {
    // Too large for a float is an infinity; too small is zero.
    double wide = 0;
    // from_chars reports too large and too small alike, so a second conversion to double tells
    // them apart: 1e39 fits a double and becomes infinity, 1e-50 fits and becomes zero. When the
    // double is out of range too, the exponent's sign decides, as with 1e-400.
    auto [wptr, wec] = std::from_chars(begin, end, wide);
    const bool tiny = wec == std::errc::result_out_of_range
                          ? clean.find("e-") != std::string::npos || clean.find("E-") != std::string::npos
                          : std::abs(wide) < 1.0;
    // The sign survives underflow: "-1e-50" gives negative zero.
    if (tiny) return negative ? -0.0f : 0.0f;
    return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
  }
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// Parses into a local array first, so `v` receives either both numbers or zeros, never a mix.
bool Vector2Extensions::TryParse(std::string_view text, Runtime::Vector2& v) {
  float f[2];
  if (!ParseBracketed(text, 2, f)) {
    v = Runtime::Vector2(0);
    return false;
  }
  v = {f[0], f[1]};
  return true;
}

// Quotes the original text in the exception, together with the name of the type wanted.
Runtime::Vector2 Vector2Extensions::Parse(std::string_view text) {
  Runtime::Vector2 v;
  if (!TryParse(text, v)) Fail(text, "Vector2");
  return v;
}

bool Vector3Extensions::TryParse(std::string_view text, Runtime::Vector3& v) {
  float f[3];
  if (!ParseBracketed(text, 3, f)) {
    v = Runtime::Vector3(0);
    return false;
  }
  v = {f[0], f[1], f[2]};
  return true;
}

Runtime::Vector3 Vector3Extensions::Parse(std::string_view text) {
  Runtime::Vector3 v;
  if (!TryParse(text, v)) Fail(text, "Vector3");
  return v;
}

bool Vector4Extensions::TryParse(std::string_view text, Runtime::Vector4& v) {
  float f[4];
  if (!ParseBracketed(text, 4, f)) {
    v = Runtime::Vector4(0);
    return false;
  }
  v = {f[0], f[1], f[2], f[3]};
  return true;
}

Runtime::Vector4 Vector4Extensions::Parse(std::string_view text) {
  Runtime::Vector4 v;
  if (!TryParse(text, v)) Fail(text, "Vector4");
  return v;
}

bool RectExtensions::TryParse(std::string_view text, Runtime::Rect& rect) {
  // ^\(x:(.*), y:(.*), width:(.*), height:(.*)\)$
  std::string_view captures[4];
  float f[4];
  // The order matters: captures are filled only when the pattern matched, and short-circuiting
  // keeps ParseCaptures from reading them otherwise. "(x:1, y:2, width:3, height:4)" gives 1, 2,
  // 3, 4.
  if (!MatchGreedy(text, "(x:", {", y:", ", width:", ", height:"}, ")", captures) ||
      !ParseCaptures(captures, 4, f)) {
    rect = {};
    return false;
  }
  rect = {f[0], f[1], f[2], f[3]};
  return true;
}

Runtime::Rect RectExtensions::Parse(std::string_view text) {
  Runtime::Rect rect;
  if (!TryParse(text, rect)) Fail(text, "Rect");
  return rect;
}

bool BoundsExtensions::TryParse(std::string_view text, Runtime::Bounds& bounds) {
  // ^Center: \((.*), (.*), (.*)\), Extents: \((.*), (.*), (.*)\)$
  std::string_view captures[6];
  float f[6];
  // Five separators make six captures. The labels are case-sensitive and their spacing must match
  // exactly, while the numbers may carry extra space.
  if (!MatchGreedy(text, "Center: (", {", ", ", ", "), Extents: (", ", ", ", "}, ")", captures) ||
      !ParseCaptures(captures, 6, f)) {
    bounds = {};
    return false;
  }
  // The first three numbers form the centre and the last three the extents, passed on as written
  // without halving or doubling.
  bounds = {{f[0], f[1], f[2]}, {f[3], f[4], f[5]}};
  return true;
}

Runtime::Bounds BoundsExtensions::Parse(std::string_view text) {
  Runtime::Bounds bounds;
  if (!TryParse(text, bounds)) Fail(text, "Bounds");
  return bounds;
}

bool QuaternionExtensions::TryParse(std::string_view text, Runtime::Quaternion& q) {
  // Zeroed up front so that every early return below leaves the same all-zero result.
  q = Runtime::Quaternion(0, 0, 0, 0);
  if (text.size() < 2) return false;
  // Drops the first and last characters without checking that they are brackets, unlike the vector
  // parsers.
  const auto parts = Split(text.substr(1, text.size() - 2), ',');
  // Parts after the fourth are ignored, not refused.
  if (parts.size() < 4) return false;
  float f[4];
  for (int i = 0; i < 4; ++i) {
    const auto value = ParseFloat(parts[static_cast<std::size_t>(i)]);
    if (!value) return false;
    f[i] = *value;
  }
  // The text's fourth number is the constructor's first argument: "(0, 0, 0, 1)" builds
  // Quaternion(1, 0, 0, 0).
  q = Runtime::Quaternion(f[3], f[0], f[1], f[2]);
  return true;
}

Runtime::Quaternion QuaternionExtensions::Parse(std::string_view text) {
  Runtime::Quaternion q;
  if (!TryParse(text, q)) Fail(text, "Quaternion");
  return q;
}

}  // namespace Vantor
