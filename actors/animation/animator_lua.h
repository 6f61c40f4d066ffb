// The scripts' view of the engine's animator, "Engine.Animator", with the
// event and cross-fade extensions: ListenEvent, WaitEvent (a routine's
// waitable, or with a completion), GetAnimationClip, CrossFadeInFixedTimeEx
// and HasController.
#pragma once

namespace Runtime::Lua {
class LuaState;
}

void RegisterAnimator(Runtime::Lua::LuaState& L);
