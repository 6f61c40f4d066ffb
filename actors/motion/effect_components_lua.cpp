/*
 * Binds four effect components to the script state, one function per class. Each function opens a
 * class based on MonoBehaviour, adds its methods by name and closes it, so the RegFunction calls
 * must stay between BeginClass and EndClass. Three of the classes are also added as component
 * types under their class name.
 */
#include "actors/motion/effect_components_lua.h"

#include "actors/motion/effect_components.h"
#include "core/extensions/component_types.h"
#include "runtime/lua/binding.h"
#include "runtime/lua/delegate.h"
#include "runtime/lua/lua_state.h"
#include "runtime/lua/script_math.h"

void RegisterFazhen(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  AddComponentType<Fazhen>("Fazhen");
  L.BeginClass<Fazhen, Runtime::MonoBehaviour>("Fazhen");
  L.RegFunction("SetSize", Function<&Fazhen::SetSize>);
  L.RegFunction("SetRotateY", Function<&Fazhen::SetRotateY>);
  L.RegFunction("Play", Function<&Fazhen::Play>);
  L.EndClass();
}

void RegisterProjectile(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  // Projectile is abstract, so no component type is added for it; a script's Play reaches the
  // concrete projectile through the virtual call.
  L.BeginClass<Projectile, Runtime::MonoBehaviour>("Projectile");
  L.RegFunction("Play", Function<&Projectile::Play>);
  L.EndClass();
}

void RegisterExpressionChange(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  AddComponentType<ExpressionChange>("ExpressionChange");
  L.BeginClass<ExpressionChange, Runtime::MonoBehaviour>("ExpressionChange");
  L.RegFunction("SetExpression", Function<&ExpressionChange::SetExpression>);
  L.EndClass();
}

void RegisterFeiShengActor(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  AddComponentType<FeiShengActor>("FeiShengActor");
  L.BeginClass<FeiShengActor, Runtime::MonoBehaviour>("FeiShengActor");
  L.RegFunction("ChangeFeiShenEffect", Function<&FeiShengActor::ChangeFeiShenEffect>);
  L.EndClass();
}
