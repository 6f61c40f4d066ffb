/*
 * Delivers the frames that arrive over one WebSocket as messages on the scheduler's tick. Connect
 * hooks a frame listener and opens a socket that shares the receive buffer; the socket fills that
 * buffer, and Update copies each message into one reusable array before handing it on. A lost
 * connection raises the disconnect event once the buffer is empty. Clear and the destructor unhook
 * the listener and drop the socket.
 */
#include "net/websocket_net_client.h"

#include <mutex>
#include <unordered_set>

#include "runtime/log.h"

namespace SrpEngine::WebGL {

using Runtime::Debug;
using Runtime::Format;

namespace {
// Plain pointers that own nothing. Only the destructor takes a client out, so one that was cleared
// stays listed until it is destroyed.
std::unordered_set<WebSocketNetClient*>& Live() {
  static std::unordered_set<WebSocketNetClient*> live;
  return live;
}
}  // namespace

std::shared_ptr<WebSocketNetClient> WebSocketNetClient::Create() {
  return std::shared_ptr<WebSocketNetClient>(new WebSocketNetClient());
}

WebSocketNetClient::WebSocketNetClient() { Live().insert(this); }

WebSocketNetClient::~WebSocketNetClient() {
  Live().erase(this);
  // The listener holds a raw pointer to this client, so it has to go before the object does; Clear
  // may have removed it already.
  if (listening_) Modules::SRPScheduler::Instance().RemoveFrameListener(handle_);
  DropSocket();
}

// Dispose now (unregistered; an open connection closed); the object itself
// goes a pass later, since this may run inside its own event dispatch.
void WebSocketNetClient::DropSocket() {
  if (!socket_) return;
  socket_->Dispose();
  // The lambda does nothing; its capture holds the reference. The move leaves socket_ null, so a
  // second DropSocket returns at once.
  Modules::SRPScheduler::Instance().Delay([socket = std::move(socket_)] {});
}

void WebSocketNetClient::CloseAll() {
  std::vector<WebSocketNetClient*> clients(Live().begin(), Live().end());
  for (WebSocketNetClient* c : clients) c->Clear();
}

std::string WebSocketNetClient::Address(const std::string& host, int port, bool isWss) {
  // A colon in the host marks an IPv6 literal, whose own colons would otherwise run into the one
  // before the port. A host already in brackets stays as it is.
  const bool v6 = host.find(':') != std::string::npos && !host.starts_with("[");
  return Format("{0}://{1}:{2}", isWss ? "wss" : "ws", v6 ? "[" + host + "]" : host, port);
}

void WebSocketNetClient::Connect(const std::string& host, int port, bool isWss, ConnectDelegate completeDelegate) {
  if (connectCalled_) {
    if (completeDelegate) completeDelegate(false);
    return;
  }
  // Clear does not reset this flag, so a cleared client cannot connect again.
  connectCalled_ = true;
  BaseNetClient::Connect(host, port, isWss, std::move(completeDelegate));
  disconnectRaised_ = false;
  address_ = Address(host, port, isWss);
  WebSocketNetClient* raw = this;
  handle_ = Modules::SRPScheduler::Instance().AddFrameListener([raw] { raw->Update(); });
  listening_ = true;
  if (!receiveBuffer_) receiveBuffer_ = std::make_shared<ReceiveBuffer>();
  if (messageBuffer_.empty()) messageBuffer_.resize(524288);

  socket_ = std::make_shared<WebSocket>(address_, receiveBuffer_);
  // The limit is read here, so SetMaxFrameLength has to come before Connect.
  socket_->SetMaxFrameLength(maxFrameLength_);
  // A handler may release this client (the scripts drop it); the connection
  // then finds it gone.
  std::weak_ptr<WebSocketNetClient> weak = weak_from_this();
  socket_->AddOnOpen([weak](WebSocket&, const OpenEventArgs&) {
    if (auto c = weak.lock()) c->ExecuteConnectEvent(true);
  });
  socket_->AddOnError([weak](WebSocket&, const ErrorEventArgs& e) {
    Debug::LogError(Format("[WebSocketNetClient] OnSocketError: Error {0}", e.Message));
    if (auto c = weak.lock()) c->OnLost();
  });
  socket_->AddOnClose([weak](WebSocket&, const CloseEventArgs&) {
    if (auto c = weak.lock()) c->OnLost();
  });
  socket_->ConnectAsync();
}

void WebSocketNetClient::OnLost() {
  lost_ = true;
  // With nothing left to deliver the event comes at once; otherwise after
  // the last message (Update).
  if (!receiveBuffer_ || receiveBuffer_->MessageCount() == 0) {
    ReleaseBuffers();
    RaiseDisconnectOnce();
  }
}

void WebSocketNetClient::ReleaseBuffers() {
  receiveBuffer_.reset();
  std::vector<std::uint8_t>().swap(messageBuffer_);
}

void WebSocketNetClient::RaiseDisconnectOnce() {
  if (disconnectRaised_) return;
  // Set before the event, so that an error followed by a close, or a handler leading back here,
  // raises nothing more.
  disconnectRaised_ = true;
  ExecuteDisconnectEvent();
}

void WebSocketNetClient::Disconnect() {
  if (socket_) socket_->CloseAsync();
}

void WebSocketNetClient::Clear() {
  BaseNetClient::Clear();
  connectDelegate = nullptr;
  msgMaxCountDic_.clear();
  msgCountDic_.clear();
  ReleaseBuffers();
  if (listening_) {
    Modules::SRPScheduler::Instance().RemoveFrameListener(handle_);
    listening_ = false;
  }
  DropSocket();
}

void WebSocketNetClient::SendMsg(const std::vector<std::uint8_t>& data) {
  if (!socket_) {
    Debug::LogError("[WebSocketNetClient] SendMsg BigBug!!!");
    return;
  }
  totalTransportSize += static_cast<std::int64_t>(data.size());
  socket_->SendAsync(data);
}

void WebSocketNetClient::SetReadMsgMaxCount(int msgId, int maxCount) { msgMaxCountDic_.try_emplace(msgId, maxCount); }

void WebSocketNetClient::SetReadMsgHandleCount(int minCount, int maxCount) {
  minReadMsgCountPerFrame = minCount;
  maxReadMsgCountPerFrame = maxCount;
}

void WebSocketNetClient::Update() {
  // While stopProcess is set, messages stay in the buffer and a pending disconnect event waits
  // behind them.
  if (stopProcess) return;
  msgCountDic_.clear();
  if (!receiveBuffer_) return;
  const int n = static_cast<int>(receiveBuffer_->MessageCount());
  if (n > 0) {
    std::shared_ptr<WebSocketNetClient> keep = shared_from_this();
    const int k = isUseProcessBudgetLimit ? DeliveryCount(n, minReadMsgCountPerFrame, maxReadMsgCountPerFrame) : n;
    // A handler may call Clear, which resets receiveBuffer_, so the pointer is tested again before
    // each message.
    for (int i = 0; i < k && receiveBuffer_ && receiveBuffer_->MessageCount() > 0; ++i) {
      const std::size_t length = receiveBuffer_->PeekBufferLength();
      if (messageBuffer_.size() < length) {
        messageBuffer_ = std::vector<std::uint8_t>(length);
        Debug::LogError(Format("[WebSocketNetClient] ProcessReadBuffer, receiveBuffer length too long, {0} {1}",
                               messageBuffer_.size(), length));
      }
      receiveBuffer_->FetchMessageInQueue(messageBuffer_.data());
      totalTransportSize += static_cast<std::int64_t>(length);
      if (length > 102400) {
        // The id is the first two bytes, low byte first: 0x34 0x12 gives 4660. Ids above 32767 are
        // logged as negative.
        const auto msgId = static_cast<std::int16_t>(messageBuffer_[0] | messageBuffer_[1] << 8);
        Debug::LogError(Format("[WebSocketNetClient] ProcessReadBuffer, 单条协议数据超过100K, 需要处理！ msgId={0}, size={1}kb",
                               msgId, length / 1024));
      }
      // The span views messageBuffer_, which the next message overwrites and Clear frees, so a
      // handler has to copy what it keeps.
      ExecuteReceiveEvent(std::span<const std::uint8_t>(messageBuffer_.data(), length), static_cast<int>(length));
    }
  }
  if (lost_ && receiveBuffer_ && receiveBuffer_->MessageCount() == 0) {
    ReleaseBuffers();
    RaiseDisconnectOnce();
  }
}

}  // namespace SrpEngine::WebGL
