// The scripts' view of the warm-ups, the game events and the editor-mode
// loader. Each registers a static library in the state's current module;
// the host's binding registry puts them in their slots.
#pragma once

namespace Runtime::Lua {
class LuaState;
}

namespace SrpEngine::WebGL {

// "ShaderWarmup" and "TextWarmup": Initialize(bundle), Clear(),
// WamrupAll(callback or nil), Update().
void RegisterShaderWarmup(Runtime::Lua::LuaState& state);
void RegisterTextWarmup(Runtime::Lua::LuaState& state);
// "WebGLGameEngineEvent": OnReqRoleLogin, OnRoleChangeProf, OnRoleInfoAck,
// OnRoleLevelUp, OnRequireXinShouLuaBegin, OnRequireGameLuaBegin,
// OnRequireGameLuaEnd, OnOpenLoadingSceneView, OnCloseLoadingSceneView,
// SetIsInFullScreenView.
void RegisterWebGLGameEngineEvent(Runtime::Lua::LuaState& state);
// "EditorResourceMgr": LoadObject, IsExistsAsset, LoadLevelAsync,
// CacheOrginalInstanceMapping, LoadLevelSync, SweepOriginalInstanceIdMap,
// GetAssetPath, IsCanLoadAssetInGameObj, each answering its fixed value.
void RegisterEditorResourceMgr(Runtime::Lua::LuaState& state);

}  // namespace SrpEngine::WebGL
