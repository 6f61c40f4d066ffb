// The scripts' view of the material manager: the class "MaterialMgr"
// (Instance, GetClonedMaterial, ResumeSharedMaterials, Update, OnGameStop).
#pragma once

namespace Runtime::Lua {
class LuaState;
}

namespace SrpEngine::WebGL {

void RegisterMaterialMgr(Runtime::Lua::LuaState& L);

}  // namespace SrpEngine::WebGL
