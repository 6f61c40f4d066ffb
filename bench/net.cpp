// The network client against bare references, in one run against the same
// loopback game server:
//   - one-message round trips through NetClient in an unthrottled frame loop
//     against a bare Asio client doing length-prefixed ping-pong (the
//     client's hand-off costs up to two ticks per direction: receive split
//     in one tick's posted tasks, delivered in the next tick's listeners);
//   - streaming 256 B and 4 KiB frames from the server: NetClient takes at
//     most one 64 KiB receive per tick and delivers at most 200 messages per
//     tick (both bounds show in ticks), against the bare client reading as
//     fast as it can;
//   - frame splitting through the TCP stream (receive into it, split, hand
//     every payload out in place) against memcpy of the same bytes and a
//     naive std::deque splitter;
//   - Lua delivery (copy into a script string, protected call) at 200
//     messages a frame against bare lua_pushlstring and lua_pcall.
// `--check` fails when steady splitting allocates.
#include <benchmark/benchmark.h>

#include <boost/asio.hpp>
#include <cstdio>
#include <cstring>
#include <deque>
#include <lua.hpp>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bench/counting_allocator.h"
#include "core/srp_resource_engine.h"
#include "core/srp_scheduler.h"
#include "net/net_buffer.h"
#include "net/net_client.h"
#include "net/webgl_socket_net_client.h"
#include "runtime/clock.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/lua/lua_runtime.h"
#include "testsupport/loopback_game_server.h"

