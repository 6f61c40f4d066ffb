// Script API of the platform bridges: the web platform's facades and the
// Android bridges, which the scripts reach at the root under their simple names.
#include "host/bindings/bindings.h"
#include "platform/platform_lua.h"

namespace HostBindings {

void ProvidePlatformBindings(LuaBindingTable& table) {
  table.Provide("DeviceTool", &Platform::Lua::RegisterDeviceTool);
  table.Provide("NetWorkState", &Platform::Lua::RegisterNetWorkState);
  table.Provide("WebView", &Platform::Lua::RegisterWebView);
  table.Provide("ChannelAgent", &Platform::Lua::RegisterChannelAgentBridge);
  table.Provide("ChannelUserInfo", &Platform::Lua::RegisterChannelUserInfo);
  table.Provide("ClipboardTool", &Platform::Lua::RegisterClipboardTool);
  table.Provide("WebGLChannelAgent", &Platform::Lua::RegisterWebGLChannelAgent);
  table.Provide("WebGLDevice", &Platform::Lua::RegisterWebGLDevice);
  table.Provide("WebGLAnalyzeAdapter", &Platform::Lua::RegisterWebGLAnalyzeAdapter);
  table.Provide("EmbedWebView", &Platform::Lua::RegisterEmbedWebView);
  table.Provide("WebGLPlayerPrefs", &Platform::Lua::RegisterWebGLPlayerPrefs);
  table.Provide("WebGLJSUtility", &Platform::Lua::RegisterWebGLJSUtility);
}

}  // namespace HostBindings
