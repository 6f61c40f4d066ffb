/*
 * Exposes the host component to Lua: one registration call binds its members by name, and scripts
 * then reach them through the class table. Most entries are wrapped by the Function template,
 * which adapts a C++ function to a Lua call. Two need their own adapters here: one reads a Lua
 * table into a vector of strings, the other accepts a missing render context.
 */
#include "host/game_root_lua.h"

#include <functional>
#include <string>
#include <vector>

#include "host/fps_sampler.h"
#include "host/game_root.h"
#include "runtime/lua/lua_runtime.h"

namespace {

using namespace Runtime::Lua;

// (self, names table, cache time, completion): the names are the table's
// array part, each a string.
int PreDownloadBundles(lua_State* L) {
  // The count includes self and must be exactly four, so a script without a completion still
  // passes nil: host:PreDownloadBundles(names, 5) arrives as three values and is rejected.
  if (lua_gettop(L) != 4 || !lua_istable(L, 2) || !lua_isnumber(L, 3) ||
      !(lua_isfunction(L, 4) || lua_isnil(L, 4)) || !IsInstance<GameRoot>(L, 1)) {
    return InvalidArguments(L);
  }
  std::vector<std::string> names;
  const int count = static_cast<int>(lua_objlen(L, 2));
  for (int i = 1; i <= count; ++i) {
    lua_rawgeti(L, 2, i);
    // Tests the exact type because lua_isstring would also accept numbers. A nil from a hole in
    // the array is refused here too, and one bad entry rejects the whole call before the host sees
    // any name.
    if (lua_type(L, -1) != LUA_TSTRING) {
      lua_pop(L, 1);
      return InvalidArguments(L);
    }
    names.emplace_back(lua_tostring(L, -1));
    // Pops only after the text is copied, since Lua guarantees the pointer only while the string
    // is on the stack.
    lua_pop(L, 1);
  }
  GameRoot* host = Stack<GameRoot*>::Get(L, 1);
  const float cacheTime = static_cast<float>(lua_tonumber(L, 3));
  std::function<void(bool)> complete = Stack<std::function<void(bool)>>::Get(L, 4);
  return Guarded(L, [&] {
    host->PreDownloadBundles(std::move(names), cacheTime, std::move(complete));
    return 0;
  });
}

// The render-step participant. The scripts have no pipeline context to
// pass (the class is not bound): nil stands for an empty one.
void Execute(GameRoot* host, SrpEngine::ProcessStep step, SrpEngine::SrpEnginePipelineContext* context) {
  if (context) {
    host->Execute(step, *context);
    return;
  }
  // A named local, so that the reference passed on stays valid for the whole call, but no longer.
  SrpEngine::SrpEnginePipelineContext none(nullptr);
  host->Execute(step, none);
}

}  // namespace

void RegisterGameRoot(Runtime::Lua::LuaState& L) {
  L.BeginClass<GameRoot, Runtime::MonoBehaviour>("GameRoot");
  L.RegVar("Instance", Function<&GameRoot::Instance>, nullptr);
  L.RegFunction("Restart", Function<&GameRoot::Restart>);
  L.RegFunction("GetPackageVersion", Function<&GameRoot::GetPackageVersion>);
  L.RegFunction("PruneLuaBundles", Function<&GameRoot::PruneLuaBundles>);
  L.RegFunction("SetCrashReportUserID", Function<&GameRoot::SetCrashReportUserID>);
  L.RegFunction("UpdateLogEnable", Function<&GameRoot::UpdateLogEnable>);
  L.RegFunction("GetAliasResPath", Function<&GameRoot::GetAliasResPath>);
  // Binds the free function above, not the member: its host parameter takes the script's self.
  L.RegFunction("Execute", Function<&Execute>);
  L.RegFunction("DestoryLoaderView", Function<&GameRoot::DestoryLoaderView>);
  L.RegFunction("PreDownloadXinshouLuaBundles", Function<&GameRoot::PreDownloadXinshouLuaBundles>);
  L.RegFunction("PreDownloadSceneBundles", Function<&GameRoot::PreDownloadSceneBundles>);
  // Registered without the wrapper because it already has the plain Lua C signature and checks its
  // own arguments.
  L.RegFunction("PreDownloadBundles", PreDownloadBundles);
  L.RegFunction("PreDownloadGameLuaBundles", Function<&GameRoot::PreDownloadGameLuaBundles>);
  L.RegFunction("GetAssetVersion", Function<&GameRoot::GetAssetVersion>);
  L.RegFunction("GetUpdateUrl", Function<&GameRoot::GetUpdateUrl>);
  L.RegFunction("GetQueryContent", Function<&GameRoot::GetQueryContent>);
  L.RegFunction("OnEnterGameScene", Function<&GameRoot::OnEnterGameScene>);
  L.RegFunction("OnStartRequireXinshouLua", Function<&GameRoot::OnStartRequireXinshouLua>);
  L.RegFunction("OnStartRequireGameLua", Function<&GameRoot::OnStartRequireGameLua>);
  L.RegFunction("ReRequestQueryUrl", Function<&GameRoot::ReRequestQueryUrl>);
  L.RegFunction("IsLuaFileExist", Function<&GameRoot::IsLuaFileExist>);
  L.RegFunction("AddLuaWarning", Function<&GameRoot::AddLuaWarning>);
  L.RegFunction("GetFPSSampler", Function<&GameRoot::GetFPSSampler>);
  L.RegFunction("TestApiTime", Function<&GameRoot::TestApiTime>);
  L.RegFunction("GetDebugTrackback", Function<&GameRoot::GetDebugTrackback>);
  L.RegFunction("OnLogin", Function<&GameRoot::OnLogin>);
  L.EndClass();
}
