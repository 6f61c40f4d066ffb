#include "host/lua_binding_re_register.h"

#include "host/lua_binder.h"
#include "host/lua_binding_profile.h"
#include "runtime/lua/lua_runtime.h"

using namespace Runtime::Lua;

namespace {

void BeginSample(std::string_view flag) {
  LuaBindingProfile::AddProfileBeginSample(flag);
}
void BeginSampleAt(std::string_view flag, LuaBindingProfile::Level level) {
  LuaBindingProfile::AddProfileBeginSample(flag, level);
}

// The class made while the state is built has its own key: the registry
// makes the full class later, whose table then replaces this one at the root.
struct EarlyProfileClass {};

}  // namespace

void LuaBindingReRegister::Register(LuaState& L) {
  L.BeginModule(nullptr);
  L.BeginModule(kEngineLuaModule);
  L.BeginClass<Runtime::Object>("Object");
  L.EndClass();
  L.EndModule();
  L.BeginClass(TypeKey<EarlyProfileClass>(), nullptr, "LuaBindingProfile");
  L.RegFunction("AddProfileBeginSample", Overloads<&BeginSample, &BeginSampleAt>);
  L.RegFunction("New", Construct<LuaBindingProfile>);
  L.EndClass();
  L.EndModule();
}
