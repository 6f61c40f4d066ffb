/*
 * Answers login and chat in-process: the constructor gives the loopback server a callback that
 * turns one received payload into the list of payloads to send back, so it is set before Start can
 * run.
 */
#include "app/game_server.h"

#include <vector>

namespace App {

std::string GameServer::Message(std::uint16_t type, const std::string& body) {
  std::string payload(2, '\0');
  payload[0] = static_cast<char>(type & 0xff);
  payload[1] = static_cast<char>(type >> 8);
  return payload + body;
}

GameServer::GameServer() {
  TestSupport::GameServerBehaviour behaviour;
  behaviour.answer = [](const std::string& payload) -> std::vector<std::string> {
    // Without a full type there is nothing to dispatch on, and substr(2) below would throw.
    if (payload.size() < 2) return {};
    // Going through unsigned char keeps a low byte of 0x80 or more from sign-extending over the
    // high byte.
    const auto type = static_cast<std::uint16_t>(static_cast<unsigned char>(payload[0]) |
                                                 static_cast<unsigned char>(payload[1]) << 8);
    const std::string body = payload.substr(2);
    switch (type) {
      case Login:
        return {Message(LoginAnswer, "welcome " + body), Message(Push, "level 1 of 60"),
                Message(Push, "bag: 3 starter items"), Message(Push, "guide: talk to the elder")};
      case Chat: return {Message(ChatEcho, body)};
      default: return {};
    }
  };
  server_.SetBehaviour(std::move(behaviour));
}

std::string GameServer::Address() const {
  return std::string(TestSupport::LoopbackGameServer::kHost) + ":" + std::to_string(server_.Port());
}

}  // namespace App
