// The message-client contract the scripts talk to the game server through:
// receive and disconnect events, the connect callback, a per-client stop
// flag and two process-wide values. Main thread only.
//
// Handler lists are replaced whole on every change, so a list being raised
// never sees a subscription made during the raise (it takes effect from the
// next raise).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace SrpEngine::WebGL {

class BaseNetClient {
 public:
  // `message` views the message's `length` bytes where the client holds
  // them; the view is valid only during the call.
  using ReceiveDelegate = std::function<void(std::span<const std::uint8_t> message, int length)>;
  using DisconnectDelegate = std::function<void()>;
  using ConnectDelegate = std::function<void(bool isCompleted)>;
  // Subscription handles; unsubscribing takes the handle back.
  using ReceiveHandle = std::shared_ptr<const ReceiveDelegate>;
  using DisconnectHandle = std::shared_ptr<const DisconnectDelegate>;

  BaseNetClient() = default;
  virtual ~BaseNetClient() = default;
  BaseNetClient(const BaseNetClient&) = delete;
  BaseNetClient& operator=(const BaseNetClient&) = delete;

  // ---- the contract's operations, in slot order ----
  // The base stores the callback.
  virtual void Connect(const std::string& host, int port, bool isWss, ConnectDelegate connectDelegate);
  virtual void Disconnect() {}
  // Removes every disconnect handler, then every receive handler.
  virtual void Clear();
  virtual void StartReceive() {}
  virtual void SetReadMsgMaxCount(int msgId, int maxCount) {
    (void)msgId;
    (void)maxCount;
  }
  virtual void SendMsg(const std::vector<std::uint8_t>& data) { (void)data; }

  // ---- events ----
  ReceiveHandle AddReceiveHandler(ReceiveDelegate handler);
  bool RemoveReceiveHandler(const ReceiveHandle& handle);
  DisconnectHandle AddDisconnectHandler(DisconnectDelegate handler);
  bool RemoveDisconnectHandler(const DisconnectHandle& handle);
  std::size_t ReceiveHandlerCount() const { return receiveEvent_ ? receiveEvent_->size() : 0; }
  std::size_t DisconnectHandlerCount() const { return disconnectEvent_ ? disconnectEvent_->size() : 0; }

  void ExecuteConnectEvent(bool isCompleted);
  void ExecuteDisconnectEvent();
  // A failing handler is logged ("[NetClient]ProcessReadBuffer, Exception,
  // {0}") and the next one still runs.
  void ExecuteReceiveEvent(std::span<const std::uint8_t> message, int length);

  void SetStopProcess(bool isStop) { stopProcess = isStop; }
  bool IsStopProcess() const { return stopProcess; }
  static void SetUseProcessBudgetLimit(bool value) { isUseProcessBudgetLimit = value; }

  // Payload bytes sent and received by WebSocket clients (64 bits, so it
  // does not wrap after 2 GiB).
  static inline std::int64_t totalTransportSize = 0;
  // While true a WebSocket client bounds its per-frame delivery; the loading
  // view turns it off while it is open.
  static inline bool isUseProcessBudgetLimit = true;

  // Messages a client delivers this frame out of `waiting`: a fifth of the
  // backlog, between the two bounds.
  static int DeliveryCount(int waiting, int minPerFrame, int maxPerFrame);

 protected:
  ConnectDelegate connectDelegate;
  bool stopProcess = false;

 private:
  using ReceiveList = std::vector<ReceiveHandle>;
  using DisconnectList = std::vector<DisconnectHandle>;
  std::shared_ptr<const ReceiveList> receiveEvent_;
  std::shared_ptr<const DisconnectList> disconnectEvent_;
};

}  // namespace SrpEngine::WebGL
