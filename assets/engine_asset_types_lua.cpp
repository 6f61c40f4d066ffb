/*
 * Makes engine types known to the scripts, one registration function per type, so that a caller
 * can register each separately. All but SpriteAtlas go through one template that opens a class and
 * closes it again without adding functions.
 */
#include "assets/engine_asset_types_lua.h"

#include "runtime/assets/animation_assets.h"
#include "runtime/assets/sprite.h"
#include "runtime/lua/lua_runtime.h"
#include "runtime/render/material.h"
#include "runtime/render/mesh.h"
#include "runtime/render/renderer.h"
#include "runtime/render/texture.h"

namespace SrpEngine::WebGL {
namespace {

// Base is the parent the script class is registered with, so it should name the nearest registered
// type: Texture2D gives Texture, not Object.
template <class T, class Base>
void EngineClass(Runtime::Lua::LuaState& L, const char* name) {
  L.BeginClass<T, Base>(name);
  L.EndClass();
}

}  // namespace

void RegisterRenderer(Runtime::Lua::LuaState& L) {
  EngineClass<Runtime::Renderer, Runtime::Component>(L, "Renderer");
}
void RegisterMaterial(Runtime::Lua::LuaState& L) {
  EngineClass<Runtime::Material, Runtime::Object>(L, "Material");
}
void RegisterTexture(Runtime::Lua::LuaState& L) {
  EngineClass<Runtime::Texture, Runtime::Object>(L, "Texture");
}
void RegisterTexture2D(Runtime::Lua::LuaState& L) {
  EngineClass<Runtime::Texture2D, Runtime::Texture>(L, "Texture2D");
}
void RegisterSprite(Runtime::Lua::LuaState& L) {
  EngineClass<Runtime::Sprite, Runtime::Object>(L, "Sprite");
}
void RegisterSpriteAtlas(Runtime::Lua::LuaState& L) {
  // Written out because EngineClass leaves no room for a function between BeginClass and EndClass.
  L.BeginClass<Runtime::SpriteAtlas, Runtime::Object>("SpriteAtlas");
  L.RegFunction("GetSprite", Runtime::Lua::Function<&Runtime::SpriteAtlas::GetSprite>);
  L.EndClass();
}
void RegisterMesh(Runtime::Lua::LuaState& L) {
  EngineClass<Runtime::Mesh, Runtime::Object>(L, "Mesh");
}
void RegisterAnimationClip(Runtime::Lua::LuaState& L) {
  EngineClass<Runtime::AnimationClip, Runtime::Object>(L, "AnimationClip");
}
void RegisterMeshRenderer(Runtime::Lua::LuaState& L) {
  // Has Renderer as its parent, which itself is registered under Component.
  EngineClass<Runtime::MeshRenderer, Runtime::Renderer>(L, "MeshRenderer");
}

}  // namespace SrpEngine::WebGL
