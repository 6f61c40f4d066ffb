/*
 * Exposes two queries through free functions that tolerate a null manager, and the shared instance
 * through a separate accessor class.
 */
#include "host/runtime_gui_mgr_lua.h"

#include <memory>

#include "host/runtime_gui_mgr.h"
#include "runtime/lua/lua_runtime.h"

namespace {

// The class of the lazily created singleton's accessor.
struct SingletonRuntimeGUIMgr {};

std::shared_ptr<RuntimeGUIMgr> GuiInstance() { return RuntimeGUIMgr::Instance(); }
bool IsGUIOpening(RuntimeGUIMgr* mgr) { return mgr && mgr->IsGUIOpening(); }
// Without a manager the answer is the same -1 the manager itself gives, so scripts see one value
// for no speed.
float GetGameSpeed(RuntimeGUIMgr* mgr) { return mgr ? mgr->GetGameSpeed() : -1.0f; }

}  // namespace

void RegisterRuntimeGUIMgr(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  L.BeginClass<RuntimeGUIMgr>("RuntimeGUIMgr");
  L.RegFunction("IsGUIOpening", Function<&IsGUIOpening>);
  L.RegFunction("GetGameSpeed", Function<&GetGameSpeed>);
  L.EndClass();
}

void RegisterSingletonRuntimeGUIMgr(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  L.BeginClass<SingletonRuntimeGUIMgr>("Singleton_RuntimeGUIMgr");
  // The null second accessor means no setter is supplied.
  L.RegVar("Instance", Function<&GuiInstance>, nullptr);
  L.EndClass();
}
