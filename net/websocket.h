// One client WebSocket connection carrying the game's frames, and the
// manager that drains every connection's events once per frame.
//
// The connect, receive and send work runs on the socket thread and only
// queues event records under a lock; the main thread dispatches them in
// Update: close (unregistered first), open, message (its bytes appended to
// the receive stream first), error. One Update dispatches the records that
// were queued when it started; later ones wait for the next frame, so a
// fast peer cannot hold the main thread in one frame.
//
// Ownership: the socket-thread work owns only the connection's shared part
// (platform socket, queues, receive segment), so releasing a WebSocket with
// work pending is safe; Dispose closes an open connection (a close frame,
// then an abort after a bounded wait) so nothing keeps running unseen.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/receive_buffer.h"
#include "runtime/scene/component.h"

namespace SrpEngine::WebGL {

enum class WebSocketState : std::uint16_t { Connecting = 0, Open = 1, Closing = 2, Closed = 3 };
enum class Opcode : std::uint8_t { Text = 1, Binary = 2, Close = 8 };
enum class CloseStatusCode : std::uint16_t {
  Unknown = 65534,
  Normal = 1000,
  Away = 1001,
  ProtocolError = 1002,
  UnsupportedData = 1003,
  Undefined = 1004,
  NoStatus = 1005,
  Abnormal = 1006,
  InvalidData = 1007,
  PolicyViolation = 1008,
  TooBig = 1009,
  MandatoryExtension = 1010,
  ServerError = 1011,
  TlsHandshakeFailure = 1015,
};

struct OpenEventArgs {};
struct CloseEventArgs {
  std::uint16_t Code = 0;
  std::string Reason;
  bool WasClean = false;
  CloseStatusCode StatusCode() const;
};
struct ErrorEventArgs {
  std::string Message;
};
struct MessageEventArgs {
  std::vector<std::uint8_t> RawData;
  Opcode opcode = Opcode::Binary;
  bool IsBinary() const { return opcode == Opcode::Binary; }
  // "[1,2,3,]" for the bytes 1, 2, 3.
  std::string GetStr() const;
};

class WebSocket;

class IWebSocket {
 public:
  virtual ~IWebSocket() = default;
  virtual void ConnectAsync() = 0;
  virtual void CloseAsync() = 0;
  virtual void SendAsync(const std::vector<std::uint8_t>& data) = 0;
  virtual const std::string& Address() const = 0;
  virtual WebSocketState ReadyState() const = 0;
};

class WebSocket final : public IWebSocket {
 public:
  template <class Args>
  using Handler = std::function<void(WebSocket& sender, const Args& e)>;

  WebSocket(std::string address, std::shared_ptr<ReceiveBuffer> receiveBuffer);
  ~WebSocket() override;  // Dispose()

  void ConnectAsync() override;
  void CloseAsync() override;
  // Dropped unless the connection is open.
  void SendAsync(const std::vector<std::uint8_t>& data) override;
  const std::string& Address() const override { return address_; }
  WebSocketState ReadyState() const override;
  bool isOpening() const { return ReadyState() == WebSocketState::Open; }

  // Dispatches the records queued when it starts; the manager calls it.
  void Update();
  // Records queued by the socket thread and not yet dispatched.
  std::size_t QueuedEventCount() const;
  // Unregisters; an open connection is closed, a pending one aborted.
  void Dispose();

  void AddOnOpen(Handler<OpenEventArgs> h) { onOpen_.push_back(std::move(h)); }
  void AddOnClose(Handler<CloseEventArgs> h) { onClose_.push_back(std::move(h)); }
  void AddOnError(Handler<ErrorEventArgs> h) { onError_.push_back(std::move(h)); }
  void AddOnMessage(Handler<MessageEventArgs> h) { onMessage_.push_back(std::move(h)); }

  // The longest message and frame accepted (16 MiB unless told otherwise).
  void SetMaxFrameLength(std::uint64_t length);
  // How long Dispose waits for the peer's close before it aborts.
  static inline std::chrono::milliseconds closeWait{1000};

  struct Core;

 private:
  template <class Args>
  static void Raise(WebSocket& self, std::vector<Handler<Args>> handlers, const Args& e) {
    for (const auto& h : handlers) h(self, e);
  }

  std::string address_;
  std::shared_ptr<ReceiveBuffer> receiveBuffer_;
  std::shared_ptr<Core> core_;
  bool registered_ = false;
  bool disposed_ = false;
  std::vector<Handler<OpenEventArgs>> onOpen_;
  std::vector<Handler<CloseEventArgs>> onClose_;
  std::vector<Handler<ErrorEventArgs>> onError_;
  std::vector<Handler<MessageEventArgs>> onMessage_;
};

// Holds every registered connection and updates them once per frame, from
// the last to the first, so that one unregistering itself during its update
// does not disturb the walk. It lives on the persistent root object
// "WebSocketManager", found or created on first use.
class WebSocketManager final : public Runtime::MonoBehaviour {
  RUNTIME_TYPE(WebSocketManager, Runtime::MonoBehaviour)
 public:
  static constexpr const char* rootName = "WebSocketManager";
  static WebSocketManager* Instance();
  void Add(WebSocket* socket);
  void Remove(WebSocket* socket);
  std::size_t Count() const { return sockets_.size(); }
  bool Has(const WebSocket* socket) const;
  void Update() override;
  void OnDestroy() override;

 private:
  std::vector<WebSocket*> sockets_;
};

}  // namespace SrpEngine::WebGL