namespace {

using SrpEngine::Modules::NetClient;
using Bytes = std::vector<std::uint8_t>;
namespace asio = boost::asio;

// The module engine ticked first in every frame, as the host does.
struct FrameLoop {
  FrameLoop() {
    SrpEngine::SrpResourceEngine::isAutoUpdate = false;
    SrpEngine::SrpResourceEngine::StartUpEngine();
    SrpEngine::SrpResourceEngine::CheckRuntimeInstance();
    hook = engine.AddBeforeFrameHook([] { SrpEngine::SrpResourceEngine::ExecuteUpdate(); });
  }
  ~FrameLoop() {
    engine.RemoveBeforeFrameHook(hook);
    SrpEngine::SrpResourceEngine::DisposeEngine();
  }
  Runtime::FakeClock clock{1.0 / 60};
  Runtime::Engine engine{clock};
  int hook = 0;
};

TestSupport::LoopbackGameServer& Server() {
  static TestSupport::LoopbackGameServer* server = [] {
    auto* s = new TestSupport::LoopbackGameServer();
    s->Start();
    return s;
  }();
  return *server;
}

std::string Payload(std::size_t n) { return std::string(n, 'p'); }

std::shared_ptr<NetClient> Connect(FrameLoop& loop, int* got) {
  auto client = NetClient::Create();
  client->AddReceiveHandler([got](std::span<const std::uint8_t>, int) { ++*got; });
  std::optional<bool> ok;
  client->Connect("127.0.0.1", Server().Port(), false, [&ok](bool r) { ok = r; });
  while (!ok) loop.engine.RunFrame();
  client->StartReceive();
  return client;
}

void BM_NetClientRoundTrip(benchmark::State& state) {
  Server().SetBehaviour({});
  FrameLoop loop;
  int got = 0;
  auto client = Connect(loop, &got);
  const Bytes message(64, 'm');
  long ticks = 0, trips = 0;
  for (auto _ : state) {
    const int want = got + 1;
    client->SendMsg(message);
    while (got < want) {
      loop.engine.RunFrame();
      ++ticks;
    }
    ++trips;
  }
  state.counters["round_trips_per_s"] = benchmark::Counter(static_cast<double>(trips), benchmark::Counter::kIsRate);
  state.counters["ticks_per_round_trip"] = static_cast<double>(ticks) / static_cast<double>(trips);
  client->Disconnect();
}
BENCHMARK(BM_NetClientRoundTrip)->UseRealTime();

struct BareClient {
  BareClient() : socket(io) {
    socket.connect({asio::ip::make_address("127.0.0.1"), Server().Port()});
    socket.set_option(asio::ip::tcp::no_delay(true));
  }
  // One frame out, one frame back.
  void RoundTrip(const std::string& frame, std::string& back) {
    asio::write(socket, asio::buffer(frame));
    std::uint8_t prefix[4];
    asio::read(socket, asio::buffer(prefix));
    back.resize(SrpEngine::Modules::ReadFrameLength(prefix));
    asio::read(socket, asio::buffer(back));
  }
  asio::io_context io;
  asio::ip::tcp::socket socket;
};

void BM_BareAsioRoundTrip(benchmark::State& state) {
  Server().SetBehaviour({});
  BareClient bare;
  const std::string frame = TestSupport::Frame(std::string(64, 'm'));
  std::string back;
  long trips = 0;
  for (auto _ : state) {
    bare.RoundTrip(frame, back);
    ++trips;
  }
  state.counters["round_trips_per_s"] = benchmark::Counter(static_cast<double>(trips), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareAsioRoundTrip)->UseRealTime();

// The server opens every connection with `count` frames of `size` bytes.
void Stream(std::size_t size, std::size_t count) {
  TestSupport::GameServerBehaviour b;
  const std::string frame = TestSupport::Frame(Payload(size));
  b.opening.reserve(frame.size() * count);
  for (std::size_t i = 0; i < count; ++i) b.opening += frame;
  b.after = TestSupport::GameServerBehaviour::After::NoRead;
  Server().SetBehaviour(std::move(b));
}

void BM_NetClientStream(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  const std::size_t count = (4u << 20) / (size + 4);  // about 4 MiB
  Stream(size, count);
  FrameLoop loop;
  long ticks = 0;
  for (auto _ : state) {
    int got = 0;
    auto client = Connect(loop, &got);
    while (static_cast<std::size_t>(got) < count) {
      loop.engine.RunFrame();
      ++ticks;
    }
    client->Clear();
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["messages_per_s"] = benchmark::Counter(runs * count, benchmark::Counter::kIsRate);
  state.counters["bytes_per_s"] = benchmark::Counter(runs * count * (size + 4), benchmark::Counter::kIsRate);
  state.counters["ticks_per_run"] = static_cast<double>(ticks) / runs;
  // At 64 KiB a tick and 200 messages a tick, whichever binds.
  state.counters["bound_ticks"] =
      std::max(static_cast<double>(count * (size + 4)) / 65536.0, static_cast<double>(count) / 200.0);
}
BENCHMARK(BM_NetClientStream)->Arg(256)->Arg(4096)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_BareAsioStream(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  const std::size_t count = (4u << 20) / (size + 4);
  Stream(size, count);
  std::vector<std::uint8_t> chunk(65536);
  for (auto _ : state) {
    BareClient bare;
    std::size_t frames = 0, pending = 0;
    std::string partial;
    while (frames < count) {
      const std::size_t n = bare.socket.read_some(asio::buffer(chunk));
      partial.append(reinterpret_cast<const char*>(chunk.data()), n);
      pending = 0;
      while (partial.size() - pending >= 4) {
        const std::uint32_t len = SrpEngine::Modules::ReadFrameLength(
            reinterpret_cast<const std::uint8_t*>(partial.data() + pending));
        if (partial.size() - pending < len + 4u) break;
        pending += len + 4;
        ++frames;
      }
      partial.erase(0, pending);
    }
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["messages_per_s"] = benchmark::Counter(runs * count, benchmark::Counter::kIsRate);
  state.counters["bytes_per_s"] = benchmark::Counter(runs * count * (size + 4), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareAsioStream)->Arg(256)->Arg(4096)->UseRealTime()->Unit(benchmark::kMillisecond);

// ---- splitting ----

Bytes FrameStream(std::size_t size, std::size_t total) {
  Bytes stream;
  const std::string frame = TestSupport::Frame(Payload(size));
  while (stream.size() < total) stream.insert(stream.end(), frame.begin(), frame.end());
  return stream;
}

// Hands every waiting message out in place, as the client's delivery does.
std::size_t Deliver(SrpEngine::Modules::ReadMessage& store) {
  std::size_t messages = 0;
  while (store.MessageCount() > 0) {
    const std::span<const std::uint8_t> message = store.Front();
    benchmark::DoNotOptimize(message.data());
    benchmark::DoNotOptimize(message.size());
    store.Pop();
    ++messages;
  }
  return messages;
}

// Feeds `stream` in 64 KiB receives through the TCP stream in the client's
// order: the next receive is prepared (and the memcpy stands for it) while
// the frames split from the last one wait; they are handed out meanwhile.
// Returns the messages.
std::size_t SplitAll(const Bytes& stream, SrpEngine::Modules::ReadMessage& store) {
  std::size_t messages = 0;
  for (std::size_t at = 0; at < stream.size(); at += 65536) {
    const std::size_t n = std::min<std::size_t>(65536, stream.size() - at);
    const std::size_t where = store.Prepare(65536);
    messages += Deliver(store);
    std::memcpy(store.Buffer() + where, stream.data() + at, n);
    store.Submit(n);
    store.Split(SrpEngine::Modules::kDefaultMaxFrameLength);
  }
  return messages + Deliver(store);
}

void BM_Split(benchmark::State& state) {
  const Bytes stream = FrameStream(static_cast<std::size_t>(state.range(0)), 4u << 20);
  SrpEngine::Modules::ReadMessage store;
  SplitAll(stream, store);
  const long before = Bench::Allocations();
  std::size_t messages = 0;
  for (auto _ : state) messages += SplitAll(stream, store);
  state.counters["allocs_per_frame"] = static_cast<double>(Bench::Allocations() - before) / static_cast<double>(messages);
  state.SetBytesProcessed(static_cast<std::int64_t>(stream.size() * state.iterations()));
}
BENCHMARK(BM_Split)->Arg(16)->Arg(256)->Arg(4096)->Arg(200 * 1024);

void BM_Memcpy(benchmark::State& state) {
  const Bytes stream = FrameStream(static_cast<std::size_t>(state.range(0)), 4u << 20);
  Bytes dest(stream.size());
  for (auto _ : state) {
    std::memcpy(dest.data(), stream.data(), stream.size());
    benchmark::DoNotOptimize(dest.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(stream.size() * state.iterations()));
}
BENCHMARK(BM_Memcpy)->Arg(256);

void BM_DequeSplit(benchmark::State& state) {
  const Bytes stream = FrameStream(static_cast<std::size_t>(state.range(0)), 4u << 20);
  for (auto _ : state) {
    std::deque<std::uint8_t> pending;
    std::size_t messages = 0;
    for (std::size_t at = 0; at < stream.size(); at += 65536) {
      const std::size_t n = std::min<std::size_t>(65536, stream.size() - at);
      pending.insert(pending.end(), stream.begin() + static_cast<long>(at), stream.begin() + static_cast<long>(at + n));
      while (pending.size() >= 4) {
        std::uint8_t prefix[4] = {pending[0], pending[1], pending[2], pending[3]};
        const std::uint32_t len = SrpEngine::Modules::ReadFrameLength(prefix);
        if (pending.size() < len + 4u) break;
        std::vector<std::uint8_t> message(pending.begin() + 4, pending.begin() + 4 + len);
        benchmark::DoNotOptimize(message.data());
        pending.erase(pending.begin(), pending.begin() + 4 + len);
        ++messages;
      }
    }
    benchmark::DoNotOptimize(messages);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(stream.size() * state.iterations()));
}
BENCHMARK(BM_DequeSplit)->Arg(16)->Arg(256)->Arg(4096)->Arg(200 * 1024);

// ---- Lua delivery ----

constexpr int kPerFrame = 200;

void BM_LuaDelivery(benchmark::State& state) {
  Runtime::Lua::LuaState L;
  L.DoString("n = 0 function OnMessage(msg, len) n = n + len end");
  auto client = NetClient::Create();
  L.DoString("return OnMessage");
  lua_getglobal(L.L(), "OnMessage");
  WebGLSocketNetClient::ListenMessage(
      *client, Runtime::Lua::MakeDelegate<void(std::span<const std::uint8_t>, int)>(
                   Runtime::Lua::LuaDelegate::Create(L.L(), lua_gettop(L.L()))));
  lua_settop(L.L(), 0);
  const Bytes message(static_cast<std::size_t>(state.range(0)), 'm');
  for (auto _ : state) {
    for (int i = 0; i < kPerFrame; ++i) client->ExecuteReceiveEvent(message, static_cast<int>(message.size()));
  }
  state.counters["messages_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kPerFrame), benchmark::Counter::kIsRate);
  client->Clear();
}
BENCHMARK(BM_LuaDelivery)->Arg(64)->Arg(1024);

void BM_BareLuaCall(benchmark::State& state) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  luaL_dostring(L, "n = 0 function OnMessage(msg, len) n = n + len end");
  const Bytes message(static_cast<std::size_t>(state.range(0)), 'm');
  for (auto _ : state) {
    for (int i = 0; i < kPerFrame; ++i) {
      lua_getglobal(L, "OnMessage");
      lua_pushlstring(L, reinterpret_cast<const char*>(message.data()), message.size());
      lua_pushinteger(L, static_cast<lua_Integer>(message.size()));
      if (lua_pcall(L, 2, 0, 0) != 0) lua_pop(L, 1);
    }
  }
  state.counters["messages_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kPerFrame), benchmark::Counter::kIsRate);
  lua_close(L);
}
BENCHMARK(BM_BareLuaCall)->Arg(64)->Arg(1024);

int CheckSteadySplittingAllocatesNothing() {
  SrpEngine::Modules::ReadMessage store;
  int failures = 0;
  for (std::size_t size : {16u, 256u, 4096u, 200u * 1024u}) {
    const Bytes stream = FrameStream(size, 1u << 20);
    SplitAll(stream, store);  // settle the capacity
    const long before = Bench::Allocations();
    std::size_t messages = 0;
    for (int i = 0; i < 5; ++i) messages += SplitAll(stream, store);
    const long used = Bench::Allocations() - before;
    std::printf("frames of %zu bytes: %zu split, %ld allocations\n", size, messages, used);
    if (used != 0 || messages == 0) ++failures;
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--check") return CheckSteadySplittingAllocatesNothing();
  Runtime::Debug::SetFilter(Runtime::LogFilter::ErrorsOnly);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
