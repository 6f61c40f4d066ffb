/*
 * Guards a scope's Lua stack: the constructor works out the height the scope must end with, and
 * the destructor counts and logs a mismatch instead of raising.
 */
#include "runtime/lua/stack_check.h"

#include <atomic>
#include <cstdarg>

#include "runtime/log.h"

namespace Runtime::Lua {
namespace {
std::atomic<int> failures{0};
}

StackCheck::StackCheck(lua_State* L, int expectedDiff, const char* file, int line)
    : L_(L), expectedTop_(lua_gettop(L) + expectedDiff), file_(file), line_(line) {}

StackCheck::~StackCheck() {
  if (!L_) return;
  int top = lua_gettop(L_);
  if (top != expectedTop_) {
    ++failures;
    Debug::LogFormat(LogType::Error, "Lua stack check failed at {0}:{1}: top is {2}, expected {3}", file_,
                     line_, top, expectedTop_);
  }
}

int StackCheck::Error(const char* format, ...) {
  // Disarm clears L_, so the state is copied first for the push and the raise.
  lua_State* L = L_;
  Disarm();
  va_list args;
  va_start(args, format);
  lua_pushvfstring(L, format, args);
  va_end(args);
  return lua_error(L);
}

int StackCheck::FailureCount() {
  return failures.load();
}

}  // namespace Runtime::Lua
