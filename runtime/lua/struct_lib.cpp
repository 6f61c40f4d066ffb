// The "struct" module: pack(fmt, ...), unpack(fmt, data [, init]) and
// size(fmt) over binary strings.
//
// Format letters: "<" little endian, ">" big endian, "=" native, "!n" align
// to at most n bytes ("!" alone: natural alignment, 8), "x" one zero byte,
// "b"/"B" signed/unsigned char, "h"/"H" short, "l"/"L" long (8 bytes),
// "i"/"I" int with an optional size 1-8 (default 4), "T" size_t, "f" float,
// "d"/"n" double, "cN" N chars ("c0" takes its length from the value, or on
// unpack from the previous result), "s" and "z" zero-terminated strings.
// Spaces are ignored. Integers wrap to their size on pack; unpack refuses
// data that ends early.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "runtime/lua/int64.h"
#include "runtime/lua/internal.h"

namespace Runtime::Lua::detail {
namespace {

constexpr std::size_t kNaturalAlign = 8;
constexpr std::size_t kMaxCount = 1u << 30;  // bound for "cN" and "!N"

// Marks change this while the format is read, so they affect only the options after them. With
// maxAlign at 1, nothing is padded until a "!" raises it.
struct Header {
  bool little = true;
  std::size_t maxAlign = 1;
};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Moves the caller's fmt past the digits. Without a digit it returns fallback, so "i" means 4
// bytes, while "i0" yields 0 and is refused by the caller. The bound is tested after each digit,
// which keeps n small before the next multiplication.
std::size_t ReadCount(lua_State* L, const char** fmt, std::size_t fallback) {
  if (!IsDigit(**fmt)) return fallback;
  std::size_t n = 0;
  while (IsDigit(**fmt)) {
    n = n * 10 + static_cast<std::size_t>(*(*fmt)++ - '0');
    if (n > kMaxCount) luaL_error(L, "size in format is too large");
  }
  return n;
}

// Size of the option `opt` (after its letter), or 0 for marks.
std::size_t OptionSize(lua_State* L, char opt, const char** fmt, Header& h) {
  switch (opt) {
    case 'b':
    case 'B':
    case 'x': return 1;
    case 'h':
    case 'H': return 2;
    case 'l':
    case 'L': return 8;
    case 'T': return sizeof(std::size_t);
    case 'f': return 4;
    case 'd':
    case 'n': return 8;
    case 'c': return ReadCount(L, fmt, 1);
    case 's':
    case 'z': return 0;
    case 'i':
    case 'I': {
      std::size_t n = ReadCount(L, fmt, 4);
      if (n < 1 || n > 8) luaL_error(L, "integral size %d is out of limits [1,8]", static_cast<int>(n));
      return n;
    }
    case '<': h.little = true; return 0;
    case '>': h.little = false; return 0;
    case '=': h.little = true; return 0;  // every target we build for is little endian
    case '!': {
      std::size_t a = ReadCount(L, fmt, kNaturalAlign);
      // a & (a - 1) clears the lowest set bit: 8 & 7 is 0, but 6 & 5 is 4. Zero would pass that
      // test, so it is refused separately.
      if (a == 0 || (a & (a - 1)) != 0 || a > 16)
        luaL_error(L, "alignment %d is not a power of 2 up to 16", static_cast<int>(a));
      h.maxAlign = a;
      return 0;
    }
    case ' ': return 0;
    default: {
      char text[2] = {opt, 0};
      luaL_error(L, "invalid format option '%s'", text);
      return 0;
    }
  }
}

bool IsAligned(char opt) {
  // strchr would also match a zero byte, but the format loops stop before passing one. The letters
  // left out, such as "x" and "c", are never padded.
  return std::strchr("bBhHlLTiIfdn", opt) != nullptr;
}

// The alignment is the smaller of size and maxAlign. After "!", a 4-byte int at offset 5 has align
// 4 and 5 & 3 is 1, so 3 bytes are added; at offset 8 the outer mask turns 4 into 0.
std::size_t Padding(std::size_t offset, const Header& h, char opt, std::size_t size) {
  if (!IsAligned(opt) || size <= 1) return 0;
  std::size_t align = size < h.maxAlign ? size : h.maxAlign;
  if (align <= 1) return 0;
  return (align - (offset & (align - 1))) & (align - 1);
}

// Writes only the low bytes, which is what makes integers wrap: 300 is 0x12c, so as one byte it
// goes out as 0x2c, or 44. size must not exceed the 8 bytes of out.
void PutBytes(luaL_Buffer* b, std::uint64_t bits, std::size_t size, bool little) {
  char out[8];
  for (std::size_t i = 0; i < size; ++i) {
    char byte = static_cast<char>((bits >> (8 * i)) & 0xff);
    out[little ? i : size - 1 - i] = byte;
  }
  luaL_addlstring(b, out, size);
}

std::uint64_t GetBytes(const char* p, std::size_t size, bool little) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < size; ++i) {
    // Read as unsigned, so that a byte of 0x80 or more does not spread its sign over the higher
    // bits.
    auto byte = static_cast<unsigned char>(p[little ? i : size - 1 - i]);
    bits |= static_cast<std::uint64_t>(byte) << (8 * i);
  }
  return bits;
}

