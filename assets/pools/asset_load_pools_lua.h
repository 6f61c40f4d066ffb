// The scripts' view of the any-type loader: the static library
// "AssetLoadPools" (LoadAsset, LoadAssetInId, TryGetAssetInId, ReleaseAsset,
// ReleaseInObj, CancleLoadAsset). The type of a load is named by a class
// table (Engine.Sprite) or a class name ("Sprite").
#pragma once

namespace Runtime::Lua {
class LuaState;
}

namespace SrpEngine::WebGL {

void RegisterAssetLoadPools(Runtime::Lua::LuaState& L);

}  // namespace SrpEngine::WebGL
