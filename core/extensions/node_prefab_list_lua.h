// The scripts' view of the node template list: the component
// "NodePrefabList", addable by class, and its element "NodePrefabElement"
// (variable prefab).
#pragma once

namespace Runtime::Lua {
class LuaState;
}

void RegisterNodePrefabList(Runtime::Lua::LuaState& L);
void RegisterNodePrefabElement(Runtime::Lua::LuaState& L);
