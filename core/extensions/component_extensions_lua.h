// The engine's scene types as the scripts see them, with the core's
// extension methods, in the "Engine" module: Component (GetOrAddComponent),
// Behaviour, MonoBehaviour, GameObject (GetOrAddComponent,
// SetLayerRecursively) and Camera; and the static library
// "CameraExtensions" (GetActiveTexture). GetOrAddComponent takes the class
// table of a component type made addable (see component_types.h).
#pragma once

namespace Runtime::Lua {
class LuaState;
}

void RegisterComponent(Runtime::Lua::LuaState& L);
void RegisterBehaviour(Runtime::Lua::LuaState& L);
void RegisterMonoBehaviour(Runtime::Lua::LuaState& L);
void RegisterGameObject(Runtime::Lua::LuaState& L);
void RegisterCamera(Runtime::Lua::LuaState& L);
void RegisterCameraExtensions(Runtime::Lua::LuaState& L);
