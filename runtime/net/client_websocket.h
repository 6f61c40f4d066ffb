// The class library's client WebSocket (RFC 6455), ws and wss, over the
// socket thread.
//
// Connect performs the HTTP/1.1 upgrade on the URI's path ("/" when none),
// with no sub-protocol and no extra headers; wss verifies the server's
// certificate chain and host name. Receive fills one caller-given segment
// and says whether the message ended; continuation frames are merged, pings
// are answered with pongs, and a close from the peer is echoed and reported
// with its status (1005 when the close frame had no payload). Send writes
// one masked binary message. CloseOutput sends a close frame without
// waiting for the peer's. One receive and one send (or close) may be
// outstanding at a time.
//
// Threading: every completion runs on the socket thread; State and Abort
// may be called from any thread. A pending operation keeps the socket
// alive; Abort makes pending operations fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace Runtime::Net {

enum class WebSocketState { None, Connecting, Open, CloseSent, CloseReceived, Closed, Aborted };
enum class WebSocketMessageType { Text, Binary, Close };

struct WebSocketReceiveResult {
  std::size_t count = 0;
  WebSocketMessageType messageType = WebSocketMessageType::Binary;
  bool endOfMessage = false;
  // With Close: the peer's status and description.
  int closeStatus = 0;
  std::string closeStatusDescription;
};

class ClientWebSocket : public std::enable_shared_from_this<ClientWebSocket> {
 public:
  using Done = std::function<void(bool ok, const std::string& error)>;
  using Received = std::function<void(bool ok, const WebSocketReceiveResult& result, const std::string& error)>;

  static std::shared_ptr<ClientWebSocket> Create();
  virtual ~ClientWebSocket() = default;

  // Certificate authorities trusted besides the system's (PEM), for tests
  // that make their own; process-wide, read at each wss connect.
  static void SetExtraTrustedCertificates(std::string pem);

  // Tests and the fuzzer: Create makes its sockets with `factory` while set.
  static void SetFactoryForTests(std::function<std::shared_ptr<ClientWebSocket>()> factory);
  // A socket whose peer is in memory: Connect upgrades over it at once;
  // with `answerUpgrade` a valid 101 answer is written for the request's
  // key, then `serverBytes`; without, `serverBytes` are the whole answer.
  // The peer closes after its bytes.
  static std::shared_ptr<ClientWebSocket> CreateInMemory(std::string serverBytes, bool answerUpgrade);

  // "ws://host:port/path" or "wss://..."; IPv6 hosts in brackets.
  virtual void ConnectAsync(const std::string& uri, Done done) = 0;
  // The caller keeps `segment` alive until `done` runs.
  virtual void ReceiveAsync(std::span<std::uint8_t> segment, Received done) = 0;
  // The caller keeps `data` alive until `done` runs.
  virtual void SendAsync(std::span<const std::uint8_t> data, Done done) = 0;
  virtual void CloseOutputAsync(std::uint16_t code, const std::string& description, Done done) = 0;
  virtual WebSocketState State() const = 0;
  virtual void Abort() = 0;
};

// Splits a ws/wss URI; false when it is not one.
struct WebSocketUri {
  bool secure = false;
  std::string host;  // without brackets
  std::string port;
  std::string target = "/";
};
bool ParseWebSocketUri(const std::string& uri, WebSocketUri* out);

}  // namespace Runtime::Net
