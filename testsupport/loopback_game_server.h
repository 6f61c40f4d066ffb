// A loopback game server for tests and for the client's in-process sample
// server: listens on 127.0.0.1 with an ephemeral port and speaks the game's
// frames (4-byte little-endian payload length, then the payload) over TCP,
// or inside binary messages over WebSocket (path "/").
//
// Each accepted connection runs the behaviour set when it was accepted, on a
// thread of its own: first the opening bytes, written in strides and cut
// into WebSocket messages as asked, then what the behaviour says after them
// (read and answer, stop reading, close, reset). Every whole frame received
// is recorded. No sleeps: a stride is one write call.
//
// Every member may be called from any thread. Stop closes every connection
// and joins the threads.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TestSupport {

// A frame: the 4-byte little-endian length of `payload`, then `payload`.
std::string Frame(const std::string& payload);
// A prefix that announces `length` bytes (no payload).
std::string FramePrefix(std::uint32_t length);

struct GameServerBehaviour {
  // Raw bytes written as soon as the connection is up (frames built with
  // Frame, partial frames, oversized prefixes).
  std::string opening;
  // Write the opening (and the answers) in pieces of this many bytes; 0 at once.
  std::size_t stride = 0;
  // WebSocket only: the opening's message boundaries, as byte counts of the
  // first messages (the rest is one more message); empty sends the opening
  // as one message. A text message, a ping or both go before the opening.
  std::vector<std::size_t> messageSizes;
  std::optional<std::string> textMessage;
  // WebSocket only: split every message the server writes into fragments
  // of this many bytes; 0 writes each as one frame.
  std::size_t fragmentSize = 0;
  bool ping = false;

  enum class After {
    Answer,    // read frames and write each one's answers (echo by default)
    NoRead,    // never read again (a slow reader): the client's sends back up
    Close,     // orderly close after the opening
    Reset,     // TCP reset after the opening
  };
  After after = After::Answer;
  // WebSocket close after the opening (with After::Close): the code, 0 for a
  // close frame without payload, and the reason.
  std::uint16_t closeCode = 1000;
  std::string closeReason;
  // WebSocket only: accept the TCP connection and never answer the upgrade.
  bool silentUpgrade = false;

  // The answers to one received payload; empty answers nothing. Unset: echo.
  std::function<std::vector<std::string>(const std::string& payload)> answer;

  static GameServerBehaviour Echo() { return {}; }
};

struct GameServerOptions {
  bool webSocket = false;
  // wss: the server's certificate chain and key in PEM (WebSocket only).
  std::string certificatePem;
  std::string privateKeyPem;
};

class LoopbackGameServer {
 public:
  explicit LoopbackGameServer(GameServerOptions options = {});
  ~LoopbackGameServer();
  LoopbackGameServer(const LoopbackGameServer&) = delete;
  LoopbackGameServer& operator=(const LoopbackGameServer&) = delete;

  // Taken at the next Start.
  void SetOptions(GameServerOptions options);
  bool Start();
  void Stop();
  std::uint16_t Port() const;
  // "ws://127.0.0.1:<port>" style hosts are the caller's; this is "127.0.0.1".
  static constexpr const char* kHost = "127.0.0.1";

  // Taken by the connections accepted from now on.
  void SetBehaviour(GameServerBehaviour behaviour);

  // ---- what happened (all connections, in order) ----
  int Connections() const;
  // Payloads of the whole frames received, in order, over all connections.
  std::vector<std::string> Received() const;
  std::size_t ReceivedCount() const;
  std::uint64_t BytesReceived() const;
  std::uint64_t BytesSent() const;
  // Answer frames written (the openings are raw bytes and not counted).
  std::size_t FramesSent() const;
  // Connections whose peer closed (TCP end of stream or WebSocket close).
  int PeerCloses() const;
  // The close code the last WebSocket peer sent (0 before any).
  int LastPeerCloseCode() const;
  // WebSocket pongs received (answers to the opening's ping).
  int Pongs() const;
  // Waits until `condition` (read under no lock) holds, at most `timeout`.
  bool WaitFor(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace TestSupport
