// The client's in-process sample game server: the sample game's small
// protocol over the game's frames on 127.0.0.1 with an ephemeral port.
//
// A payload is a 16-bit little-endian message type, then a text body:
//   1 login (role name)  -> 2 login answer ("welcome <name>"), then three
//                           11 pushes (the role's level, bag and guide)
//   3 chat (text)        -> 4 chat echo (the same text)
// Anything else is recorded and not answered.
#pragma once

#include <cstdint>
#include <string>

#include "testsupport/loopback_game_server.h"

namespace App {

class GameServer {
 public:
  enum MessageType : std::uint16_t { Login = 1, LoginAnswer = 2, Chat = 3, ChatEcho = 4, Push = 11 };

  GameServer();
  bool Start() { return server_.Start(); }
  void Stop() { server_.Stop(); }
  // "127.0.0.1:<port>", the launch query's param_list.game_server.
  std::string Address() const;

  // A payload of the protocol.
  static std::string Message(std::uint16_t type, const std::string& body);

  // What the clients did, for the summary.
  int Connections() const { return server_.Connections(); }
  std::size_t MessagesReceived() const { return server_.ReceivedCount(); }
  std::uint64_t BytesReceived() const { return server_.BytesReceived(); }
  std::size_t MessagesSent() const { return server_.FramesSent(); }
  std::uint64_t BytesSent() const { return server_.BytesSent(); }
  int Disconnects() const { return server_.PeerCloses(); }
  const TestSupport::LoopbackGameServer& server() const { return server_; }

 private:
  TestSupport::LoopbackGameServer server_;
};

}  // namespace App
