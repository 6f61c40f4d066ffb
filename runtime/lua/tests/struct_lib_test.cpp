/*
 * Checks the struct library from Lua: packing, unpacking, sizes and error reports. Each test walks
 * a table of cases whose Lua text is placed in a chunk and run through Bytes or Eval. Packed
 * results are compared as hex, which keeps zero and unprintable bytes visible in a failure
 * message.
 */
#include <string>

#include "runtime/lua/tests/lua_test.h"

namespace LuaTest {
namespace {

// Writes two lowercase digits per byte with a space between bytes: "ab" gives "61 62", and an
// empty string stays empty. The loop variable must be unsigned, since a negative char would index
// outside digits.
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

using StructTest = LuaFixture;

TEST_F(StructTest, PackMatchesKnownBytes) {
  // Alignment applies only after '!': '!4<bi4' puts three zero bytes behind the b so that the i4
  // starts at offset 4, while '<bxh' has just the one zero that x asks for. 'c3' cuts the text to
  // three bytes and 'c0' takes all of it.
  struct Case {
    const char* call;
    const char* hex;
  } cases[] = {
      {"'<i4', 1", "01 00 00 00"},
      {"'>i4', 1", "00 00 00 01"},
      {"'>h', -2", "ff fe"},
      {"'<H', 65535", "ff ff"},
      {"'b', -1", "ff"},
      {"'B', 257", "01"},  // wraps to the size
      {"'<i3', -2", "fe ff ff"},
      {"'<I8', 2^53", "00 00 00 00 00 00 20 00"},
      {"'<l', -1", "ff ff ff ff ff ff ff ff"},
      {"'<d', 1.5", "00 00 00 00 00 00 f8 3f"},
      {"'>f', 1.0", "3f 80 00 00"},
      {"'<bxh', 1, 2", "01 00 02 00"},
      {"'!4<bi4', 1, 2", "01 00 00 00 02 00 00 00"},
      {"'!<bd', 1, 0", "01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      {"'s', 'ab'", "61 62 00"},
      {"'z', 'ab'", "61 62 00"},
      {"'c3', 'abcdef'", "61 62 63"},
      {"'c0', 'xyz'", "78 79 7a"},
      {"'<i4', int64.new('-2')", "fe ff ff ff"},
      {"'<I8', int64.new('-1')", "ff ff ff ff ff ff ff ff"},
      {"'> I2 B', 258, 3", "01 02 03"},
  };
  for (const Case& c : cases) {
    // Bytes is needed here because Eval copies its result as a C string and would stop at the
    // first zero byte.
    EXPECT_EQ(Hex(Bytes(std::string("struct.pack(") + c.call + ")")), c.hex) << c.call;
  }
}

TEST_F(StructTest, UnpackKnownBytesAndNextPosition) {
  // The last value in each list is the 1-based position after the data read. '>I2' on bytes 1 and
  // 2 gives 1 * 256 + 2 = 258, then 3. In '<Bc0' the B serves as the length of c0 and is not
  // returned: 3 selects "abc", and the next position is 5.
  struct Case {
    const char* call;
    const char* values;
  } cases[] = {
      {"'>I2', '\\1\\2'", "258,3"},
      {"'<i4', '\\254\\255\\255\\255'", "-2,5"},
      {"'<i3', '\\254\\255\\255'", "-2,4"},
      {"'b', '\\255'", "-1,2"},
      {"'s', 'ab\\0cd'", "ab,4"},
      {"'<Bc0', '\\3abcd'", "abc,5"},
      {"'!4<bi4', struct.pack('!4<bi4', 1, 2)", "1,2,9"},
      {"'<d', struct.pack('<d', 1.5)", "1.5,9"},
      {"'>f', struct.pack('>f', -0.25)", "-0.25,5"},
      {"'B', '\\1\\2', 2", "2,3"},
      {"'c2x', 'abc'", "ab,4"},
  };
  for (const Case& c : cases) {
    // Eval shows a single value, so this wrapper joins all results of unpack into one
    // comma-separated string.
    std::string code = std::string(
                           "(function(...) local t = {...} for i = 1, #t do t[i] = tostring(t[i]) end "
                           "return table.concat(t, ',') end)(struct.unpack(") +
                       c.call + "))";
    EXPECT_EQ(Eval(code), c.values) << c.call;
  }
}

// Without '!' fields are packed tightly: 4 + 2 = 6. With it padding counts too: 1 + 3 + 4 = 8, and
// 1 + 7 + 8 = 16.
TEST_F(StructTest, Size) {
  EXPECT_EQ(Eval("struct.size('<i4h')"), "6");
  EXPECT_EQ(Eval("struct.size('!4bi4')"), "8");
  EXPECT_EQ(Eval("struct.size('!bd')"), "16");
  EXPECT_EQ(Eval("struct.size('c10i')"), "14");
}

TEST_F(StructTest, BadFormatsAndShortDataRaise) {
  // error is a fragment looked for anywhere in the message. Positions count from 1, so offset 0 is
  // refused, as is 4 on two bytes of data.
  struct Case {
    const char* call;
    const char* error;
  } cases[] = {
      {"struct.pack('q', 1)", "invalid format option 'q'"},
      {"struct.pack('i9', 1)", "integral size 9 is out of limits [1,8]"},
      {"struct.pack('i0', 1)", "integral size 0 is out of limits [1,8]"},
      {"struct.pack('!3i', 1)", "alignment 3 is not a power of 2"},
      {"struct.pack('i', 0/0)", "not finite"},
      {"struct.pack('i')", "number expected, got no value"},
      {"struct.pack('s', 'a\\0b')", "string contains zeros"},
      {"struct.pack('c5', 'ab')", "string too short"},
      {"struct.pack('c99999999999', 'ab')", "size in format is too large"},
      {"struct.unpack('i4', 'ab')", "data string too short"},
      {"struct.unpack('<Bc0', '\\9ab')", "data string too short"},
      {"struct.unpack('c0', 'abc')", "needs a previous size"},
      {"struct.unpack('s', 'ab')", "unfinished string in data"},
      {"struct.unpack('B', 'ab', 4)", "offset out of range"},
      {"struct.unpack('B', 'ab', 0)", "offset out of range"},
      {"struct.size('s')", "undefined sizes"},
  };
  for (const Case& c : cases) {
    std::string result = Eval(c.call);
    EXPECT_NE(result.find(c.error), std::string::npos) << c.call << " -> " << result;
    // rfind with position 0 tests the prefix only. It tells an error raised by the call from a
    // chunk that did not compile, which Eval marks "compile error: ".
    EXPECT_EQ(result.rfind("error: ", 0), 0u) << c.call;
  }
}

}  // namespace
}  // namespace LuaTest
