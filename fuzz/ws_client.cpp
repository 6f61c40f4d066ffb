// Server bytes fed to our client WebSocket through an in-memory stream: with
// byte 0 even the harness answers the upgrade properly and the rest are the
// server's frames; odd, the rest is the whole answer (status line, headers
// and whatever follows). The transport's events are dispatched into the
// receive stream with a small frame cap; every message cut out must fit it.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "net/receive_buffer.h"
#include "net/websocket.h"
#include "runtime/log.h"
#include "runtime/net/client_websocket.h"

using namespace SrpEngine::WebGL;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const bool quiet = [] {
    Runtime::Debug::SetFilter(Runtime::LogFilter::Off);
    return true;
  }();
  (void)quiet;
  constexpr std::uint64_t kCap = 4096;
  const bool answerUpgrade = (data[0] & 1) == 0;
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  Runtime::Net::ClientWebSocket::SetFactoryForTests(
      [&] { return Runtime::Net::ClientWebSocket::CreateInMemory(bytes, answerUpgrade); });
  auto buffer = std::make_shared<ReceiveBuffer>();
  bool closed = false;
  std::size_t messages = 0;
  {
    WebSocket ws("ws://127.0.0.1:9/", buffer);
    ws.SetMaxFrameLength(kCap);
    ws.AddOnClose([&](WebSocket&, const CloseEventArgs&) { closed = true; });
    ws.AddOnMessage([&](WebSocket&, const MessageEventArgs& e) {
      if (e.RawData.size() > kCap + 4) std::abort();  // the accumulation cap held
      ++messages;
    });
    ws.ConnectAsync();
    // The stream ends with the input, so the close always comes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!closed) {
      if (std::chrono::steady_clock::now() > deadline) std::abort();
      ws.Update();
      std::this_thread::yield();
    }
  }
  std::vector<std::uint8_t> out(kCap);
  while (buffer->MessageCount() > 0) {
    if (buffer->PeekBufferLength() > kCap) std::abort();
    buffer->FetchMessageInQueue(out.data());
  }
  Runtime::Net::ClientWebSocket::SetFactoryForTests(nullptr);
  (void)messages;
  return 0;
}
