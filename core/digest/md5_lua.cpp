/*
 * Binds the digest functions into two static script libraries. Text hashing is bound directly,
 * while file hashing goes through a wrapper.
 */
#include "core/digest/md5_lua.h"

#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "core/digest/md5.h"
#include "runtime/lua/lua_runtime.h"

namespace {

// Turns a failure returned as a value into an exception carrying the same message, so scripts
// receive the plain number on success.
std::uint32_t Md5FromFile(std::string_view path) {
  DigestResult<std::uint32_t> result = ::MD5::GetMD5FromFile(std::filesystem::path(path));
  if (!result.Ok()) throw std::runtime_error(result.error);
  return *result.value;
}

}  // namespace

void RegisterMD5(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  L.BeginStaticLibs("MD5");
  L.RegFunction("GetMD5FromString", Function<&::MD5::GetMD5FromString>);
  L.RegFunction("GetMD5FromFile", Function<&Md5FromFile>);
  L.EndStaticLibs();
}

void RegisterMD52(Runtime::Lua::LuaState& L) {
  L.BeginStaticLibs("MD52");
  L.RegFunction("GetMD5", Runtime::Lua::Function<&MD52::GetMD5>);
  L.EndStaticLibs();
}
