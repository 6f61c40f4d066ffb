/*
 * Exposes the network client to Lua by registering plain functions that forward to BaseNetClient
 * or to the static WebGLSocketNetClient facade. The wrappers fix the argument types the binding
 * converts, so scripts work with the base class whichever client the facade creates. The delegate
 * registrations give scripts named factories that turn Lua functions into native callbacks of a
 * fixed signature.
 */
#include "net/net_lua.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "net/webgl_socket_net_client.h"
#include "runtime/lua/lua_runtime.h"

namespace SrpEngine::Net::Lua {

namespace {

using Runtime::Lua::DelegateFactory;
using Runtime::Lua::Function;
using Runtime::Lua::LuaState;
using Runtime::Lua::Overloads;
using SrpEngine::WebGL::BaseNetClient;

// The four-argument form passes an empty delegate, so the connect outcome is not reported to the
// caller. It shares one Lua name with Connect5.
void Connect4(BaseNetClient* client, std::string host, int port, bool isWss) {
  client->Connect(host, port, isWss, nullptr);
}
void Connect5(BaseNetClient* client, std::string host, int port, bool isWss,
              BaseNetClient::ConnectDelegate callback) {
  client->Connect(host, port, isWss, std::move(callback));
}
void Disconnect(BaseNetClient* client) { client->Disconnect(); }
void Clear(BaseNetClient* client) { client->Clear(); }
void StartReceive(BaseNetClient* client) { client->StartReceive(); }
void SendMsg(BaseNetClient* client, std::vector<std::uint8_t> data) { client->SendMsg(data); }
void SetStopProcess(BaseNetClient* client, bool stop) { client->SetStopProcess(stop); }

std::shared_ptr<BaseNetClient> CreateNetClient() { return WebGLSocketNetClient::CreateNetClient(); }
// The facade's functions take the client as an argument, which may be nil.
BaseNetClient& ClientOf(BaseNetClient* client) {
  // Turns a nil client into a Lua argument error before the facade is called, so no handler is
  // registered on that path.
  if (!client) throw Runtime::Lua::InvalidArgumentsError();
  return *client;
}
BaseNetClient::ReceiveDelegate ListenMessage(BaseNetClient* client,
                                             WebGLSocketNetClient::ReceiveMessageDelegate fn) {
  // The facade's result is dereferenced and returned by value, so the script receives its own copy
  // of the delegate. ListenDisconnect does the same.
  return *WebGLSocketNetClient::ListenMessage(ClientOf(client), std::move(fn));
}
BaseNetClient::DisconnectDelegate ListenDisconnect(BaseNetClient* client, BaseNetClient::DisconnectDelegate fn) {
  return *WebGLSocketNetClient::ListenDisconnect(ClientOf(client), std::move(fn));
}

}  // namespace

void RegisterBaseNetClient(LuaState& L) {
  L.BeginClass<BaseNetClient>("BaseNetClient");
  // Both forms must stay in this one registration, since they differ only in the trailing
  // callback.
  L.RegFunction("Connect", Overloads<&Connect4, &Connect5>);
  L.RegFunction("Disconnect", Function<&Disconnect>);
  L.RegFunction("Clear", Function<&Clear>);
  L.RegFunction("StartReceive", Function<&StartReceive>);
  L.RegFunction("SendMsg", Function<&SendMsg>);
  L.RegFunction("SetStopProcess", Function<&SetStopProcess>);
  L.EndClass();
}

// A class, for the text form its registration carries; every member is static.
void RegisterWebGLSocketNetClient(LuaState& L) {
  L.BeginClass<WebGLSocketNetClient>("WebGLSocketNetClient");
  L.RegFunction("IsUseWebSocket", Function<&WebGLSocketNetClient::IsUseWebSocket>);
  L.RegFunction("CreateNetClient", Function<&CreateNetClient>);
  L.RegFunction("ListenMessage", Function<&ListenMessage>);
  L.RegFunction("ListenDisconnect", Function<&ListenDisconnect>);
  L.EndClass();
}

void RegisterReceiveDelegate(LuaState& L) {
  L.RegFunction("ReceiveDelegate", DelegateFactory<void(std::span<const std::uint8_t>, int)>);
}
void RegisterDisconnectDelegate(LuaState& L) { L.RegFunction("DisconnectDelegate", DelegateFactory<void()>); }
void RegisterConnectDelegate(LuaState& L) { L.RegFunction("ConnectDelegate", DelegateFactory<void(bool)>); }
void RegisterReceiveMessageDelegate(LuaState& L) {
  // The same signature as ReceiveDelegate under a second name: a byte view and an int. The view
  // does not own its bytes, so a native callback must not keep it after returning.
  L.RegFunction("ReceiveMessageDelegate", DelegateFactory<void(std::span<const std::uint8_t>, int)>);
}

}  // namespace SrpEngine::Net::Lua
