// Record JSON through per-record field descriptions.
#include "core/json_util.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/log.h"

namespace {

using Runtime::Visit;

// Enum fields travel as their number, so Web is written as 2.
enum class Kind : std::int32_t { None = 0, Web = 2 };

struct Position {
  float x = 0, y = 0;
  // One list of visits serves both writing and reading, and its order is the order of the fields
  // in the text.
  void VisitFields(Runtime::FieldVisitor& v) {
    Visit(v, "x", x);
    Visit(v, "y", y);
  }
};

struct ErrorItem {
  std::string message;
  std::int32_t code = 0;
  std::int64_t serial = 0;
  bool fatal = false;
  float ratio = 0;
  Kind kind = Kind::None;
  Position where;
  std::vector<std::string> tags;
  void VisitFields(Runtime::FieldVisitor& v) {
    Visit(v, "message", message);
    Visit(v, "code", code);
    Visit(v, "serial", serial);
    Visit(v, "fatal", fatal);
    Visit(v, "ratio", ratio);
    Visit(v, "kind", kind);
    Visit(v, "where", where);
    Visit(v, "tags", tags);
  }
  // Compares floats exactly, so a round trip must bring back the same value, not a near one.
  bool operator==(const ErrorItem& o) const {
    return message == o.message && code == o.code && serial == o.serial && fatal == o.fatal &&
           ratio == o.ratio && kind == o.kind && where.x == o.where.x && where.y == o.where.y &&
           tags == o.tags;
  }
};

TEST(JsonUtilTest, NullInBothDirections) {
  EXPECT_FALSE(JsonUtil::FromJson<ErrorItem>("null").has_value());
  EXPECT_FALSE(JsonUtil::FromJson<std::vector<ErrorItem>>("null").has_value());
  // The type has to be named because it can't be deduced from nullptr.
  EXPECT_EQ(JsonUtil::ToJson<ErrorItem>(nullptr), "null");
}

TEST(JsonUtilTest, RecordWritesFieldsInOrderAndReadsBack) {
  // The serial is 2 to the power of 32, one more than 32 bits can hold, so it needs the 64-bit
  // field. The braces follow the order in which ErrorItem declares its members. A whole float such
  // as -2 is written with a decimal part, as -2.0.
  ErrorItem item{"bad \"url\"", 404, 4294967296LL, true, 0.1f, Kind::Web, {1.5f, -2}, {"net", "boot"}};
  const std::string text = JsonUtil::ToJson(&item);
  EXPECT_EQ(text,
            R"({"message":"bad \"url\"","code":404,"serial":4294967296,"fatal":true,"ratio":0.1,"kind":2,)"
            R"("where":{"x":1.5,"y":-2.0},"tags":["net","boot"]})");
  auto back = JsonUtil::FromJson<ErrorItem>(text);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, item);
}

TEST(JsonUtilTest, ListIsABareArray) {
  std::vector<ErrorItem> items(2);
  items[0].message = "first";
  items[1].code = 7;
  const std::string text = JsonUtil::ToJson(&items);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.front(), '[');
  EXPECT_EQ(text.back(), ']');
  auto back = JsonUtil::FromJson<std::vector<ErrorItem>>(text);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, items);
  // An empty array reads as an empty list, not as a missing value the way null does.
  auto none = JsonUtil::FromJson<std::vector<ErrorItem>>("[]");
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->empty());
}

// A field that doesn't fit is passed over and the record is still returned. Nothing is converted:
// the string "12" and the fraction 1.5 both leave code at 0.
TEST(JsonUtilTest, MissingAndMismatchedFieldsKeepTheirDefaults) {
  struct Case {
    const char* text;
    std::int32_t code;
    std::string message;
  } const cases[] = {
      {R"({})", 0, ""},
      {R"({"code":"12","message":5})", 0, ""},
      {R"({"code":4294967296})", 0, ""},  // out of 32-bit range
      {R"({"code":-3,"message":"m","unknown":[1,2]})", -3, "m"},
      {R"({"code":1.5})", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto item = JsonUtil::FromJson<ErrorItem>(c.text);
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->code, c.code);
    EXPECT_EQ(item->message, c.message);
  }
}

TEST(JsonUtilTest, UnreadableTextIsRefused) {
  Runtime::LogCapture log;
  // The third text is valid JSON but an array, where the record needs an object.
  for (const char* text : {"", "{", "[1,2]", "{\"code\":1} trailing", "nul"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(JsonUtil::FromJson<ErrorItem>(text).has_value());
  }
  EXPECT_FALSE(JsonUtil::FromJson<std::vector<ErrorItem>>("[1,").has_value());
  EXPECT_GE(log.Lines().size(), 5u);
  // Deep nesting is no danger to the reader.
  std::string deep(100000, '[');
  EXPECT_FALSE(JsonUtil::FromJson<ErrorItem>(deep).has_value());
}

TEST(JsonUtilTest, InvalidTextBytesAreReplacedOnWrite) {
  ErrorItem item;
  // The literal is split because b is a hex digit and would otherwise join the escape. The byte
  // 0xFF occurs in no valid UTF-8 text and comes out as U+FFFD.
  item.message = std::string(
      "a\xff"
      "b");
  const std::string text = JsonUtil::ToJson(&item);
  EXPECT_NE(text.find("\"message\":\"a\xEF\xBF\xBD"
                      "b\""),
            std::string::npos);
}

}  // namespace
