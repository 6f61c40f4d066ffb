/*
 * Separates a Lua error's message from its traceback and keeps a process-wide count of logged
 * errors.
 */
#include "runtime/lua/lua_exception.h"

#include <atomic>

namespace Runtime::Lua {

LuaException::LuaException(const std::string& text) : std::runtime_error(text) {
  auto cut = text.find("\nstack traceback:");
  message_ = cut == std::string::npos ? text : text.substr(0, cut);
}

namespace {
std::atomic<std::int64_t> loggedLuaErrors{0};
}  // namespace

// Relaxed order is enough for a lone counter that guards no other data.
void NoteLoggedLuaError() { loggedLuaErrors.fetch_add(1, std::memory_order_relaxed); }
std::int64_t LoggedLuaErrors() { return loggedLuaErrors.load(std::memory_order_relaxed); }

}  // namespace Runtime::Lua
