// The TCP message client: one connection to the game server carrying
// length-prefixed frames, with delivery to the scripts once per scheduler
// tick, a bounded number per tick.
//
// Tick model. Socket work completes on the socket thread, which only posts
// tasks to the module engine's scheduler. Bytes whose receive completed
// before tick T are split into messages in T's posted-task phase (and the
// next receive is armed there); the messages are delivered in T + 1's
// frame-listener phase. One receive of at most ReadLength bytes is
// outstanding at a time, so at most that much enters per tick.
//
// Received bytes. The socket receives into the stream that also holds the
// split messages, and each message reaches the receive handlers as a view
// of its bytes there: nothing is copied between the socket and the
// handlers (ReadMessage says when a partial frame moves).
//
// Ownership. Create it through Create(); the scripts hold it through a
// shared reference. Completions and posted tasks own only the connection's
// shared part (socket, receive stream, batch in flight) and a weak reference
// to the client, so releasing the client with operations pending is safe:
// its destructor closes the socket, and what completes later touches
// nothing freed.
//
// Once per connection: the disconnect event is raised at most once; after
// it every SendMsg drops its data with a log line. A client connects once.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/srp_scheduler.h"
#include "net/base_net_client.h"
#include "net/net_buffer.h"
#include "net/write_message.h"

namespace SrpEngine::Modules {

class NetClient final : public SrpEngine::WebGL::BaseNetClient, public std::enable_shared_from_this<NetClient> {
 public:
  struct MsgInfo {
    std::uint16_t msgType = 0;
    int count = 0;
  };

  // A client registered as a frame listener of the module engine's scheduler.
  static std::shared_ptr<NetClient> Create();
  ~NetClient() override;

  void Connect(const std::string& host, int port, bool isWss, ConnectDelegate completeDelegate) override;
  void StartReceive() override;
  void SendMsg(const std::vector<std::uint8_t>& data) override;
  void Disconnect() override;
  void Clear() override;

  // Before Connect only: the size of each receive and of the socket's
  // receive buffer; the stream buffer becomes twice that.
  void SetReadLength(int length);
  int ReadLength() const { return readLength_; }
  // The longest payload accepted; a longer announced length closes the
  // connection with an error line and one disconnect event.
  void SetMaxFrameLength(std::uint64_t length) { maxFrameLength_ = length; }
  std::uint64_t MaxFrameLength() const { return maxFrameLength_; }

  int ReceiveTimeout() const;
  void SetReceiveTimeout(int ms);
  int SendTimeout() const;
  void SetSendTimeout(int ms);
  void SetKeepAlive(std::uint32_t onOff, std::uint32_t keepAliveTime, std::uint32_t keepAliveInterval);

  int ReadMessageCount() const;
  int WriteMessageCount() const;
  void PrintWriteQueueDebugLog() const;
  void PrintReadQueueDebugLog() const;

  // The per-tick delivery; the scheduler calls it.
  void Update();

  int minReadMsgCountPerFrame = 10;
  int maxReadMsgCountPerFrame = 200;
  int sendMsgCountPerFrame = 1;
  std::function<void(int)> OnWriteCountWarningEvent;
  std::function<void(int)> OnReadCountWarningEvent;

  // For inspection and tests.
  std::size_t ReceiveStreamCapacity() const;
  bool HasSocket() const;
  bool IsConnected() const;
  bool DisconnectRaised() const { return disconnectRaised_; }
  bool IsListening() const { return listening_; }

  // Closes every client still alive (the restart, before the Lua state goes).
  static void CloseAll();
  static int LiveCount();

  struct Link;

 private:
  NetClient();
  void OnConnectResult(bool ok);
  void ProcessReadBuffer(std::size_t length);
  void CloseAndDisconnect();
  void RaiseDisconnectOnce();
  void Flush();
  void OnGroupSent(std::shared_ptr<WriteMessageGroup> group, bool sent);
  void CloseSocket();

  enum class ConnectState { None, Pending, Done };

  std::shared_ptr<Link> link_;
  int readLength_ = 0x10000;
  std::uint64_t maxFrameLength_ = kDefaultMaxFrameLength;
  std::deque<std::shared_ptr<WriteMessageGroup>> writeQueue_;
  bool writing_ = false;
  SRPScheduler::ListenerHandle handle_;
  bool listening_ = false;
  ConnectState connectState_ = ConnectState::None;
  bool receiving_ = false;
  // Handlers are running on a view into the stream, which must not move
  // meanwhile: a StartReceive from a handler is carried out after them.
  bool delivering_ = false;
  bool receiveAfterDelivery_ = false;
  bool closedByUs_ = false;
  bool disconnectRaised_ = false;
  bool cleared_ = false;
};

}  // namespace SrpEngine::Modules
