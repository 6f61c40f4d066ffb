// Script API of the network client: the message-client contract, the
// factory facade and their callback types.
#include "host/bindings/bindings.h"
#include "net/net_lua.h"

namespace HostBindings {

void ProvideNetBindings(LuaBindingTable& table) {
  namespace L = SrpEngine::Net::Lua;
  table.Provide("WebGLSocketNetClient", &L::RegisterWebGLSocketNetClient);
  table.Provide("BaseNetClient", &L::RegisterBaseNetClient);
  table.Provide("SrpEngine.WebGL.BaseNetClient.ReceiveDelegate", &L::RegisterReceiveDelegate);
  table.Provide("SrpEngine.WebGL.BaseNetClient.DisconnectDelegate", &L::RegisterDisconnectDelegate);
  table.Provide("SrpEngine.WebGL.BaseNetClient.ConnectDelegate", &L::RegisterConnectDelegate);
  table.Provide("WebGLSocketNetClient.ReceiveMessageDelegate", &L::RegisterReceiveMessageDelegate);
}

}  // namespace HostBindings
