/*
 * Binds the material manager to scripts: the instance getter pushes a handle to the one manager,
 * and the registration wraps its member functions between BeginClass and EndClass.
 */
#include "assets/attach/material_mgr_lua.h"

#include <memory>

#include "assets/attach/material_mgr.h"
#include "runtime/lua/lua_runtime.h"

namespace SrpEngine::WebGL {
namespace {

int MaterialMgrInstance(lua_State* L) {
  // The manager lives for the whole process: the handle owns nothing.
  Runtime::Lua::Push(L, std::shared_ptr<MaterialMgr>(std::shared_ptr<void>(), &MaterialMgr::Instance()));
  // Lua reads this as the number of results on the stack, here the one handle.
  return 1;
}

}  // namespace

void RegisterMaterialMgr(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  L.BeginClass<MaterialMgr>("MaterialMgr");
  L.RegVar("Instance", MaterialMgrInstance, nullptr);
  L.RegFunction("GetClonedMaterial", Function<&MaterialMgr::GetClonedMaterial>);
  L.RegFunction("ResumeSharedMaterials", Function<&MaterialMgr::ResumeSharedMaterials>);
  L.RegFunction("Update", Function<&MaterialMgr::Update>);
  L.RegFunction("OnGameStop", Function<&MaterialMgr::OnGameStop>);
  L.EndClass();
}

}  // namespace SrpEngine::WebGL
