// Script API of the platform bridges: the web platform's facades at the root,
// and the Android bridges, which the scripts also reach at the root under
// their simple names.
#include <lua.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

#include "host/bindings/bindings.h"
#include "platform/platform_lua.h"

using Runtime::Lua::LuaState;

namespace {

// The platform registers its six Android bridges in one go. They are made,
// when the first of their slots is bound, in a hidden module of the root; each
// slot then moves its own table to the current module, so every bridge lands
// in its place of the registry's order. The hidden module goes with the last.
constexpr const char* kBridgeModule = ".VantorBridges";
constexpr const char* kBridges[] = {"DeviceTool",   "NetWorkState",    "WebView",
                                    "ChannelAgent", "ChannelUserInfo", "ClipboardTool"};

// The registrar runs with its module's table on top of the stack.
void PlaceBridge(LuaState& L, const char* name) {
  lua_State* S = L.L();
  const int module = lua_gettop(S);
  lua_getfield(S, module, kBridgeModule);
  if (!lua_istable(S, -1)) {
    lua_pop(S, 1);
    L.BeginModule(kBridgeModule);
    Platform::Lua::RegisterVantorBridges(L);
    L.EndModule();
    lua_getfield(S, module, kBridgeModule);
  }
  const int hidden = lua_gettop(S);
  lua_getfield(S, hidden, name);
  if (lua_isnil(S, -1)) {
    lua_settop(S, module);
    throw std::logic_error(std::string("the platform made no bridge named ") + name);
  }
  lua_setfield(S, module, name);
  lua_pushnil(S);
  lua_setfield(S, hidden, name);
  // Left with only its ".name", the hidden module has given every bridge away.
  bool more = false;
  lua_pushnil(S);
  while (lua_next(S, hidden) != 0) {
    lua_pop(S, 1);
    if (lua_type(S, -1) != LUA_TSTRING || std::string_view(lua_tostring(S, -1)) != ".name") {
      more = true;
      lua_pop(S, 1);
      break;
    }
  }
  if (!more) {
    lua_pushnil(S);
    lua_setfield(S, module, kBridgeModule);
  }
  lua_settop(S, module);
}

}  // namespace

namespace HostBindings {

void ProvidePlatformBindings(LuaBindingTable& table) {
  for (const char* name : kBridges) {
    table.Provide(name, [name](LuaState& L) { PlaceBridge(L, name); });
  }
  table.Provide("WebGLChannelAgent", &Platform::Lua::RegisterWebGLChannelAgent);
  table.Provide("WebGLDevice", &Platform::Lua::RegisterWebGLDevice);
  table.Provide("WebGLAnalyzeAdapter", &Platform::Lua::RegisterWebGLAnalyzeAdapter);
  table.Provide("EmbedWebView", &Platform::Lua::RegisterEmbedWebView);
  table.Provide("WebGLPlayerPrefs", &Platform::Lua::RegisterWebGLPlayerPrefs);
  table.Provide("WebGLJSUtility", &Platform::Lua::RegisterWebGLJSUtility);
}

}  // namespace HostBindings
