// The scripts' view of the platform bridges. One registrar per registry
// slot, each making its registration in the current module (the host's
// binding registry calls them in its order), and RegisterPlatformBindings,
// which makes all of them in their modules at once.
//
// Root: WebGLChannelAgent, WebGLPlatSetting, WebGLDevice, WebGLPlayerPrefs,
// WebGLJSUtility, WebGLAnalyzeAdapter, EmbedWebView. Module "Vantor":
// ChannelAgent, ChannelUserInfo, DeviceTool, ClipboardTool, NetWorkState,
// WebView. Module "ViRAZ": ViRAZManagerHandler.
#pragma once

namespace Runtime::Lua {
class LuaState;
}

namespace Platform::Lua {

void RegisterWebGLChannelAgent(Runtime::Lua::LuaState& L);
void RegisterWebGLDevice(Runtime::Lua::LuaState& L);
void RegisterWebGLPlayerPrefs(Runtime::Lua::LuaState& L);
void RegisterWebGLJSUtility(Runtime::Lua::LuaState& L);
void RegisterWebGLAnalyzeAdapter(Runtime::Lua::LuaState& L);
void RegisterEmbedWebView(Runtime::Lua::LuaState& L);
void RegisterWebGLPlatSetting(Runtime::Lua::LuaState& L);
void RegisterViRAZManagerHandler(Runtime::Lua::LuaState& L);
// The Android bridges, one registrar each, in the current module.
void RegisterChannelUserInfo(Runtime::Lua::LuaState& L);
void RegisterChannelAgentBridge(Runtime::Lua::LuaState& L);
void RegisterDeviceTool(Runtime::Lua::LuaState& L);
void RegisterClipboardTool(Runtime::Lua::LuaState& L);
void RegisterNetWorkState(Runtime::Lua::LuaState& L);
void RegisterWebView(Runtime::Lua::LuaState& L);
// All six at once (meant for a "Vantor" module).
void RegisterVantorBridges(Runtime::Lua::LuaState& L);

}  // namespace Platform::Lua

// Every registration above, each in its module.
void RegisterPlatformBindings(Runtime::Lua::LuaState& L);
