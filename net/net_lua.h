// The scripts' view of the network client: one registrar per registry slot,
// each registering in the current module.
//
// Root: BaseNetClient (Connect with 4 or 5 arguments, Disconnect, Clear,
// StartReceive, SendMsg with a byte string, SetStopProcess) and the class
// WebGLSocketNetClient (static IsUseWebSocket, CreateNetClient,
// ListenMessage, ListenDisconnect). Callback factories:
// SrpEngine.WebGL.BaseNetClient.{Receive,Disconnect,Connect}Delegate and
// WebGLSocketNetClient.ReceiveMessageDelegate.
#pragma once

namespace Runtime::Lua {
class LuaState;
}

namespace SrpEngine::Net::Lua {

void RegisterBaseNetClient(Runtime::Lua::LuaState& L);
void RegisterWebGLSocketNetClient(Runtime::Lua::LuaState& L);
void RegisterReceiveDelegate(Runtime::Lua::LuaState& L);
void RegisterDisconnectDelegate(Runtime::Lua::LuaState& L);
void RegisterConnectDelegate(Runtime::Lua::LuaState& L);
void RegisterReceiveMessageDelegate(Runtime::Lua::LuaState& L);

}  // namespace SrpEngine::Net::Lua
