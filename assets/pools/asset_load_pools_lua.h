// The scripts' view of the any-type loader: the static library
// "AssetLoadPools" (LoadAsset, LoadAssetInId, TryGetAssetInId, ReleaseAsset,
// ReleaseInObj, CancleLoadAsset). The type of a load is named by a class
// table (Engine.Sprite) or a class name ("Sprite").
#pragma once

#include <string_view>

namespace Runtime {
class Type;
}
namespace Runtime::Lua {
class LuaState;
}

namespace SrpEngine::WebGL {

void RegisterAssetLoadPools(Runtime::Lua::LuaState& L);

// Lets the scripts name one more type for a load: the asset types of the
// subsystems above this layer (audio's sound definitions), added when they
// register their types. A name already known keeps its type.
void AddLoadableAssetType(std::string_view name, const Runtime::Type& type);

}  // namespace SrpEngine::WebGL
