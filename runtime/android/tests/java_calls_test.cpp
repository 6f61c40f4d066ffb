/*
 * Exercises the Class, Object, Value and Result handles against the Java class
 * com.vantor.testing.Probe, which offers a method or field for the cases needed. The tests go from
 * plain calls, fields and texts to refused arguments, Java exceptions, object lifetime and
 * threads. A failure is expected as an error value plus a log line, so many tests hold a
 * LogCapture and count its lines. The JVM lives as long as the process, so Probe's static fields
 * keep their values between tests; where a count matters, a test reads the old value first.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "jni_test_support.h"
#include "runtime/android/java_object.h"
#include "runtime/log.h"

namespace {

using namespace Runtime::Jni;
using namespace std::string_literals;
using Runtime::LogCapture;
using Runtime::LogType;

class JavaCalls : public JniTest::JvmTest {
 protected:
  void SetUp() override {
    // The base class goes first, since looking up a class needs its JVM setup done.
    JvmTest::SetUp();
    auto found = Class::Find("com.vantor.testing.Probe");
    // A fatal failure in SetUp makes the test framework skip the test body, so the tests can use
    // probe without checking it.
    ASSERT_TRUE(found) << found.error().message;
    probe = found.value();
  }
  Class probe;
};

TEST_F(JavaCalls, StaticCallsOfEveryReturnType) {
  // nothing() returns no value, so its effect is read from the static counter it raises. The
  // counter is compared with its earlier value because other tests change it too.
  auto before = probe.GetStatic<std::int32_t>("number", "I").value();
  EXPECT_TRUE(probe.CallStatic("nothing", "()V").ok());
  EXPECT_EQ(probe.GetStatic<std::int32_t>("number", "I").value(), before + 1);

  EXPECT_EQ(probe.CallStatic<bool>("not", "(Z)Z", false).value(), true);
  // Java's byte, char and short results are all read as a 32-bit integer; there is no separate C++
  // result type for them here.
  EXPECT_EQ(probe.CallStatic<std::int32_t>("negate", "(B)B", 5).value(), -5);
  EXPECT_EQ(probe.CallStatic<std::int32_t>("next", "(C)C", 'a').value(), 'b');
  EXPECT_EQ(probe.CallStatic<std::int32_t>("twiceShort", "(S)S", 300).value(), 600);
  EXPECT_EQ(probe.CallStatic<std::int32_t>("twice", "(I)I", -21).value(), -42);
  // 1 << 40 needs more than 32 bits, so the sum would come out wrong if either direction cut the
  // long to an int.
  EXPECT_EQ(probe.CallStatic<std::int64_t>("addLong", "(JJ)J", std::int64_t{1} << 40, 5).value(),
            (std::int64_t{1} << 40) + 5);
  EXPECT_EQ(probe.CallStatic<float>("half", "(F)F", 3.0f).value(), 1.5f);
  // Exact equality is right here: both sides do the same IEEE division, and the double crosses
  // unchanged.
  EXPECT_EQ(probe.CallStatic<double>("third", "(D)D", 1.0).value(), 1.0 / 3);
  EXPECT_EQ(probe
                .CallStatic<std::string>("concat", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;",
                                         "left-", std::string("right"))
                .value(),
            "left-right");
  EXPECT_EQ(
      probe.CallStatic<std::vector<std::uint8_t>>("reversed", "([B)[B", std::vector<std::uint8_t>{1, 2, 3})
          .value(),
      (std::vector<std::uint8_t>{3, 2, 1}));
  // "a,,b" has an empty middle part, which must stay an element of its own and not be dropped.
  EXPECT_EQ(
      probe.CallStatic<std::vector<std::string>>("split", "(Ljava/lang/String;)[Ljava/lang/String;", "a,,b")
          .value(),
      (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(
      probe.CallStatic<std::vector<std::optional<std::string>>>("withNull", "()[Ljava/lang/String;").value(),
      (std::vector<std::optional<std::string>>{"a", std::nullopt, "c"}));
  // The same array as above, with the null element read as "" because a plain string has no way to
  // say null. Callers who need the difference ask for optionals.
  EXPECT_EQ(probe.CallStatic<std::vector<std::string>>("withNull", "()[Ljava/lang/String;").value(),
            (std::vector<std::string>{"a", "", "c"}));

  auto made = probe.CallStatic<Object>("make", "(Ljava/lang/String;)Lcom/vantor/testing/Probe;", "made");
  // Two checks in one: the call succeeded, and the object it returned is not null.
  ASSERT_TRUE(made && made.value());
  EXPECT_EQ(made.value().Call<std::string>("getName", "()Ljava/lang/String;").value(), "made");
  EXPECT_TRUE(probe.IsInstance(made.value()));

  // A boxed result serves a primitive, and Value takes whatever comes.
  EXPECT_EQ(probe.CallStatic<std::int32_t>("aNumber", "()Ljava/lang/Object;").value(), 5);
  // The method is declared to return Object, so the kind is taken from the object itself: a boxed
  // Integer becomes an Int value.
  auto any = probe.CallStatic<Value>("aNumber", "()Ljava/lang/Object;").value();
  EXPECT_EQ(any.kind(), Value::Kind::Int);
  EXPECT_EQ(
      probe.CallStatic<Value>("echoObject", "(Ljava/lang/Object;)Ljava/lang/Object;", "s").value().AsString(),
      "s");
}

TEST_F(JavaCalls, NullResultsReadAsEmpty) {
  EXPECT_EQ(probe.CallStatic<std::string>("nullString", "()Ljava/lang/String;").value(), "");
  // The optional form tells a null String from an empty one, which the plain string above does
  // not.
  EXPECT_EQ(probe.CallStatic<std::optional<std::string>>("nullString", "()Ljava/lang/String;").value(),
            std::nullopt);
  auto object = probe.CallStatic<Object>("nullObject", "()Ljava/lang/Object;");
  // A null result is still a successful call. The Result is therefore true while the object in it
  // is null, and the two have to be checked separately.
  ASSERT_TRUE(object);
  EXPECT_TRUE(object.value().IsNull());
  EXPECT_TRUE(probe.CallStatic<std::vector<std::uint8_t>>("nullBytes", "()[B").value().empty());
  EXPECT_TRUE(probe.CallStatic<Value>("nullObject", "()Ljava/lang/Object;").value().IsNull());
}

TEST_F(JavaCalls, InstancesConstructorsAndFields) {
  auto made = probe.New("(Ljava/lang/String;)V", "first");
  ASSERT_TRUE(made) << made.error().message;
  Object item = made.value();
  EXPECT_EQ(item.GetClass().Name(), "com.vantor.testing.Probe");
  // The two calls on one handle give 1 and then 2, so they reach the same Java object and its
  // state is kept between them.
  EXPECT_EQ(item.Call<std::int32_t>("increment", "()I").value(), 1);
  EXPECT_EQ(item.Call<std::int32_t>("increment", "()I").value(), 2);
  EXPECT_TRUE(item.Call("rename", "(Ljava/lang/String;)V", "second").ok());
  EXPECT_EQ(item.Get<std::string>("name", "Ljava/lang/String;").value(), "second");
  // Writing 41 and getting 42 from increment shows that the Java code sees the value written to
  // the field, not just the C++ side reading it back.
  EXPECT_TRUE(item.Set("count", "I", 41).ok());
  EXPECT_EQ(item.Call<std::int32_t>("increment", "()I").value(), 42);
  // The lowest long uses the top bit, so a path through a narrower type or a double would be
  // noticed.
  EXPECT_TRUE(item.Set("stamp", "J", INT64_MIN).ok());
  EXPECT_EQ(item.Get<std::int64_t>("stamp", "J").value(), INT64_MIN);
  EXPECT_EQ(probe.New("()V").value().Get<std::string>("name", "Ljava/lang/String;").value(), "unnamed");

  // Static fields of every type, written then read back.
  EXPECT_TRUE(probe.SetStatic("flag", "Z", true).ok());
  EXPECT_TRUE(probe.SetStatic("small", "B", -3).ok());
  // Java's char is an unsigned 16-bit unit, so the value is given and read back as a number.
  EXPECT_TRUE(probe.SetStatic("letter", "C", 0x4e2d).ok());
  EXPECT_TRUE(probe.SetStatic("middle", "S", -2000).ok());
  EXPECT_TRUE(probe.SetStatic("big", "J", std::int64_t{1} << 50).ok());
  EXPECT_TRUE(probe.SetStatic("ratio", "F", 0.75f).ok());
  EXPECT_TRUE(probe.SetStatic("precise", "D", 0.1).ok());
  EXPECT_TRUE(probe.SetStatic("text", "Ljava/lang/String;", "字段😀").ok());
  EXPECT_TRUE(probe.SetStatic("bytes", "[B", std::vector<std::uint8_t>{0, 255, 7}).ok());
  // The static field now refers to the same Java object as item, which the identity check further
  // down confirms.
  EXPECT_TRUE(probe.SetStatic("shared", "Lcom/vantor/testing/Probe;", item).ok());
  EXPECT_EQ(probe.GetStatic<bool>("flag", "Z").value(), true);
  EXPECT_EQ(probe.GetStatic<std::int32_t>("small", "B").value(), -3);
  EXPECT_EQ(probe.GetStatic<std::int32_t>("letter", "C").value(), 0x4e2d);
  EXPECT_EQ(probe.GetStatic<std::int32_t>("middle", "S").value(), -2000);
  EXPECT_EQ(probe.GetStatic<std::int64_t>("big", "J").value(), std::int64_t{1} << 50);
  EXPECT_EQ(probe.GetStatic<float>("ratio", "F").value(), 0.75f);
  EXPECT_EQ(probe.GetStatic<double>("precise", "D").value(), 0.1);
  EXPECT_EQ(probe.GetStatic<std::string>("text", "Ljava/lang/String;").value(), "字段😀");
  // 255 goes out as Java's signed byte -1 and must come back as 255.
  EXPECT_EQ(probe.GetStatic<std::vector<std::uint8_t>>("bytes", "[B").value(),
            (std::vector<std::uint8_t>{0, 255, 7}));
  EXPECT_TRUE(probe.GetStatic<Object>("shared", "Lcom/vantor/testing/Probe;").value().Is(item));
  // Also undoes the write above: a static field would otherwise keep the item alive for the rest
  // of the process.
  EXPECT_TRUE(probe.SetStatic("shared", "Lcom/vantor/testing/Probe;", nullptr).ok());
  EXPECT_TRUE(probe.GetStatic<Object>("shared", "Lcom/vantor/testing/Probe;").value().IsNull());
}

// The JNI's own string functions speak modified UTF-8, which writes
// characters outside the BMP (emoji) and NUL differently; texts must cross
// the bridge byte for byte in both directions.
TEST_F(JavaCalls, TextsRoundTripExactly) {
  // For every text, the length in UTF-16 units and in code points as Java counts them. They differ
  // where a character needs a surrogate pair.
  struct Case {
    std::string text;
    int utf16Units;
    int codePoints;
  };
  // The mixed text, for example, has 2 Chinese characters, 4 + 3 letters and 3 spaces, which is
  // 12, plus an emoji that is one code point but two units: 13 and 14. The thumb is an emoji with
  // a skin tone, two code points of two units each. The s suffix keeps the NUL inside "a\0b",
  // which would otherwise end the text.
  const Case cases[] = {
      {"", 0, 0},      {"plain ascii", 11, 11},        {"中文字符", 4, 4},
      {"😀", 2, 1},     {"混合 text 😀 end", 14, 13},    {"👍🏽", 4, 2},
      {"a\0b"s, 3, 3}, {"\U00020000\U0010FFFF", 4, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(probe.CallStatic<std::string>("echo", "(Ljava/lang/String;)Ljava/lang/String;", c.text).value(),
              c.text);
    // An echo alone could hide two errors that cancel each other out. The lengths and the bytes
    // are worked out by Java, so they check the way in by itself.
    EXPECT_EQ(probe.CallStatic<std::int32_t>("utf16Length", "(Ljava/lang/String;)I", c.text).value(),
              c.utf16Units);
    EXPECT_EQ(probe.CallStatic<std::int32_t>("codePoints", "(Ljava/lang/String;)I", c.text).value(),
              c.codePoints);
    EXPECT_EQ(probe.CallStatic<std::vector<std::uint8_t>>("utf8", "(Ljava/lang/String;)[B", c.text).value(),
              std::vector<std::uint8_t>(c.text.begin(), c.text.end()));
  }
  // Made on the Java side: U+4E2D, U+1F600 as a surrogate pair, NUL, 'z'.
  EXPECT_EQ(probe.CallStatic<std::string>("made", "()Ljava/lang/String;").value(),
            "\xE4\xB8\xAD\xF0\x9F\x98\x80\0z"s);
  // Bytes that are not UTF-8 arrive as U+FFFD instead of breaking the call.
  EXPECT_EQ(probe.CallStatic<std::string>("echo", "(Ljava/lang/String;)Ljava/lang/String;", "a\xFF").value(),
            "a\xEF\xBF\xBD");
}

TEST_F(JavaCalls, ByteArraysRoundTrip) {
  // One mebibyte, large enough to show a size limit or a partial copy that a few bytes would not.
  std::vector<std::uint8_t> large(1 << 20);
  // i * 7 alone repeats every 256 bytes, so a block copied to the wrong place could go unnoticed.
  // Adding i / 251 shifts the pattern slowly: index 0 holds 0, while index 256 holds 1792 + 1,
  // which is 1 in a byte.
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  // Besides the large array, the empty one and the bytes at the edges of the signed range: 0x80 is
  // -128 in Java and 0x7F is 127.
  for (const auto& bytes :
       {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{0x00, 0xFF, 0x80, 0x7F}, large}) {
    auto back = probe.CallStatic<std::vector<std::uint8_t>>("reversed", "([B)[B", bytes);
    ASSERT_TRUE(back);
    // Java reversed the bytes, so the result also proves that it worked on the real contents and
    // did not just hand the same array back.
    EXPECT_EQ(back.value(), std::vector<std::uint8_t>(bytes.rbegin(), bytes.rend()));
  }
  // An array made here for Java to fill, read back afterwards.
  auto array = NewByteArray(3);
  ASSERT_TRUE(array);
  // Java fills new arrays with zeros, so the expected contents are known before anything is
  // written. GetBytes and Unbox must agree on them.
  EXPECT_EQ(GetBytes(array.value()).value(), (std::vector<std::uint8_t>{0, 0, 0}));
  EXPECT_EQ(Unbox(array.value()).value().AsBytes(), (std::vector<std::uint8_t>{0, 0, 0}));
  {
    LogCapture log;
    // The class object is a valid Java object but not a byte[], and the second one is null. Both
    // must give an error, not an empty array.
    EXPECT_FALSE(GetBytes(probe.AsObject()));
    EXPECT_FALSE(GetBytes(Object()));
  }
  EXPECT_FALSE(NewByteArray(-1));
  // Java array lengths are 32-bit ints. 1 << 33 cut to 32 bits would be 0 and give an empty array,
  // so the size has to be refused before it is narrowed.
  EXPECT_FALSE(NewByteArray(std::int64_t{1} << 33));
}

TEST_F(JavaCalls, PrimitivesForReferenceParametersAreBoxed) {
  // The parameter is declared as Object, so the signature does not say which box to use; the C++
  // type of the value decides. Thus 5 becomes an Integer, while the same number as int64 becomes a
  // Long.
  auto describe = [&](const Value& value) {
    return probe.CallStatic<std::string>("describe", "(Ljava/lang/Object;)Ljava/lang/String;", value).value();
  };
  EXPECT_EQ(describe(5), "java.lang.Integer:5");
  EXPECT_EQ(describe(std::int64_t{5}), "java.lang.Long:5");
  EXPECT_EQ(describe(2.5), "java.lang.Double:2.5");
  EXPECT_EQ(describe(0.5f), "java.lang.Float:0.5");
  EXPECT_EQ(describe(true), "java.lang.Boolean:true");
  EXPECT_EQ(describe("文"), "java.lang.String:文");
  EXPECT_EQ(describe(nullptr), "null");
  // A Class handle passed as an argument stands for its java.lang.Class object.
  EXPECT_EQ(describe(probe), "java.lang.Class:class com.vantor.testing.Probe");
  // Only the start is compared, because the text of a Java array ends in a hash code that can
  // differ from run to run.
  EXPECT_EQ(describe(Value(std::vector<std::uint8_t>{1})).substr(0, 3), "[B:");
}

TEST_F(JavaCalls, JavaExceptionsBecomeErrorValues) {
  // Made before the first failing call, since the count near the end covers all of them.
  LogCapture log;
  auto failed = probe.CallStatic<std::int32_t>("fail", "(Ljava/lang/String;)I", "boom 爆");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().exception, "java.lang.IllegalStateException");
  EXPECT_EQ(failed.error().message, "java.lang.IllegalStateException: boom 爆");
  EXPECT_TRUE(log.Has(LogType::Error,
                      "[Jni] com.vantor.testing.Probe.fail(Ljava/lang/String;)I failed: "
                      "java.lang.IllegalStateException: boom 爆"));

  auto item = probe.New("()V").value();
  // null is a legal argument for a String parameter, so this call does reach Java, and the
  // exception comes from the method itself.
  EXPECT_EQ(item.Call("rename", "(Ljava/lang/String;)V", nullptr).error().exception,
            "java.lang.NullPointerException");
  EXPECT_EQ(probe.CallStatic("absent", "()V").error().exception, "java.lang.NoSuchMethodError");
  // The signature is part of the lookup: twice exists as (I)I, so asking for (J)J finds no method
  // instead of converting the argument.
  EXPECT_EQ(probe.CallStatic("twice", "(J)J", 1).error().exception, "java.lang.NoSuchMethodError");
  EXPECT_EQ(probe.GetStatic<std::int32_t>("absent", "I").error().exception, "java.lang.NoSuchFieldError");
  // The same holds for fields: count is an int, and asking for it as a String reports a missing
  // field.
  EXPECT_EQ(item.Get<std::string>("count", "Ljava/lang/String;").error().exception,
            "java.lang.NoSuchFieldError");
  EXPECT_EQ(Class::Find("com.vantor.nothing.Here").error().exception, "java.lang.NoClassDefFoundError");
  // Seven failures, seven lines: two exceptions thrown by methods, two missing methods, two
  // missing fields and one missing class.
  EXPECT_EQ(log.CountContaining(LogType::Error, "[Jni] "), 7);

  // Nothing is left pending: the next call works.
  EXPECT_EQ(probe.CallStatic<std::int32_t>("twice", "(I)I", 2).value(), 4);
}

TEST_F(JavaCalls, CallsThatDoNotFitTheirSignatureFailBeforeJava) {
  auto listener = Class::Find("com.vantor.testing.ProbeListener").value();
  auto item = probe.New("()V").value();
  struct Case {
    const char* what;
    Status status;
  };
  // Calls that return a value give a Result of some type. Keeping just the error part lets them
  // share one table with the void calls.
  auto AsStatus = [](const auto& result) { return result.ok() ? Status() : Status(result.error()); };
  LogCapture log;
  // nothing() raises this counter, and two of the cases below call it wrongly. An unchanged
  // counter afterwards proves that Java was not entered.
  auto before = probe.GetStatic<std::int32_t>("number", "I").value();
  // The calls run while the table is filled, so log and before must be declared ahead of it. The
  // loop then only looks at the stored results.
  const Case cases[] = {
      {"text for int", probe.CallStatic("twice", "(I)I", "2")},
      {"too few", probe.CallStatic("twice", "(I)I")},
      {"too many", probe.CallStatic("nothing", "()V", 1)},
      {"out of range for short", probe.CallStatic("twiceShort", "(S)S", 40000)},
      {"out of range for int", probe.CallStatic("twice", "(I)I", std::int64_t{1} << 40)},
      {"bool for int", probe.CallStatic("twice", "(I)I", true)},
      {"wrong class", probe.CallStatic("ask", "(Lcom/vantor/testing/ProbeListener;I)I", item, 1)},
      {"int for String", probe.CallStatic("echo", "(Ljava/lang/String;)Ljava/lang/String;", 3)},
      {"malformed", probe.CallStatic("twice", "(I")},
      {"malformed type", probe.CallStatic("twice", "(Q)I", 1)},
      {"void result read", AsStatus(probe.CallStatic<std::int32_t>("nothing", "()V"))},
      {"text read from int", AsStatus(probe.CallStatic<std::string>("twice", "(I)I", 1))},
      {"not ASCII", probe.CallStatic("名字", "()V")},
      {"null object", Object().Call("toString", "()Ljava/lang/String;")},
      {"null class", Class().CallStatic("x", "()V")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.status.ok());
  }
  EXPECT_EQ(probe.GetStatic<std::int32_t>("number", "I").value(), before);
  // One line for each of the 15 cases, so no refusal is silent and none is logged twice.
  EXPECT_EQ(log.CountContaining(LogType::Error, "[Jni] "), 15);
  EXPECT_TRUE(log.Has(LogType::Error,
                      "[Jni] com.vantor.testing.Probe.twice(I)I failed: argument 1: expected I, given text"));
  // Confirms the premise of the "wrong class" case: a Probe really is not a ProbeListener.
  EXPECT_FALSE(listener.IsInstance(item));
}

// Each integral parameter takes its Java type's whole range and nothing past
// either end; a refused number leaves the field as it was.
TEST_F(JavaCalls, IntegralParametersTakeTheirJavaRangeExactly) {
  // The limits are held as 64-bit numbers, so one below the lowest int and one above the highest
  // can be formed without overflow.
  struct Case {
    const char* field;
    const char* type;
    std::int64_t low, high;
  } cases[] = {{"small", "B", INT8_MIN, INT8_MAX},
               {"letter", "C", 0, UINT16_MAX},
               {"middle", "S", INT16_MIN, INT16_MAX},
               {"number", "I", INT32_MIN, INT32_MAX}};
  // The loop overwrites this counter, so its value is kept and written back at the end of the
  // test.
  const std::int32_t number = probe.GetStatic<std::int32_t>("number", "I").value();
  LogCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    // The low end is written first and the high end last. The refusal checks below rely on that:
    // they expect the field to hold c.high still.
    for (std::int64_t n : {c.low, c.high}) {
      ASSERT_TRUE(probe.SetStatic(c.field, c.type, n).ok());
      EXPECT_EQ(probe.GetStatic<std::int64_t>(c.field, c.type).value(), n);
    }
    // For a byte these are -129 and 128. Cut to 8 bits they would become 127 and -128, so the
    // second would change the field if it were narrowed and not refused.
    for (std::int64_t n : {c.low - 1, c.high + 1}) {
      Status refused = probe.SetStatic(c.field, c.type, n);
      ASSERT_FALSE(refused.ok());
      EXPECT_EQ(refused.error().message, "the number does not fit "s + c.type);
      EXPECT_EQ(probe.GetStatic<std::int64_t>(c.field, c.type).value(), c.high);
    }
  }
  // A long covers the whole range of the C++ argument, so there is no number past either end to
  // refuse, and only the two ends are tried.
  for (std::int64_t n : {INT64_MIN, INT64_MAX}) {
    ASSERT_TRUE(probe.SetStatic("big", "J", n).ok());
    EXPECT_EQ(probe.GetStatic<std::int64_t>("big", "J").value(), n);
  }
  // Four fields with two refused numbers each make eight lines.
  EXPECT_EQ(log.CountContaining(LogType::Error, "failed: the number does not fit"), 8);
  EXPECT_TRUE(probe.SetStatic("number", "I", number).ok());
}

// A reference result read out as a String, byte[] or String[] must be one;
// null reads as nothing whichever is wanted.
TEST_F(JavaCalls, ReadOutResultsMustBeOfTheirClass) {
  LogCapture log;
  // The method is declared to return Object and really returns an Integer. The signature therefore
  // allows all three reads, and the mismatch shows only when the returned object is looked at.
  const char* aNumber = "()Ljava/lang/Object;";
  EXPECT_EQ(probe.CallStatic<std::string>("aNumber", aNumber).error().message,
            "returned an object that is not a String");
  EXPECT_EQ(probe.CallStatic<std::vector<std::uint8_t>>("aNumber", aNumber).error().message,
            "returned an object that is not a byte[]");
  EXPECT_EQ(probe.CallStatic<std::vector<std::string>>("aNumber", aNumber).error().message,
            "returned an object that is not a String[]");
  EXPECT_EQ(log.CountContaining(LogType::Error, "Probe.aNumber()Ljava/lang/Object; failed: returned"), 3);
  const char* nullObject = "()Ljava/lang/Object;";
  // null belongs to no class, so the class check must let it through and give the empty form of
  // whatever type was asked for.
  EXPECT_EQ(probe.CallStatic<std::optional<std::string>>("nullObject", nullObject).value(), std::nullopt);
  EXPECT_TRUE(probe.CallStatic<std::vector<std::uint8_t>>("nullObject", nullObject).value().empty());
  EXPECT_TRUE(probe.CallStatic<std::vector<std::string>>("nullObject", nullObject).value().empty());
  EXPECT_EQ(probe.CallStatic<Value>("nullObject", nullObject).value().kind(), Value::Kind::Null);
}

// Every call runs in a local frame and handles are global references that
// go with their last copy: objects handed across are collectable afterwards.
// If local references leaked on an attached thread, nothing here could be
// collected until the thread ended.
TEST_F(JavaCalls, ObjectsHandedAcrossAreReleased) {
  auto churn = [&] {
    for (int i = 0; i < 200; ++i) {
      // tracked and echoed are handles local to one round, so both references are gone before the
      // next round begins.
      auto tracked = probe.CallStatic<Object>("tracked", "()Ljava/lang/Object;").value();
      auto echoed = probe.CallStatic<Object>("echoObject", "(Ljava/lang/Object;)Ljava/lang/Object;", tracked);
      ASSERT_TRUE(echoed.value().Is(tracked));
      // The text is read in two ways, as a string and as a Value, because each takes its own way
      // through the layer and either could leave a reference behind.
      ASSERT_EQ(probe.CallStatic<std::string>("trackedText", "()Ljava/lang/String;").value(), "tracked text");
      ASSERT_EQ(probe.CallStatic<Value>("trackedText", "()Ljava/lang/String;").value().AsString(),
                "tracked text");
    }
  };
  churn();
  // The same work on a second thread, which gets attached by its first call. Together with the run
  // on this thread that makes 400 rounds.
  std::thread other(churn);
  other.join();
  // Asked after both runs, when no C++ handle to a tracked object is left. A single forgotten
  // reference would make the number greater than 0.
  EXPECT_EQ(probe.CallStatic<std::int32_t>("stillReachable", "(J)I", 5000).value(), 0);
}

TEST_F(JavaCalls, NativeThreadsAreAttachedAndDetached) {
  std::string name;
  bool aliveInside = false;
  // The worker writes name and aliveInside without a lock. That is fine because they are read only
  // after join, which orders the two threads.
  std::thread worker([&] {
    // The thread's first call into Java is what attaches it, so the name is the one it was given
    // at that moment.
    name = probe.CallStatic<std::string>("currentThreadName", "()Ljava/lang/String;").value_or("");
    aliveInside = probe.CallStatic<bool>("threadAlive", "(Ljava/lang/String;)Z", name).value_or(false);
  });
  worker.join();
  // rfind with position 0 can match only at the start, so this is a test for the prefix; the
  // number after it depends on how many threads were attached before.
  EXPECT_EQ(name.rfind("native-thread-", 0), 0u) << name;
  EXPECT_TRUE(aliveInside);
  // The thread is detached as it ends, and join waits for that, so Java must no longer list the
  // name as alive.
  EXPECT_FALSE(probe.CallStatic<bool>("threadAlive", "(Ljava/lang/String;)Z", name).value());

  // Many threads at once share the class and id caches.
  std::atomic<int> right{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // t is captured by value because the loop goes on changing it while the thread runs.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 100; ++i) {
        // Each thread uses its own range of numbers, so an answer meant for another thread would
        // be noticed: t = 3 and i = 7 send 3007 and expect 6014. A failed call gives -1, which
        // never matches because the expected values are not negative.
        if (probe.CallStatic<std::int32_t>("twice", "(I)I", t * 1000 + i).value_or(-1) == 2 * (t * 1000 + i))
          right.fetch_add(1);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // 8 threads with 100 calls each. The total is compared after all threads are joined, so one
  // wrong or failed call anywhere shows.
  EXPECT_EQ(right.load(), 800);
}

TEST_F(JavaCalls, OptionsCannotChangeOnceTheJvmRuns) {
  LogCapture log;
  EXPECT_TRUE(Jvm::Running());
  // Even the default options are refused: what counts is that the JVM runs, not whether the
  // options differ.
  EXPECT_FALSE(Jvm::Configure(DefaultJvmOptions()));
  EXPECT_TRUE(log.Has(LogType::Warning, "[Jni] The Java VM already runs; its options stay as they are"));
  // The refusal must leave the running JVM usable, so this thread can still get its environment.
  EXPECT_NE(Jvm::Env(), nullptr);
}

}  // namespace