std::uint64_t IntegerArg(lua_State* L, int arg) {
  if (IsInt64(L, arg)) return static_cast<std::uint64_t>(ToInt64(L, arg));
  double d = luaL_checknumber(L, arg);
  if (!std::isfinite(d)) luaL_argerror(L, arg, "integer value is not finite");
  // Rounds toward zero, so -0.5 becomes -0.0, passes the d >= 0 test and packs as 0.
  d = std::trunc(d);
  if (d >= 0) {
    if (d >= 18446744073709551616.0) luaL_argerror(L, arg, "integer value out of range");
    return static_cast<std::uint64_t>(d);
  }
  if (d < -9223372036854775808.0) luaL_argerror(L, arg, "integer value out of range");
  // A negative double cannot be cast straight to an unsigned type with a defined result, so it
  // goes through int64; -1 becomes all one bits.
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(d));
}

// total tracks the bytes written so far, because padding depends on the offset from the start of
// the result. Cases that learn their length from the argument must update size before the loop
// adds it.
int Pack(lua_State* L) {
  const char* fmt = luaL_checkstring(L, 1);
  Header h;
  luaL_Buffer b;
  int arg = 2;
  std::size_t total = 0;
  luaL_buffinit(L, &b);
  while (*fmt) {
    char opt = *fmt++;
    std::size_t size = OptionSize(L, opt, &fmt, h);
    std::size_t pad = Padding(total, h, opt, size);
    total += pad;
    while (pad-- > 0) luaL_addchar(&b, '\0');
    switch (opt) {
      case 'b':
      case 'B':
      case 'h':
      case 'H':
      case 'l':
      case 'L':
      case 'T':
      case 'i':
      case 'I': PutBytes(&b, IntegerArg(L, arg++), size, h.little); break;
      case 'x': luaL_addchar(&b, '\0'); break;
      case 'f': {
        double d = luaL_checknumber(L, arg++);
        constexpr double kMax = std::numeric_limits<float>::max();
        // Casting a double beyond the float range is undefined, so such values become infinities
        // first. NaN fails both comparisons and takes the plain cast.
        float f = d > kMax    ? std::numeric_limits<float>::infinity()
                  : d < -kMax ? -std::numeric_limits<float>::infinity()
                              : static_cast<float>(d);
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        PutBytes(&b, bits, 4, h.little);
        break;
      }
      case 'd':
      case 'n': {
        double d = luaL_checknumber(L, arg++);
        std::uint64_t bits;
        std::memcpy(&bits, &d, 8);
        PutBytes(&b, bits, 8, h.little);
        break;
      }
      case 'c': {
        std::size_t len = 0;
        const char* s = luaL_checklstring(L, arg, &len);
        // "c0" takes the whole string, while "c3" writes just "abc" from "abcd" and refuses "ab".
        if (size == 0) size = len;
        luaL_argcheck(L, len >= size, arg, "string too short");
        luaL_addlstring(&b, s, size);
        ++arg;
        break;
      }
      case 's':
      case 'z': {
        std::size_t len = 0;
        const char* s = luaL_checklstring(L, arg, &len);
        // An inner zero would end the string early on unpack. Copying len + 1 bytes includes the
        // zero that Lua keeps after its strings.
        luaL_argcheck(L, std::strlen(s) == len, arg, "string contains zeros");
        luaL_addlstring(&b, s, len + 1);
        size = len + 1;
        ++arg;
        break;
      }
      default: break;
    }
    total += size;
  }
  luaL_pushresult(&b);
  return 1;
}

