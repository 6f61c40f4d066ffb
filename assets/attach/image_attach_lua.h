// The scripts' view of the picture attaches: the components "RawImageAttach"
// (LoadTextureInId, LoadTextureInIdV2, Clear, guid, assetName),
// "ImageAttach" (LoadSprite, LoadSpriteInId, LoadSpriteInIdV2,
// SetImageEnabled, Clear, assetName) and "SpriteAttach" (LoadSprite, guid),
// each addable by class.
#pragma once

namespace Runtime::Lua {
class LuaState;
}

namespace SrpEngine::WebGL {

void RegisterRawImageAttach(Runtime::Lua::LuaState& L);
void RegisterImageAttach(Runtime::Lua::LuaState& L);
void RegisterSpriteAttach(Runtime::Lua::LuaState& L);

}  // namespace SrpEngine::WebGL
