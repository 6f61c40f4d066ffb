#include "ui/ui_name_table_lua.h"

#include <string>

#include "core/extensions/component_types.h"
#include "runtime/lua/lua_runtime.h"
#include "runtime/ui/ui_name_table.h"

namespace Vantor {
namespace {

Runtime::GameObject* NameTableFind(UINameTable* table, const std::string& name) {
  return table ? table->Find(name) : nullptr;
}
bool NameTableAdd(UINameTable* table, const std::string& name, Runtime::GameObject* widget) {
  return table && table->Add(name, widget);
}

}  // namespace

void RegisterUINameTable(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  AddComponentType<UINameTable>("UINameTable");
  L.BeginClass<UINameTable, Runtime::MonoBehaviour>("UINameTable");
  L.RegFunction("Find", Function<&NameTableFind>);
  L.RegFunction("Add", Function<&NameTableAdd>);
  L.EndClass();
}

}  // namespace Vantor
