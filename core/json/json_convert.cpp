/*
 * Reads one text in a single forward pass. AnalysisJson builds a Reader, whose ReadDocument takes
 * the root bracket and descends: the container bodies call ReadElement for each value, and
 * ReadElement calls them back for nested containers. Two positions move together, the byte pointer
 * p_ and the UTF-16 count u16_, and errors are reported by the second. A refusal throws
 * ReadFailure through all the levels, and AnalysisJson turns it into a status, so a failed read
 * gives no partial tree.
 */
#include "core/json/json_convert.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <system_error>

#include "core/json/json_array.h"
#include "core/json/json_object.h"
#include "core/json/json_scalars.h"
#include "core/json/utf8_chars.h"

namespace Json::Analysis {
namespace {

// The reader's texts, split around the offending character or key.
constexpr std::string_view kUnknownCharHead = "不能识别的字符“";
constexpr std::string_view kUnknownCharTail = "”！";
constexpr std::string_view kExpectQuoteTail = "”！应为“\"”";
constexpr std::string_view kDuplicateKeyHead = "已经添加键值：“";
constexpr std::string_view kDuplicateKeyTail = "”";
constexpr std::string_view kLineBreak = "传入的JSON字符串内容中不允许有换行！";
constexpr std::string_view kUnknownEnd = "未知的结尾！";
constexpr std::string_view kBadUnicode = "不是有效的Unicode字符！";
constexpr std::string_view kUnknownElementHead = "未知Element“";
constexpr std::string_view kUnknownElementTail = "”应该为【[、{、\"、true、false、null】";
constexpr std::string_view kBadBoolean = "读取布尔值出错！";
constexpr std::string_view kBadNull = "读取null出错！";
constexpr std::string_view kBadNumber = "不能识别的数字类型！";
// Used in messages and in string values for a character that did not decode.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Unwinds the whole read; caught in AnalysisJson only.
struct ReadFailure {
  // True when the text ran out; message and index then carry nothing.
  bool endOfText;
  std::string message;
  std::int64_t index;
};

bool IsHex(char32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string Concat(std::string_view a, std::string_view b, std::string_view c) {
  std::string s;
  s.reserve(a.size() + b.size() + c.size());
  s.append(a).append(b).append(c);
  return s;
}

// Decimal exponent of the leading digit of a validated number text, saturated:
// tells an overflow from an underflow when the value is out of range.
std::int64_t MagnitudeOf(std::string_view number) {
  std::size_t i = number[0] == '-' ? 1 : 0;
  std::int64_t intDigits = 0, fracZeros = 0;
  bool seenNonZero = false, inFraction = false;
  for (; i < number.size() && number[i] != 'e' && number[i] != 'E'; ++i) {
    const char c = number[i];
    if (c == '.') {
      inFraction = true;
    } else if (!inFraction) {
      if (seenNonZero || c != '0') {
        // Leading zeros are not counted: 007 has one integer digit here.
        seenNonZero = true;
        ++intDigits;
      }
    } else if (!seenNonZero) {
      if (c == '0') {
        ++fracZeros;
      } else {
        seenNonZero = true;
      }
    }
  }
  std::int64_t exponent = 0;
  if (i < number.size()) {
    ++i;
    bool negative = false;
    if (number[i] == '+' || number[i] == '-') negative = number[i++] == '-';
    for (; i < number.size(); ++i) {
      // Digits past this bound are dropped, so a very long exponent cannot overflow 64 bits.
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (number[i] - '0');
    }
    if (negative) exponent = -exponent;
  }
  // 1234.5 has 4 integer digits and gives 3; 0.001 has 2 zeros after the point and gives -3; 1e400
  // gives 0 + 400.
  return (intDigits > 0 ? intDigits - 1 : -(fracZeros + 1)) + exponent;
}

// Lenient numbers: digits with at most one '.', then an optional exponent of
// digits. Strict numbers follow the JSON grammar.
bool ValidNumber(std::string_view s, bool strict) {
  // The text must not be empty, since the first character is read unchecked; ReadNumber passes at
  // least the one it was given.
  std::size_t i = 0;
  if (s[i] == '-') ++i;
  const std::size_t intStart = i;
  while (i < s.size() && IsDigit(s[i])) ++i;
  const std::size_t intDigits = i - intStart;
  if (intDigits == 0) return false;
  // 007 is refused in strict mode and passes in lenient mode; a single 0 passes in both.
  if (strict && intDigits > 1 && s[intStart] == '0') return false;
  if (i < s.size() && s[i] == '.') {
    ++i;
    const std::size_t fracStart = i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    if (strict && i == fracStart) return false;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const std::size_t expStart = i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    if (i == expStart) return false;
  }
  // Anything left over refuses the number: 1.2.3 stops at its second point.
  return i == s.size();
}

// Good for one read, because a failure leaves the position and depth where they were. It points
// into the caller's text and refers to the caller's options, so both must outlive it.
class Reader {
 public:
  Reader(std::string_view text, const JsonReadOptions& options)
      : p_(text.data()), end_(text.data() + text.size()), options_(options) {}

  JsonElementPtr ReadDocument() {
    SkipBlanks();
    // Saved before Take moves the position, so that an error points at the bracket itself.
    const std::int64_t at = u16_;
    const Utf8Char c = Take();
    JsonElementPtr root;
    if (c.code == '[') {
      root = ReadArrayBody(c, at);
    } else {
      // The lenient reader does not look at the character it took.
      if (options_.strict && c.code != '{') FailChar(kUnknownCharHead, c, kUnknownCharTail, at);
      root = ReadObjectBody(c, at);
    }
    if (options_.strict) {
      SkipBlanks();
      if (p_ < end_) {
        // SkipBlanks does not set lastAt_, so the character has to be peeked before FailChar can
        // quote it.
        const Utf8Char extra = Peek();
        FailChar(kUnknownCharHead, extra, kUnknownCharTail, u16_);
      }
    }
    return root;
  }

 private:
  [[noreturn]] static void Fail(std::string message, std::int64_t index) {
    throw ReadFailure{false, std::move(message), index};
  }
  [[noreturn]] static void FailEnd() { throw ReadFailure{true, {}, 0}; }
  // `c` must be the character most recently decoded at `lastAt_`.
  [[noreturn]] void FailChar(std::string_view head, const Utf8Char& c, std::string_view tail,
                             std::int64_t index) const {
    Fail(Concat(head, CharText(c), tail), index);
  }

  std::string_view CharText(const Utf8Char& c) const {
    // The bytes come from lastAt_, not from `c`, so a later Peek would make this quote the wrong
    // character.
    return c.valid ? std::string_view(lastAt_, c.bytes) : kReplacement;
  }

  // The character at the read position; the end of the text fails.
  Utf8Char Peek() {
    if (p_ >= end_) FailEnd();
    lastAt_ = p_;
    return DecodeUtf8(p_, end_);
  }
  void Advance(const Utf8Char& c) {
    // Bytes and UTF-16 units differ beyond ASCII: a character of 3 UTF-8 bytes counts as 1 unit,
    // one of 4 bytes as 2.
    p_ += c.bytes;
    u16_ += c.Utf16Units();
  }
  Utf8Char Take() {
    const Utf8Char c = Peek();
    Advance(c);
    return c;
  }

  bool IsBlank(char32_t c) const {
    if (options_.strict) return c == ' ' || c == '\t' || c == '\n' || c == '\r';
    return IsUnicodeWhiteSpace(c);
  }
  void SkipBlanks() {
    // Reaching the end is no failure here; the next Peek or Take decides whether more was needed.
    while (p_ < end_) {
      const Utf8Char c = DecodeUtf8(p_, end_);
      if (!IsBlank(c.code)) return;
      Advance(c);
    }
  }

  void EnterContainer(const Utf8Char& open, std::int64_t at) {
    // This bounds the recursion. With maxDepth 512 the 513th nested bracket fails, and the message
    // names that bracket.
    if (++depth_ > options_.maxDepth) {
      Fail(Concat(kUnknownCharHead, open.code == '[' ? "[" : "{", kUnknownCharTail), at);
    }
  }

  JsonElementPtr ReadArrayBody(const Utf8Char& open, std::int64_t at) {
    EnterContainer(open, at);
    auto array = std::make_shared<JsonArray>();
    for (bool first = true;; first = false) {
      SkipBlanks();
      // Lenient arrays may end after a comma.
      if ((first || !options_.strict) && Peek().code == ']') {
        Advance(Peek());
        break;
      }
      array->Add(ReadElement());
      SkipBlanks();
      const std::int64_t sepAt = u16_;
      const Utf8Char c = Take();
      if (c.code == ',') continue;
      if (c.code == ']') break;
      FailChar(kUnknownCharHead, c, kUnknownCharTail, sepAt);
    }
    --depth_;
    return array;
  }

  JsonElementPtr ReadObjectBody(const Utf8Char& open, std::int64_t at) {
    EnterContainer(open, at);
    auto object = std::make_shared<JsonObject>();
    SkipBlanks();
    if (Peek().code == '}') {
      Advance(Peek());
      --depth_;
      return object;
    }
    for (;;) {
      SkipBlanks();
      Utf8Char c = Peek();
      // This also refuses a comma before the closing brace, in both modes: only arrays have the
      // lenient exception.
      if (c.code != '"') FailChar(kUnknownCharHead, c, kExpectQuoteTail, u16_);
      Advance(c);
      std::string key = ReadString();
      // Tested before the value is read, so the later Add cannot meet a duplicate. The index
      // reported is the one just after the key's closing quote.
      if (object->ContainsKey(key)) Fail(Concat(kDuplicateKeyHead, key, kDuplicateKeyTail), u16_);
      SkipBlanks();
      c = Peek();
      if (c.code != ':') FailChar(kUnknownCharHead, c, kUnknownCharTail, u16_);
      Advance(c);
      SkipBlanks();
      object->Add(std::move(key), ReadElement());
      SkipBlanks();
      const std::int64_t sepAt = u16_;
      c = Take();
      if (c.code == ',') continue;
      if (c.code == '}') break;
      FailChar(kUnknownCharHead, c, kUnknownCharTail, sepAt);
    }
    --depth_;
    return object;
  }

  // After the opening quote. Escapes are kept as written. A text that ends
  // before the closing quote gives what was collected; the container then
  // fails at the end of the text.
  std::string ReadString() {
    std::string out;
    const bool strict = options_.strict;
    for (;;) {
      const char* run = p_;
      // Plain ASCII is skipped byte by byte and appended as one run. The loop stops at whatever
      // needs a decision: a quote, a backslash, a line break, a non-ASCII byte or, in strict mode,
      // a control character.
      while (p_ < end_) {
        const auto b = static_cast<unsigned char>(*p_);
        if (b >= 0x80 || b == '"' || b == '\\' || b == '\n' || b == '\r' || (strict && b < 0x20)) break;
        ++p_;
      }
      out.append(run, p_);
      // Each byte of the run is ASCII, so bytes and UTF-16 units are equal in number.
      u16_ += p_ - run;
      if (p_ >= end_) return out;

      Utf8Char c = Peek();
      if (c.code == '"') {
        Advance(c);
        return out;
      }
      if (c.code == '\n' || c.code == '\r') Fail(std::string(kLineBreak), u16_);
      if (c.code == '\\') {
        const std::int64_t backslashAt = u16_;
        Advance(c);
        out += '\\';
        // A text that ends right after a backslash is an AnalysisError with a position, unlike
        // other unterminated strings, which end as EndOfText.
        if (p_ >= end_) Fail(std::string(kUnknownEnd), backslashAt);
        c = Peek();
        if (strict && !IsJsonEscape(c.code)) FailChar(kUnknownCharHead, c, kUnknownCharTail, u16_);
        // Taking the escaped character here keeps an escaped quote from ending the string. The
        // value holds both characters, the backslash and the one after it.
        out += CharText(c);
        Advance(c);
        // The four hex digits are required in both modes, but stay as text and are not turned into
        // a character.
        if (c.code == 'u') {
          for (int i = 0; i < 4; ++i) {
            const Utf8Char h = Peek();
            if (!IsHex(h.code)) Fail(std::string(kBadUnicode), u16_);
            out += static_cast<char>(h.code);
            Advance(h);
          }
        }
        continue;
      }
      // A control character in strict mode, or a character beyond ASCII.
      if (strict && (c.code < 0x20 || !c.valid)) FailChar(kUnknownCharHead, c, kUnknownCharTail, u16_);
      // In lenient mode an undecodable character enters the value as kReplacement.
      out += CharText(c);
      Advance(c);
    }
  }

  static bool IsJsonEscape(char32_t c) {
    switch (c) {
      case '"':
      case '\\':
      case '/':
      case 'b':
      case 'f':
      case 'n':
      case 'r':
      case 't':
      case 'u': return true;
      default: return false;
    }
  }

  // Positioned on a non-blank character.
  JsonElementPtr ReadElement() {
    // ReadNumber needs the first character in its run, so the start is saved before Take.
    const char* start = p_;
    const std::int64_t at = u16_;
    const Utf8Char c = Take();
    switch (c.code) {
      case '"': return std::make_shared<JsonString>(ReadString());
      case '[': return ReadArrayBody(c, at);
      case '{': return ReadObjectBody(c, at);
      case 't': ExpectLetters("rue", kBadBoolean); return std::make_shared<JsonBoolean>(true);
      case 'f': ExpectLetters("alse", kBadBoolean); return std::make_shared<JsonBoolean>(false);
      case 'n': ExpectLetters("ull", kBadNull); return std::make_shared<JsonNull>();
      case '-':
        // Looks at the byte without Peek, so lastAt_ still marks the minus sign if the failure
        // below has to quote it.
        if (p_ < end_ && IsDigit(*p_)) return ReadNumber(start);
        break;
      default:
        if (c.code >= '0' && c.code <= '9') return ReadNumber(start);
        break;
    }
    FailChar(kUnknownElementHead, c, kUnknownElementTail, at);
  }

  void ExpectLetters(std::string_view letters, std::string_view message) {
    // The error index is that of the first wrong letter. What follows the word is left to the
    // container: in [truex] the x fails as a separator.
    for (const char letter : letters) {
      const std::int64_t at = u16_;
      if (Take().code != static_cast<char32_t>(letter)) Fail(std::string(message), at);
    }
  }

  // Extends the run over Unicode number characters and '.'; the end of the text fails.
  void ExtendNumberRun() {
    for (;;) {
      // A number is always inside a container, so a text ending here is incomplete: [12 ends as
      // EndOfText.
      const Utf8Char c = Peek();
      if (c.code != '.' && !IsUnicodeNumber(c.code)) return;
      Advance(c);
    }
  }

  // `start` is the first character (a digit or '-'), already taken.
  JsonElementPtr ReadNumber(const char* start) {
    ExtendNumberRun();
    const Utf8Char e = Peek();
    if (e.code == 'e' || e.code == 'E') {
      Advance(e);
      const Utf8Char sign = Peek();
      if (sign.code == '+' || sign.code == '-') Advance(sign);
      // The run takes in more than a number may hold, such as further points or non-ASCII digits;
      // ValidNumber then refuses it as a whole.
      ExtendNumberRun();
    }
    const std::string_view run(start, static_cast<std::size_t>(p_ - start));
    if (!ValidNumber(run, options_.strict)) Fail(std::string(kBadNumber), u16_);

    double value = 0;
    const auto result = std::from_chars(run.data(), run.data() + run.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
      // Too small reads as zero; too large is no number.
      if (MagnitudeOf(run) > 0) Fail(std::string(kBadNumber), u16_);
      value = run[0] == '-' ? -0.0 : 0.0;
    } else if (result.ec != std::errc() || result.ptr != run.data() + run.size()) {
      Fail(std::string(kBadNumber), u16_);
    }
    return std::make_shared<JsonNumber>(value);
  }

  const char* p_;
  const char* end_;
  const char* lastAt_ = nullptr;  // where the most recently peeked character starts
  std::int64_t u16_ = 0;          // read position in UTF-16 code units
  int depth_ = 0;
  const JsonReadOptions& options_;
};

}  // namespace

std::string JsonReadResult::Message() const {
  switch (status) {
    case JsonReadStatus::Ok: return {};
    case JsonReadStatus::EndOfText: return std::string(JsonConvert::kEndOfTextMessage);
    // EndOfText carries no `error`, which is why it has a fixed text above.
    case JsonReadStatus::AnalysisError: return error ? error->Message() : std::string();
  }
  return {};
}

JsonReadResult JsonConvert::AnalysisJson(std::string_view text, const JsonReadOptions& options) {
  JsonReadResult result;
  try {
    Reader reader(text, options);
    // Assigned only when the whole read succeeds, so root stays null after a failure.
    result.root = reader.ReadDocument();
  } catch (const ReadFailure& failure) {
    if (failure.endOfText) {
      result.status = JsonReadStatus::EndOfText;
    } else {
      result.status = JsonReadStatus::AnalysisError;
      // The reader counts in 64 bits; a position beyond the 32-bit range is reported as the
      // largest 32-bit value.
      const auto index = static_cast<std::int32_t>(
          std::min<std::int64_t>(failure.index, std::numeric_limits<std::int32_t>::max()));
      result.error.emplace(failure.message, index);
    }
  }
  return result;
}

}  // namespace Json::Analysis
