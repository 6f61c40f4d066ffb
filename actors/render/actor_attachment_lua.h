// The scripts' view of the attach points, "ActorAttachment" (GetAttachPoint,
// AddMount, RemoveMount, Prof), and of the attached object, "AttachObject"
// (SetAttached, CleanAttached, SetStopRotate, SetTransform).
#pragma once

namespace Runtime::Lua {
class LuaState;
}

void RegisterActorAttachment(Runtime::Lua::LuaState& L);
void RegisterAttachObject(Runtime::Lua::LuaState& L);