// pos is a zero-based offset into data. The last result is the one-based position after what was
// read, usable as init for a following call. Padding counts from the start of data, not from init.
int Unpack(lua_State* L) {
  const char* fmt = luaL_checkstring(L, 1);
  std::size_t length = 0;
  const char* data = luaL_checklstring(L, 2, &length);
  double init = luaL_optnumber(L, 3, 1);
  // length + 1 is allowed, so empty data works with the default init. NaN fails the comparisons
  // and is refused too.
  luaL_argcheck(L, init >= 1 && init <= static_cast<double>(length) + 1, 3, "offset out of range");
  auto pos = static_cast<std::size_t>(init) - 1;
  Header h;
  int results = 0;
  // Drops init, so results start right above data and the stack top is the latest result once
  // there is one.
  lua_settop(L, 2);
  while (*fmt) {
    char opt = *fmt++;
    std::size_t size = OptionSize(L, opt, &fmt, h);
    pos += Padding(pos, h, opt, size);
    luaL_checkstack(L, 2, "too many results");
    // The length is popped and not returned: "Bc0" on a byte 3 followed by "abc" reads 3, replaces
    // it with "abc", and returns "abc" and 5.
    if (opt == 'c' && size == 0) {
      // "c0": the length is the previous result.
      if (results == 0 || lua_type(L, -1) != LUA_TNUMBER) luaL_error(L, "format 'c0' needs a previous size");
      double n = lua_tonumber(L, -1);
      if (!(n >= 0 && n <= static_cast<double>(length))) luaL_error(L, "data string too short");
      size = static_cast<std::size_t>(n);
      lua_pop(L, 1);
      --results;
    }
    if (opt == 's' || opt == 'z') {
      const void* end = pos <= length ? std::memchr(data + pos, 0, length - pos) : nullptr;
      if (!end) luaL_error(L, "unfinished string in data");
      size = static_cast<std::size_t>(static_cast<const char*>(end) - (data + pos)) + 1;
    }
    // Padding can carry pos past the end, so pos is tested first; otherwise length - pos would
    // wrap to a huge value.
    if (pos > length || size > length - pos) luaL_error(L, "data string too short");
    switch (opt) {
      case 'b':
      case 'h':
      case 'l':
      case 'i': {
        std::uint64_t bits = GetBytes(data + pos, size, h.little);
        // One byte 0xff has bit 7 set, so the bits above it are filled and the result is -1. Eight
        // bytes need no extension, and a shift by 64 would be undefined.
        if (size < 8 && (bits >> (8 * size - 1)) & 1) bits |= ~0ull << (8 * size);  // sign-extend
        lua_pushnumber(L, static_cast<lua_Number>(static_cast<std::int64_t>(bits)));
        ++results;
        break;
      }
      case 'B':
      case 'H':
      case 'L':
      case 'T':
      case 'I':
        lua_pushnumber(L, static_cast<lua_Number>(GetBytes(data + pos, size, h.little)));
        ++results;
        break;
      case 'f': {
        auto bits = static_cast<std::uint32_t>(GetBytes(data + pos, 4, h.little));
        float f;
        std::memcpy(&f, &bits, 4);
        lua_pushnumber(L, f);
        ++results;
        break;
      }
      case 'd':
      case 'n': {
        std::uint64_t bits = GetBytes(data + pos, 8, h.little);
        double d;
        std::memcpy(&d, &bits, 8);
        lua_pushnumber(L, d);
        ++results;
        break;
      }
      case 'c':
        lua_pushlstring(L, data + pos, size);
        ++results;
        break;
      case 's':
      case 'z':
        // size includes the terminating zero, so pos moves past it while the result leaves it out.
        lua_pushlstring(L, data + pos, size - 1);
        ++results;
        break;
      default: break;
    }
    pos += size;
  }
  lua_pushnumber(L, static_cast<lua_Number>(pos + 1));
  return results + 1;
}

// Adds padding as Pack does: "!bi" gives 1 + 3 + 4 = 8, while "bi" gives 5.
int Size(lua_State* L) {
  const char* fmt = luaL_checkstring(L, 1);
  Header h;
  std::size_t total = 0;
  while (*fmt) {
    char opt = *fmt++;
    std::size_t size = OptionSize(L, opt, &fmt, h);
    if (opt == 's' || opt == 'z' || (opt == 'c' && size == 0)) {
      luaL_argerror(L, 1, "options 'c0', 's' and 'z' have undefined sizes");
    }
    total += Padding(total, h, opt, size) + size;
  }
  lua_pushnumber(L, static_cast<lua_Number>(total));
  return 1;
}

}  // namespace

int OpenStruct(lua_State* L) {
  const luaL_Reg lib[] = {{"pack", Pack}, {"unpack", Unpack}, {"size", Size}, {nullptr, nullptr}};
  lua_createtable(L, 0, 3);
  luaL_setfuncs(L, lib, 0);
  return 1;
}

}  // namespace Runtime::Lua::detail
