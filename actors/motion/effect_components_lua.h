// The scripts' view of the small effect components: "Fazhen" (SetSize,
// SetRotateY, Play), "Projectile" (Play), "ExpressionChange" (SetExpression)
// and "FeiShengActor" (ChangeFeiShenEffect).
#pragma once

namespace Runtime::Lua {
class LuaState;
}

void RegisterFazhen(Runtime::Lua::LuaState& L);
void RegisterProjectile(Runtime::Lua::LuaState& L);
void RegisterExpressionChange(Runtime::Lua::LuaState& L);
void RegisterFeiShengActor(Runtime::Lua::LuaState& L);
