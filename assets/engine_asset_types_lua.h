// The engine's asset types as the scripts name them (the type of a load, the
// result of one): classes without members of their own in the "Engine"
// module, apart from SpriteAtlas.GetSprite. "Engine.MeshRenderer" is opened
// on first use.
#pragma once

namespace Runtime::Lua {
class LuaState;
}

namespace SrpEngine::WebGL {

void RegisterRenderer(Runtime::Lua::LuaState& L);
void RegisterMaterial(Runtime::Lua::LuaState& L);
void RegisterTexture(Runtime::Lua::LuaState& L);
void RegisterTexture2D(Runtime::Lua::LuaState& L);
void RegisterSprite(Runtime::Lua::LuaState& L);
void RegisterSpriteAtlas(Runtime::Lua::LuaState& L);
void RegisterMesh(Runtime::Lua::LuaState& L);
void RegisterAnimationClip(Runtime::Lua::LuaState& L);
void RegisterMeshRenderer(Runtime::Lua::LuaState& L);

}  // namespace SrpEngine::WebGL
