/*
 * Binds two scene components to Lua, the minimap camera and the decal. The coordinate conversions
 * go through wrappers that check their input first, while the remaining wrappers forward straight
 * to a getter or setter. Each register function records the component type under its script name
 * and then describes the Lua class, with MonoBehaviour as its base.
 */
#include "world/minimap_camera_lua.h"

#include "core/extensions/component_types.h"
#include "runtime/lua/binding.h"
#include "runtime/lua/lua_state.h"
#include "runtime/lua/script_math.h"
#include "runtime/render/texture.h"
#include "world/decal_texture.h"
#include "world/minimap_camera.h"
#include "world/script_finite.h"

namespace {

using Vantor::MinimapCamera;

// Returns the number of Lua results, one. The pointer pushed is null before the first Awake and
// after the live camera is destroyed.
int Instance(lua_State* L) {
  Runtime::Lua::Push(L, MinimapCamera::Instance());
  return 1;
}

// A position that is not finite maps to nothing: zero, with an error line.
Runtime::Vector2 WorldToUV(MinimapCamera* m, Runtime::Vector3 p) {
  // A zero answer does not by itself mean refusal, since the centre of the covered square also
  // maps to (0, 0).
  if (!WorldScript::Accept("MinimapCamera.TransformWorldToUV", p)) return Runtime::Vector2(0.0f);
  return m->TransformWorldToUV(p);
}
Runtime::Vector3 UVToWorld(MinimapCamera* m, Runtime::Vector2 uv) {
  if (!WorldScript::Accept("MinimapCamera.TransformUVToWorld", uv)) return Runtime::Vector3(0.0f);
  return m->TransformUVToWorld(uv);
}
Runtime::Texture* GetMap(MinimapCamera* m) { return m->MapTexture(); }
void PutMap(MinimapCamera* m, Runtime::Texture* t) { m->SetMapTexture(t); }
int GetWidth(MinimapCamera* m) { return m->MapTextureWidth(); }
int GetHeight(MinimapCamera* m) { return m->MapTextureHeight(); }

Runtime::Texture* GetMain(DecalTexture* d) { return d->MainTexture(); }
void PutMain(DecalTexture* d, Runtime::Texture* t) { d->SetMainTexture(t); }

}  // namespace

void RegisterMinimapCamera(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  AddComponentType<MinimapCamera>("MinimapCamera");
  L.BeginClass<MinimapCamera, Runtime::MonoBehaviour>("MinimapCamera");
  // Registered as a raw Lua function, without the Function wrapper, because it takes no camera
  // object as an argument.
  L.RegVar("Instance", &Instance, nullptr);
  L.RegFunction("TransformWorldToUV", Function<&WorldToUV>);
  L.RegFunction("TransformUVToWorld", Function<&UVToWorld>);
  L.RegVar("MapTexture", Function<&GetMap>, Function<&PutMap>);
  L.RegVar("MapTextureWidth", Function<&GetWidth>, nullptr);
  L.RegVar("MapTextureHeight", Function<&GetHeight>, nullptr);
  L.EndClass();
}

void RegisterDecalTexture(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  AddComponentType<DecalTexture>("DecalTexture");
  L.BeginClass<DecalTexture, Runtime::MonoBehaviour>("DecalTexture");
  L.RegVar("MainTexture", Function<&GetMain>, Function<&PutMain>);
  L.EndClass();
}
