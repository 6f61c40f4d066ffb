/*
 * Registers the profiling class through small wrappers, one for each number of arguments a script
 * may pass. They are needed because a function pointer carries no default arguments, so the
 * optional level has to become a separate function.
 */
#include "host/lua_binding_profile_lua.h"

#include <string_view>

#include "host/lua_binding_profile.h"
#include "runtime/lua/lua_runtime.h"

namespace {

using Level = LuaBindingProfile::Level;

void BeginSample(std::string_view flag) {
  LuaBindingProfile::AddProfileBeginSample(flag);
}
void BeginSampleAt(std::string_view flag, Level level) {
  LuaBindingProfile::AddProfileBeginSample(flag, level);
}
// The form without a name, which closes no sample.
void EndSampleNone() {
  LuaBindingProfile::AddProfileEndSample();
}
void EndSample(std::string_view flag) {
  LuaBindingProfile::AddProfileEndSample(flag);
}
void EndSampleAt(std::string_view flag, Level level) {
  LuaBindingProfile::AddProfileEndSample(flag, level);
}

}  // namespace

void RegisterLuaBindingProfile(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  L.BeginClass<LuaBindingProfile>("LuaBindingProfile");
  L.RegFunction("AddProfileBeginSample", Overloads<&BeginSample, &BeginSampleAt>);
  L.RegFunction("AddProfileEndSample", Overloads<&EndSampleNone, &EndSample, &EndSampleAt>);
  // The Lua samples have one form each, without defaults, so they are registered directly.
  L.RegFunction("AddLuaProfileBeginSample", Function<&LuaBindingProfile::AddLuaProfileBeginSample>);
  L.RegFunction("AddLuaProfileEndSample", Function<&LuaBindingProfile::AddLuaProfileEndSample>);
  L.EndClass();
}
