/*
 * Pins down what the JSON reader accepts, refuses and reports, in its lenient default mode and in
 * strict mode. Tables of texts go through AnalysisJson row by row; accepted ones are judged by the
 * root's written form, refused ones by message and position in ExpectRejected. A failed read ends
 * in one of two ways: an analysis error with message and index, or a plain end of text without an
 * error object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json/json_array.h"
#include "core/json/json_convert.h"
#include "core/json/json_object.h"
#include "core/json/json_scalars.h"

namespace Json::Analysis {
namespace {

const JsonReadOptions kLenient{};
const JsonReadOptions kStrict{.strict = true};

// The messages are fixed text around the offending character, which is a whole UTF-8 sequence
// rather than one byte.
std::string UnknownChar(const std::string& c) {
  return "不能识别的字符“" + c + "”！";
}
std::string UnknownElement(const std::string& c) {
  return "未知Element“" + c + "”应该为【[、{、\"、true、false、null】";
}
// Only the tail of a message: the tests put the start and the offending character before it.
const std::string kExpectQuote = "”！应为“\"”";
const std::string kBadNumber = "不能识别的数字类型！";

struct Accept {
  std::string text;
  std::string written;  // the root's text form
};

// Blanks vanish, numbers are rewritten from their value and strings keep their raw characters. So
// 007 comes back as 7, 1.5e3 as 1500, and both -0 and 1e-400, which underflows, as 0. Some
// literals are split in two because a hex escape in C++ takes in all the hex digits that follow
// it.
TEST(JsonReader, AcceptsTheLenientDialect) {
  const std::vector<Accept> cases = {
      {" \t[ \n]", "[]"},
      {"{ \r\n }", "{}"},
      {"x}", "{}"},  // the root's opening character is not examined
      {"[1,2,]", "[1,2]"},
      {"[1] trailing [text", "[1]"},
      {"[true,false,null]", "[true,false,null]"},
      {"[007,1.,0.5]", "[7,1,0.5]"},
      {"[-1,1.5e3,2E-2,-0.5e+1,1e-400,-0]", "[-1,1500,0.02,-5,0,0]"},
      {"{\"a\":\"q\\\"b\\u0041\"}", "{\"a\":\"q\\\"b\\u0041\"}"},  // escapes stay as written
      {"[\"\\u00e9\\x\"]", "[\"\\u00e9\\x\"]"},                    // undefined escapes pass
      {"[\"a\tb\"]", "[\"a\tb\"]"},                                // raw tab
      {"\xE3\x80\x80[\xC2\xA0"
       "1\xE2\x80\xA8]",
       "[1]"},  // Unicode blanks
      {"{\"k\":{\"n\":[{},[]]},\"e\":\"\"}", "{\"k\":{\"n\":[{},[]]},\"e\":\"\"}"},
      {"[\"\xF0\x9F\x98\x80\"]", "[\"\xF0\x9F\x98\x80\"]"},
      {"[\"a\xFF"
       "b\"]",
       "[\"a\xEF\xBF\xBD"
       "b\"]"},  // a bad byte reads as U+FFFD
  };
  for (const auto& c : cases) {
    const JsonReadResult result = JsonConvert::AnalysisJson(c.text);
    ASSERT_TRUE(result.Ok()) << c.text << ": " << result.Message();
    EXPECT_EQ(result.root->ToString(), c.written) << c.text;
  }
}

TEST(JsonReader, RootKindFollowsTheFirstCharacter) {
  EXPECT_EQ(JsonConvert::AnalysisJson(" [1]").root->Kind(), JsonKind::Array);
  EXPECT_EQ(JsonConvert::AnalysisJson("{\"a\":1}").root->Kind(), JsonKind::Object);
  // A string value keeps its raw characters, backslashes included.
  auto root = JsonCast<JsonObject>(JsonConvert::AnalysisJson("{\"a\":\"x\\\"y\"}").root);
  ASSERT_TRUE(root);
  EXPECT_EQ(JsonCast<JsonString>(root->Item("a"))->Value, "x\\\"y");
}

struct Reject {
  std::string text;
  std::string message;
  // Counts from 0 in UTF-16 code units, not bytes.
  int index;
};

// The status is asserted first, as the error is dereferenced below and is absent at an end of
// text. ASSERT_EQ returns from this helper only, so the caller goes on with its next row.
void ExpectRejected(const Reject& c, const JsonReadOptions& options) {
  const JsonReadResult result = JsonConvert::AnalysisJson(c.text, options);
  ASSERT_EQ(result.status, JsonReadStatus::AnalysisError) << c.text;
  EXPECT_FALSE(result.root);
  EXPECT_EQ(result.error->Message(), c.message) << c.text;
  EXPECT_EQ(result.error->Index(), c.index) << c.text;
}

// The index can lie past the offending character. Number characters are gathered before they are
// judged, so [1.2.3] reports 6, the closing bracket. A repeated key is refused once it has been
// read, at 10, just after its closing quote. A number too large, such as 1e999, is refused, though
// one too small reads as 0.
TEST(JsonReader, RefusesWithTheMessageAndIndex) {
  const std::vector<Reject> cases = {
      {"[1,,2]", UnknownElement(","), 3},
      {"[,1]", UnknownElement(","), 1},
      {"[1 x]", UnknownChar("x"), 3},
      {"[truex]", UnknownChar("x"), 5},
      {"{\"a\":1 x}", UnknownChar("x"), 7},
      {"{\"a\" 1}", UnknownChar("1"), 5},
      {"{\"a\":1,}", "不能识别的字符“}" + kExpectQuote, 7},
      {"{a:1}", "不能识别的字符“a" + kExpectQuote, 1},
      {"{\"a\":1,\"a\":2}", "已经添加键值：“a”", 10},
      {"{\"a\":1,\"a", "已经添加键值：“a”", 9},  // an unterminated key is still a key
      {"{\"a\":\"x\ny\"}", "传入的JSON字符串内容中不允许有换行！", 7},
      {"[\"\r\"]", "传入的JSON字符串内容中不允许有换行！", 2},
      {"{\"a\":\"\\", "未知的结尾！", 6},
      {"{\"a\":\"\\u00g9\"}", "不是有效的Unicode字符！", 10},
      {"[tru]", "读取布尔值出错！", 4},
      {"[fxlse]", "读取布尔值出错！", 2},
      {"[nul1]", "读取null出错！", 4},
      {"[x]", UnknownElement("x"), 1},
      {"[-]", UnknownElement("-"), 1},
      {"[-x]", UnknownElement("-"), 1},
      {"[{]", "不能识别的字符“]" + kExpectQuote, 2},
      {"[1.2.3]", kBadNumber, 6},
      {"[1e]", kBadNumber, 3},
      {"[1e+]", kBadNumber, 4},
      {"[1e5.5]", kBadNumber, 6},
      {"[1e999]", kBadNumber, 6},
      {"[1\xD9\xA3]", kBadNumber, 3},  // U+0663 is a number character, not a digit
      // Positions count UTF-16 code units: é is one, the emoji two.
      {"[\"\xC3\xA9\",x]", UnknownElement("x"), 5},
      {"[\"\xF0\x9F\x98\x80\",x]", UnknownElement("x"), 6},
      {"{\"\xF0\x9F\x98\x80\":1 x}", UnknownChar("x"), 8},
      {"[\xF0\x9F\x98\x80]", UnknownElement("\xF0\x9F\x98\x80"), 1},
      {"[\xFF]", UnknownElement("\xEF\xBF\xBD"), 1},
      // A cut-off sequence is one replacement; an encoded surrogate is three.
      {"[\"\xE2\x82\",y]", UnknownElement("y"), 5},
      {"[\"\xED\xA0\x80\",y]", UnknownElement("y"), 7},
  };
  for (const auto& c : cases) ExpectRejected(c, kLenient);
}

TEST(JsonReader, EndOfTextIsItsOwnFailure) {
  for (const std::string text :
       {"", "  ", "[", "[1", "[1,", "{", "{\"a\":1", "{\"a\":\"abc", "[tr", "{\"a\":\"\\u00", "[\"x"}) {
    const JsonReadResult result = JsonConvert::AnalysisJson(text);
    EXPECT_EQ(result.status, JsonReadStatus::EndOfText) << text;
    EXPECT_FALSE(result.error) << text;
    EXPECT_FALSE(result.root) << text;
    EXPECT_EQ(result.Message(), JsonConvert::kEndOfTextMessage);
  }
}

TEST(JsonReader, BoundsTheNestingDepth) {
  const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  // The default bound is 512 levels. The 513th bracket has index 512 and is reported as an unknown
  // character.
  EXPECT_TRUE(JsonConvert::AnalysisJson(nested(512)).Ok());
  ExpectRejected({nested(513), UnknownChar("["), 512}, kLenient);
  // Deep hostile input fails at the bound instead of exhausting the stack.
  ExpectRejected({std::string(1'000'000, '['), UnknownChar("["), 512}, kLenient);
  std::string objects;
  for (int i = 0; i < 100'000; ++i) objects += "{\"a\":";
  // One repeat is five characters long, so the 513th brace stands at 5 * 512 = 2560.
  ExpectRejected({objects, UnknownChar("{"), 5 * 512}, kStrict);

  // The object is level 1 and the array level 2, so the inner brace at index 6 is one level too
  // deep.
  const JsonReadOptions shallow{.maxDepth = 2};
  EXPECT_TRUE(JsonConvert::AnalysisJson("{\"a\":[1]}", shallow).Ok());
  ExpectRejected({"{\"a\":[{}]}", UnknownChar("{"), 6}, shallow);
}

// Plain notation covers decimal exponents from -4 to 14: 0.0001 stays as it is and 0.00001 becomes
// 1E-05, while 1 followed by fifteen zeros becomes 1E+15. The exponent has a sign and at least two
// digits. Digits past the fifteenth are rounded away, so 12345678901234567 is written as
// 1.23456789012346E+16.
TEST(JsonReader, NumbersWriteWithFifteenSignificantDigits) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"42", "42"},
      {"0.1", "0.1"},
      {"-1.5", "-1.5"},
      {"0.0001", "0.0001"},
      {"0.00001", "1E-05"},
      {"999999999999999", "999999999999999"},
      {"1000000000000000", "1E+15"},
      {"12345678901234567", "1.23456789012346E+16"},
      {"1234567890.123456789", "1234567890.12346"},
      {"0.333333333333333333", "0.333333333333333"},
      {"-2.5e-7", "-2.5E-07"},
      {"1.7976931348623157e308", "1.79769313486232E+308"},
      {"5e-324", "4.94065645841247E-324"},
  };
  for (const auto& [number, written] : cases) {
    const JsonReadResult result = JsonConvert::AnalysisJson("[" + number + "]");
    ASSERT_TRUE(result.Ok()) << number << ": " << result.Message();
    EXPECT_EQ(JsonCast<JsonArray>(result.root)->Item(0)->ToString(), written) << number;
  }
  // NaN and infinity go straight to Format, since the reader refuses an overflowing number such as
  // 1e999.
  EXPECT_EQ(JsonNumber::Format(std::numeric_limits<double>::quiet_NaN()), "NaN");
  EXPECT_EQ(JsonNumber::Format(-std::numeric_limits<double>::infinity()), "-Infinity");
}

struct Modes {
  std::string text;
  std::string lenientWritten;  // what the lenient reader gives
  std::string strictMessage;   // why the strict reader refuses
  int strictIndex;
};

// Both readers get the same text. The lenient one must first accept it with the given result, so
// the refusal comes from the mode alone.
TEST(JsonReader, StrictModeRefusesWhatLenientModeAllows) {
  const std::vector<Modes> cases = {
      {"[1,]", "[1]", UnknownElement("]"), 3},
      {"x}", "{}", UnknownChar("x"), 0},
      {"[1] x", "[1]", UnknownChar("x"), 4},
      {"\xE3\x80\x80[1]", "[1]", UnknownChar("\xE3\x80\x80"), 0},
      {"[1,\xC2\xA0"
       "2]",
       "[1,2]", UnknownElement("\xC2\xA0"), 3},
      {"[007]", "[7]", kBadNumber, 4},
      {"[1.]", "[1]", kBadNumber, 3},
      {"[1.e5]", "[100000]", kBadNumber, 5},
      {"[\"a\\qb\"]", "[\"a\\qb\"]", UnknownChar("q"), 4},
      {"[\"a\tb\"]", "[\"a\tb\"]", UnknownChar("\t"), 3},
      {"[\"\xFF\"]", "[\"\xEF\xBF\xBD\"]", UnknownChar("\xEF\xBF\xBD"), 2},
  };
  for (const auto& c : cases) {
    const JsonReadResult lenient = JsonConvert::AnalysisJson(c.text, kLenient);
    ASSERT_TRUE(lenient.Ok()) << c.text << ": " << lenient.Message();
    EXPECT_EQ(lenient.root->ToString(), c.lenientWritten);
    ExpectRejected({c.text, c.strictMessage, c.strictIndex}, kStrict);
  }
  // Standard JSON reads the same in both modes.
  const std::string standard = " {\"a\":[1,-2.5e-3,true,null,\"x\\\"y\\u00E9\"],\"b\":{}} \n";
  const JsonReadResult strict = JsonConvert::AnalysisJson(standard, kStrict);
  ASSERT_TRUE(strict.Ok()) << strict.Message();
  EXPECT_EQ(strict.root->ToString(), "{\"a\":[1,-0.0025,true,null,\"x\\\"y\\u00E9\"],\"b\":{}}");
}

// Writing is stable after one pass, as the second text equals the first. The trees are equal too
// because the numbers here fit in fifteen digits; 12345678901234567 would read back as
// 12345678901234600.
TEST(JsonReader, WrittenTreeReadsBackEqual) {
  const std::string text =
      "{ \"name\" : \"caf\\u00e9 \\\"x\\\"\", \"list\" : [ \"s\", 12.5, null, -3 ],\n"
      "  \"nested\" : { \"deep\" : { \"flag\" : true, \"none\" : [] } }, \"big\": 1e20 }";
  const JsonReadResult first = JsonConvert::AnalysisJson(text, kStrict);
  ASSERT_TRUE(first.Ok()) << first.Message();
  const std::string written = first.root->ToString();
  EXPECT_EQ(written,
            "{\"name\":\"caf\\u00e9 \\\"x\\\"\",\"list\":[\"s\",12.5,null,-3],"
            "\"nested\":{\"deep\":{\"flag\":true,\"none\":[]}},\"big\":1E+20}");
  const JsonReadResult second = JsonConvert::AnalysisJson(written, kStrict);
  ASSERT_TRUE(second.Ok()) << second.Message();
  EXPECT_TRUE(first.root->Equals(second.root.get()));
  EXPECT_EQ(first.root->GetHashCode(), second.root->GetHashCode());
  EXPECT_EQ(second.root->ToString(), written);
}

}  // namespace
}  // namespace Json::Analysis
