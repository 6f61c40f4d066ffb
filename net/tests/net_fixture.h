// The network client tests' fixture: the module engine ticked first in every
// frame on a fake clock, a loopback game server, a log capture, and frames
// run until a condition holds (bounded by wall-clock time, never a sleep).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/tests/frame_fixture.h"
#include "runtime/log.h"
#include "runtime/net/tcp_socket.h"
#include "testsupport/loopback_game_server.h"

namespace NetTest {

class NetFixture : public CoreTest::ModuleEngineTest {
 protected:
  NetFixture() { StartModuleEngine(); }
  void TearDown() override {
    Runtime::Net::SetResolver({});
    server.Stop();
    CoreTest::ModuleEngineTest::TearDown();
  }

  // Runs frames until `condition` holds; false after `limit` of wall time.
  bool RunUntil(const std::function<bool()>& condition,
                std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      engine->RunFrame();
      ++frames;
    }
    return true;
  }
  void StartServer(TestSupport::GameServerBehaviour behaviour = {}) {
    server.SetBehaviour(std::move(behaviour));
    ASSERT_TRUE(server.Start());
  }

  TestSupport::LoopbackGameServer server;
  Runtime::LogCapture log;
  int frames = 0;
};

inline std::string Text(std::span<const std::uint8_t> message, int length) {
  return std::string(message.begin(), message.begin() + length);
}
inline std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
// n bytes of a pattern that changes with `seed`.
inline std::string Pattern(std::size_t n, int seed) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + seed) & 0xff);
  return s;
}

}  // namespace NetTest
