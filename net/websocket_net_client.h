// The message client over a WebSocket connection: the same frames as on
// TCP inside binary messages, re-framed on arrival, delivered once per
// scheduler tick (a bounded number while the process budget switch is on,
// everything waiting while it is off).
//
// Once per connection, after what arrived: messages cut out before the
// connection was lost are still delivered (within the per-tick bound), and
// the disconnect event follows the last of them; the buffers go then.
// A failed connect reports the disconnect event alone, without the connect
// callback. A client connects once; a second Connect answers false at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/srp_scheduler.h"
#include "net/base_net_client.h"
#include "net/receive_buffer.h"
#include "net/websocket.h"

namespace SrpEngine::WebGL {

class WebSocketNetClient final : public BaseNetClient, public std::enable_shared_from_this<WebSocketNetClient> {
 public:
  static std::shared_ptr<WebSocketNetClient> Create();
  ~WebSocketNetClient() override;

  void Connect(const std::string& host, int port, bool isWss, ConnectDelegate completeDelegate) override;
  void Disconnect() override;
  void Clear() override;
  void StartReceive() override {}
  void SendMsg(const std::vector<std::uint8_t>& data) override;
  void SetReadMsgMaxCount(int msgId, int maxCount) override;
  void SetReadMsgHandleCount(int minCount, int maxCount);
  void SetMaxFrameLength(std::uint64_t length) { maxFrameLength_ = length; }

  // The per-tick delivery; the scheduler calls it.
  void Update();

  // "{0}://{1}:{2}", an IPv6 literal in brackets.
  static std::string Address(const std::string& host, int port, bool isWss);
  const std::string& address() const { return address_; }
  bool HasReceiveBuffer() const { return receiveBuffer_ != nullptr; }
  int ReadMessageCount() const { return receiveBuffer_ ? static_cast<int>(receiveBuffer_->MessageCount()) : 0; }
  std::size_t MessageBufferLength() const { return messageBuffer_.size(); }
  WebSocket* socket() const { return socket_.get(); }

  static void CloseAll();

  int minReadMsgCountPerFrame = 10;
  int maxReadMsgCountPerFrame = 200;

 private:
  WebSocketNetClient();
  void OnLost();
  void ReleaseBuffers();
  void RaiseDisconnectOnce();
  void DropSocket();

  std::string address_;
  std::shared_ptr<WebSocket> socket_;
  Modules::SRPScheduler::ListenerHandle handle_;
  bool listening_ = false;
  std::shared_ptr<ReceiveBuffer> receiveBuffer_;
  std::vector<std::uint8_t> messageBuffer_;
  std::unordered_map<int, int> msgMaxCountDic_;
  std::unordered_map<int, int> msgCountDic_;
  std::uint64_t maxFrameLength_ = Modules::kDefaultMaxFrameLength;
  bool connectCalled_ = false;
  bool lost_ = false;
  bool disconnectRaised_ = false;
};

}  // namespace SrpEngine::WebGL
