/*
 * Publishes the ghost trail to the scripts as the class CharacterGhost, binding its methods
 * directly and its material and root through getter and setter pairs.
 */
#include "actors/render/character_ghost_lua.h"

#include "actors/render/character_ghost.h"
#include "core/extensions/component_types.h"
#include "runtime/lua/binding.h"
#include "runtime/lua/lua_state.h"

namespace {

// These give RegVar plain functions with the component as first argument, one to read and one to
// write.
Runtime::Material* GetMaterial(CharacterGhost* g) { return g->material(); }
void PutMaterial(CharacterGhost* g, Runtime::Material* m) { g->SetMaterial(m); }
Runtime::Transform* GetRoot(CharacterGhost* g) { return g->root(); }
void PutRoot(CharacterGhost* g, Runtime::Transform* t) { g->SetRoot(t); }

}  // namespace

void RegisterCharacterGhost(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  AddComponentType<CharacterGhost>("CharacterGhost");
  L.BeginClass<CharacterGhost, Runtime::MonoBehaviour>("CharacterGhost");
  L.RegFunction("ShowGhost", Function<&CharacterGhost::ShowGhost>);
  L.RegFunction("Stop", Function<&CharacterGhost::Stop>);
  L.RegFunction("SetSpeedFactor", Function<&CharacterGhost::SetSpeedFactor>);
  // Bind is static: it takes a game object, not an existing trail component.
  L.RegFunction("Bind", Function<&CharacterGhost::Bind>);
  L.RegVar("Material", Function<&GetMaterial>, Function<&PutMaterial>);
  L.RegVar("Root", Function<&GetRoot>, Function<&PutRoot>);
  L.EndClass();
}
