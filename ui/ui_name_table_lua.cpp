/*
 * Binds the name table component to Lua: registration maps the script names to small functions
 * that check or unpack the arguments and pass them on to the table or to the shared-array helper.
 */
#include "ui/ui_name_table_lua.h"

#include <string>

#include "core/extensions/component_types.h"
#include "runtime/lua/lua_runtime.h"
#include "runtime/ui/ui_name_table.h"
#include "ui/ui_name_table_extensions.h"

namespace Vantor {
namespace {

Runtime::GameObject* NameTableFind(UINameTable* table, const std::string& name) {
  return table ? table->Find(name) : nullptr;
}
bool NameTableAdd(UINameTable* table, const std::string& name, Runtime::GameObject* widget) {
  return table && table->Add(name, widget);
}

// Lookup: the name table as a Lua table of name to object.
int NameTableLookup(lua_State* L) {
  using namespace Runtime::Lua;
  // Exactly one argument, the table component, is accepted; the body below dereferences it without
  // a test of its own.
  if (lua_gettop(L) != 1 || !IsInstance<UINameTable>(L, 1)) return InvalidArguments(L);
  return Guarded(L, [L] {
    const auto& lookup = Get<UINameTable*>(L, 1)->Lookup();
    lua_createtable(L, 0, static_cast<int>(lookup.size()));
    for (const auto& [name, widget] : lookup) {
      lua_pushlstring(L, name.data(), name.size());
      PushObject(L, widget.Get());
      // Name and object lie above the result table, which is therefore at -3. The set pops both,
      // leaving the table on top for the next entry and as the single return value.
      lua_rawset(L, -3);
    }
    return 1;
  });
}
// (keys, values, count): the shared arrays as sequences and the count.
auto GetLookupInfo(UINameTable* table) { return UINameTableExtensions::GetLookupInfo(*table); }
void ClearCachedLookupInfo(UINameTable*) { UINameTableExtensions::ClearCachedLookupInfo(); }

}  // namespace

void RegisterUINameTable(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  AddComponentType<UINameTable>("UINameTable");
  L.BeginClass<UINameTable, Runtime::MonoBehaviour>("UINameTable");
  L.RegFunction("Find", Function<&NameTableFind>);
  L.RegFunction("Add", Function<&NameTableAdd>);
  L.RegVar("Lookup", NameTableLookup, nullptr);
  L.RegFunction("GetLookupInfo", Function<&GetLookupInfo>);
  L.RegFunction("ClearCachedLookupInfo", Function<&ClearCachedLookupInfo>);
  L.EndClass();
}

}  // namespace Vantor
