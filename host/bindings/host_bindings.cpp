// Script API of the game host: LuaConsole, LuaUInt64, LuaBindingCall and
// LuaBindingProfile.
#include "host/bindings/bindings.h"
#include "host/lua_binding_call.h"
#include "host/lua_binding_profile.h"
#include "host/lua_console.h"
#include "host/lua_uint64.h"
#include "runtime/lua/lua_runtime.h"

using namespace Runtime::Lua;

namespace {

using Level = LuaBindingProfile::Level;

void BeginSample(std::string_view flag) {
  LuaBindingProfile::AddProfileBeginSample(flag);
}
void BeginSampleAt(std::string_view flag, Level level) {
  LuaBindingProfile::AddProfileBeginSample(flag, level);
}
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

namespace HostBindings {

void ProvideHostBindings(LuaBindingTable& table) {
  table.Provide("LuaConsole", [](LuaState& L) {
    L.BeginStaticLibs("LuaConsole");
    L.RegFunction("SendLuaCmdToCSharp", Function<&LuaConsole::SendLuaCmdToCSharp>);
    L.EndStaticLibs();
  });
  table.Provide("LuaUInt64", [](LuaState& L) {
    L.BeginClass<LuaUInt64>("LuaUInt64");
    L.RegFunction("RShift", Function<&LuaUInt64::RShift>);
    L.RegFunction("DAnd", Function<&LuaUInt64::DAnd>);
    L.RegFunction("LongLongToLuaNumber", Function<&LuaUInt64::LongLongToLuaNumber>);
    L.EndClass();
  });
  table.Provide("LuaBindingCall", [](LuaState& L) {
    L.BeginClass<LuaBindingCall>("LuaBindingCall");
    L.RegFunction("SetGoName", Function<&LuaBindingCall::SetGoName>);
    L.EndClass();
  });
  table.Provide("LuaBindingProfile", [](LuaState& L) {
    L.BeginClass<LuaBindingProfile>("LuaBindingProfile");
    L.RegFunction("AddProfileBeginSample", Overloads<&BeginSample, &BeginSampleAt>);
    L.RegFunction("AddProfileEndSample", Overloads<&EndSampleNone, &EndSample, &EndSampleAt>);
    L.RegFunction("AddLuaProfileBeginSample", Function<&LuaBindingProfile::AddLuaProfileBeginSample>);
    L.RegFunction("AddLuaProfileEndSample", Function<&LuaBindingProfile::AddLuaProfileEndSample>);
    L.EndClass();
  });
}

}  // namespace HostBindings
