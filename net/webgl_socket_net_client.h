// The scripts' factory of message clients and their event subscriptions.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "net/base_net_client.h"

class WebGLSocketNetClient {
 public:
  using BaseNetClient = SrpEngine::WebGL::BaseNetClient;
  // A script function taking (byte string message, int len).
  using ReceiveMessageDelegate = std::function<void(std::span<const std::uint8_t> message, int len)>;

  // False in this build: every client is the TCP client.
  static bool IsUseWebSocket() { return useWebSocket_; }
  static std::shared_ptr<BaseNetClient> CreateNetClient();

  // Each message reaches `receiveDelegate` as a copy of its bytes (valid
  // after the call) and its length.
  static BaseNetClient::ReceiveHandle ListenMessage(BaseNetClient& client, ReceiveMessageDelegate receiveDelegate);
  static void UnlistenMessage(BaseNetClient& client, const BaseNetClient::ReceiveHandle& handle);
  static BaseNetClient::DisconnectHandle ListenDisconnect(BaseNetClient& client,
                                                          BaseNetClient::DisconnectDelegate handler);
  static void UnlistenDisconnect(BaseNetClient& client, const BaseNetClient::DisconnectHandle& handle);

  // Tests only: CreateNetClient makes WebSocket clients while set.
  static void SetUseWebSocketForTests(bool use) { useWebSocket_ = use; }

 private:
  static inline bool useWebSocket_ = false;
};
