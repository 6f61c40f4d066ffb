#include "runtime/lua/lua_exception.h"

namespace Runtime::Lua {

LuaException::LuaException(const std::string& text) : std::runtime_error(text) {
  auto cut = text.find("\nstack traceback:");
  message_ = cut == std::string::npos ? text : text.substr(0, cut);
}

}  // namespace Runtime::Lua
