/*
 * Chooses which message client the scripts get and passes their listeners on to it, so scripts
 * deal with one base type whatever the transport. Adding a listener returns a handle, which the
 * caller keeps and gives back to remove it.
 */
#include "net/webgl_socket_net_client.h"

#include "net/net_client.h"
#include "net/websocket_net_client.h"

std::shared_ptr<WebGLSocketNetClient::BaseNetClient> WebGLSocketNetClient::CreateNetClient() {
  if (useWebSocket_) return SrpEngine::WebGL::WebSocketNetClient::Create();
  return SrpEngine::Modules::NetClient::Create();
}

WebGLSocketNetClient::BaseNetClient::ReceiveHandle WebGLSocketNetClient::ListenMessage(
    BaseNetClient& client, ReceiveMessageDelegate receiveDelegate) {
  return client.AddReceiveHandler(
      [fn = std::move(receiveDelegate)](std::span<const std::uint8_t> message, int length) {
        // Calling an empty std::function throws, so an empty delegate gets a handle but ignores
        // its messages.
        if (fn) fn(message, length);
      });
}

void WebGLSocketNetClient::UnlistenMessage(BaseNetClient& client, const BaseNetClient::ReceiveHandle& handle) {
  client.RemoveReceiveHandler(handle);
}

WebGLSocketNetClient::BaseNetClient::DisconnectHandle WebGLSocketNetClient::ListenDisconnect(
    BaseNetClient& client, BaseNetClient::DisconnectDelegate handler) {
  return client.AddDisconnectHandler(std::move(handler));
}

void WebGLSocketNetClient::UnlistenDisconnect(BaseNetClient& client, const BaseNetClient::DisconnectHandle& handle) {
  client.RemoveDisconnectHandler(handle);
}
