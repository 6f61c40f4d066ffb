// The scripts' view of the object attachment: the component
// "Game.GameObjectAttach" (ChangeAttachAsset, SetEffectOverrideQualityLevel,
// SetEffectOverrideCalcRenderingFlag and the variables Asset, BundleName,
// AssetName), addable by class.
#pragma once

namespace Runtime::Lua {
class LuaState;
}

namespace Game {

void RegisterGameObjectAttach(Runtime::Lua::LuaState& L);

}  // namespace Game
