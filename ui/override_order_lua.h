// Script bindings of the UI's render-order groups and their items, the UI
// effects and greying components, and the engine's canvas classes.
#pragma once

namespace Runtime::Lua {
class LuaState;
}

void RegisterOverrideOrderGroupMgr(Runtime::Lua::LuaState& L);
void RegisterSingletonOverrideOrderGroupMgr(Runtime::Lua::LuaState& L);
void RegisterUIOverrideOrder(Runtime::Lua::LuaState& L);
void RegisterUI3DModel(Runtime::Lua::LuaState& L);
void RegisterUIEffect(Runtime::Lua::LuaState& L);
void RegisterUIGrayscale(Runtime::Lua::LuaState& L);
void RegisterUIGrey(Runtime::Lua::LuaState& L);
void RegisterAnimatorCullingMode(Runtime::Lua::LuaState& L);
void RegisterCanvas(Runtime::Lua::LuaState& L);
void RegisterCanvasGroup(Runtime::Lua::LuaState& L);
