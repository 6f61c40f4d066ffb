// The sockets against real loopback peers: look-up (system and injected),
// connect, receive, send, options, and closes that wake pending operations.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "runtime/net/tcp_socket.h"
#include "testsupport/loopback_game_server.h"
#include "testsupport/refusing_port.h"

namespace {

using namespace Runtime::Net;
using namespace std::chrono_literals;

// The ten-second limit only records a test failure; get() still waits for the value. That keeps a
// caller's frame, and the promise in it that a callback holds by reference, alive until the
// callback has run.
template <class T>
T Await(std::future<T>& f) {
  EXPECT_EQ(f.wait_for(10s), std::future_status::ready);
  return f.get();
}

// Turns the callback look-up into a blocking call. The answer is moved into the promise, and p may
// live on this stack only because Await does not return before a value is set.
ResolveAnswer Resolve(const std::string& host) {
  std::promise<ResolveAnswer> p;
  auto f = p.get_future();
  ResolveAsync(host, [&p](ResolveAnswer a) { p.set_value(std::move(a)); });
  return Await(f);
}

// Returns the result whatever its status, so one helper serves the tests that expect success and
// the one that expects a refusal.
IoResult Connect(const std::shared_ptr<TcpSocket>& s, std::uint16_t port) {
  std::promise<IoResult> p;
  auto f = p.get_future();
  s->ConnectAsync({"127.0.0.1", false}, port, [&p](const IoResult& r) { p.set_value(r); });
  return Await(f);
}

// Each test gets its own started server. A failed ASSERT in SetUp makes gtest skip the test body,
// so bodies may rely on server.Port().
class SocketTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server.Start()); }
  void TearDown() override {
    // The injected resolver outlives a test: the look-up test ends with its throwing one still
    // set. Clearing it here keeps it out of the tests that follow.
    SetResolver({});
    server.Stop();
  }
  // Uses EXPECT because gtest's ASSERT macros return void and cannot be used in a function with a
  // result. The port is read on each call, so this also works after a test has restarted the
  // server.
  std::shared_ptr<TcpSocket> Connected() {
    std::string error;
    auto s = TcpSocket::Create({"127.0.0.1", false}, &error);
    EXPECT_TRUE(s) << error;
    EXPECT_EQ(Connect(s, server.Port()).status, IoStatus::Ok);
    return s;
  }
  TestSupport::LoopbackGameServer server;
};

TEST_F(SocketTest, LiteralsResolveThemselvesAndTheResolverCanBeReplaced) {
  ResolveAnswer a = Resolve("127.0.0.1");
  ASSERT_EQ(a.addresses.size(), 1u);
  EXPECT_EQ(a.addresses[0].text, "127.0.0.1");
  a = Resolve("::1");
  ASSERT_EQ(a.addresses.size(), 1u);
  EXPECT_TRUE(a.addresses[0].v6);

  // Each row is a replacement resolver with the answer that must reach the callback. The throwing
  // row expects the exception's text as the error, so an exception must still end in a completed
  // look-up.
  struct Case {
    const char* what;
    Resolver resolver;
    std::size_t addresses;
    std::string error;
  };
  const Case cases[] = {
      {"fixed", [](const std::string&) { return ResolveAnswer{{{"10.0.0.1", false}}, {}}; }, 1, ""},
      {"empty", [](const std::string&) { return ResolveAnswer{}; }, 0, ""},
      {"failing", [](const std::string&) { return ResolveAnswer{{}, "no such host"}; }, 0, "no such host"},
      {"throwing", [](const std::string&) -> ResolveAnswer { throw std::runtime_error("resolver down"); }, 0,
       "resolver down"},
  };
  for (const Case& c : cases) {
    SetResolver(c.resolver);
    a = Resolve("game.example");
    EXPECT_EQ(a.addresses.size(), c.addresses) << c.what;
    EXPECT_EQ(a.error, c.error) << c.what;
  }
}

TEST_F(SocketTest, ConnectReceiveAndSendCompleteOnTheSocketThread) {
  auto s = Connected();
  EXPECT_TRUE(s->Connected());
  const std::string frame = TestSupport::Frame("hello");
  std::promise<IoResult> sent;
  auto sf = sent.get_future();
  // The callback captures locals by reference and the socket is given a bare pointer into frame.
  // Both hold because Await below blocks until the callback has set its value.
  s->SendAsync(reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size(), [&](const IoResult& r) {
    EXPECT_TRUE(OnSocketThread());
    sent.set_value(r);
  });
  EXPECT_EQ(Await(sf).bytes, frame.size());

  std::vector<std::uint8_t> in(64);
  std::size_t got = 0;
  // TCP keeps no message boundaries, so the echoed frame may come in pieces. If 4 bytes arrive and
  // then 6, got goes 0, 4, 10, and each receive writes behind the last one within the 64-byte
  // buffer.
  while (got < frame.size()) {
    std::promise<IoResult> p;
    auto f = p.get_future();
    s->ReceiveAsync(in.data() + got, in.size() - got, [&p](const IoResult& r) { p.set_value(r); });
    const IoResult r = Await(f);
    ASSERT_EQ(r.status, IoStatus::Ok);
    // Zero bytes with Ok means the peer closed; without this check the loop would then never
    // advance.
    ASSERT_GT(r.bytes, 0u);
    got += r.bytes;
  }
  // Compares everything received, so surplus bytes after the frame fail the test as well as
  // missing ones.
  EXPECT_EQ(std::string(in.begin(), in.begin() + static_cast<long>(got)), frame);
}

// From the calling thread and without waiting: a reader that keeps up takes
// a small frame whole; a peer that reads nothing lets the system's buffers
// fill, and then a call takes less than asked instead of blocking; a closed
// socket takes nothing.
TEST_F(SocketTest, TrySendNowWritesWhatTheSystemTakesAtOnce) {
  const auto bytes = [](const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); };
  auto s = Connected();
  const std::string frame = TestSupport::Frame("now");
  EXPECT_EQ(s->TrySendNow(bytes(frame), frame.size()), frame.size());
  ASSERT_TRUE(server.WaitFor([&] { return server.ReceivedCount() == 1; }));
  EXPECT_EQ(server.Received()[0], "now");
  s->Close();
  EXPECT_EQ(s->TrySendNow(bytes(frame), frame.size()), 0u);

  // The behaviour is changed while the server is stopped, so the next connection meets a peer that
  // does not read.
  server.Stop();
  TestSupport::GameServerBehaviour b;
  b.after = TestSupport::GameServerBehaviour::After::NoRead;
  server.SetBehaviour(b);
  ASSERT_TRUE(server.Start());
  auto slow = Connected();
  const std::vector<std::uint8_t> chunk(1 << 20, 7);
  bool shortWrite = false;
  // The loop stops at the first short write. The bound of 256 chunks of 1 MiB lets it offer at
  // most 256 MiB, so a call that always took everything would fail the test rather than hang it.
  for (int i = 0; i < 256 && !shortWrite; ++i) shortWrite = slow->TrySendNow(chunk.data(), chunk.size()) < chunk.size();
  EXPECT_TRUE(shortWrite);
  slow->Close();
}

// The refusal arrives as a result in the callback. Only the presence of a message is checked,
// since its wording belongs to the system.
TEST_F(SocketTest, ARefusedConnectFailsWithTheSystemsMessage) {
  TestSupport::RefusingPort refusing;
  auto s = TcpSocket::Create({"127.0.0.1", false}, nullptr);
  const IoResult r = Connect(s, refusing.Port());
  EXPECT_EQ(r.status, IoStatus::Failed);
  EXPECT_FALSE(r.error.empty());
  EXPECT_FALSE(s->Connected());
}

// An orderly close by the peer is Ok with a count of 0, which sets it apart from a failure and
// from the Closed status that a local Close gives.
TEST_F(SocketTest, ThePeersCloseReadsAsZeroBytes) {
  TestSupport::GameServerBehaviour b;
  b.after = TestSupport::GameServerBehaviour::After::Close;
  server.SetBehaviour(b);
  auto s = Connected();
  std::vector<std::uint8_t> in(16);
  std::promise<IoResult> p;
  auto f = p.get_future();
  s->ReceiveAsync(in.data(), in.size(), [&p](const IoResult& r) { p.set_value(r); });
  const IoResult r = Await(f);
  EXPECT_EQ(r.status, IoStatus::Ok);
  EXPECT_EQ(r.bytes, 0u);
}

TEST_F(SocketTest, CloseWakesAPendingReceiveAsClosedMeanwhile) {
  TestSupport::GameServerBehaviour b;
  b.after = TestSupport::GameServerBehaviour::After::NoRead;
  server.SetBehaviour(b);
  auto s = Connected();
  auto in = std::make_shared<std::vector<std::uint8_t>>(16);
  std::promise<IoResult> p;
  auto f = p.get_future();
  // The callback holds a share of the buffer because the socket gets only a raw pointer; the
  // memory must last until the receive completes, even when Close is what completes it.
  s->ReceiveAsync(in->data(), in->size(), [&p, in](const IoResult& r) { p.set_value(r); });
  s->Close();
  EXPECT_EQ(Await(f).status, IoStatus::Closed);
  EXPECT_FALSE(s->Connected());
}

// On POSIX systems a write to a reset connection raises SIGPIPE by default, which would end the
// whole test process. Reaching the final check is therefore part of what is tested.
TEST_F(SocketTest, ASendToAResetPeerFailsWithoutSigpipe) {
  TestSupport::GameServerBehaviour b;
  b.after = TestSupport::GameServerBehaviour::After::Reset;
  server.SetBehaviour(b);
  auto s = Connected();
  ASSERT_TRUE(server.WaitFor([&] { return server.Connections() == 1; }));
  auto data = std::make_shared<std::vector<std::uint8_t>>(65536, 7);
  // The first writes may land before the reset is seen; keep writing until one fails.
  IoStatus status = IoStatus::Ok;
  // At most 200 writes of 64 KiB, 12.5 MiB in all, so a reset that never shows up ends in a failed
  // check instead of an endless loop.
  for (int i = 0; i < 200 && status == IoStatus::Ok; ++i) {
    std::promise<IoResult> p;
    auto f = p.get_future();
    s->SendAsync(data->data(), data->size(), [&p, data](const IoResult& r) { p.set_value(r); });
    status = Await(f).status;
  }
  EXPECT_EQ(status, IoStatus::Failed);
}

TEST_F(SocketTest, OptionsReadBackFromTheSystem) {
  auto s = TcpSocket::Create({"127.0.0.1", false}, nullptr);
  ASSERT_TRUE(s->SetReceiveBufferSize(65536));
  EXPECT_GE(s->ReceiveBufferSize(), 65536);  // Linux reports twice the request
  s->SetReceiveTimeout(1500);
  s->SetSendTimeout(500);  // whole jiffies read back exactly
  EXPECT_EQ(s->ReceiveTimeout(), 1500);
  EXPECT_EQ(s->SendTimeout(), 500);

  struct Case {
    std::array<std::uint32_t, 3> value;
    bool on;
    int idle;
    int interval;
  };
  // Times go in as milliseconds and come back as seconds: 30000 reads as 30, 1 as 1 and 1500 as 2,
  // so a part of a second is not dropped and a short time does not become 0.
  for (const Case& c : {Case{{1, 30000, 2000}, true, 30, 2}, Case{{1, 1, 1500}, true, 1, 2}, Case{{0, 5000, 5000}, false, 1, 2}}) {
    std::array<std::uint8_t, 12> bytes{};
    // Packs the three 32-bit values with the low byte first, whatever the host's byte order: 30000
    // is 0x7530 and becomes 30 75 00 00.
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 4; ++k) bytes[i * 4 + k] = static_cast<std::uint8_t>(c.value[i] >> (8 * k));
    ASSERT_TRUE(s->SetKeepAlive(bytes));
    const TcpSocket::KeepAlive k = s->GetKeepAlive();
    EXPECT_EQ(k.on, c.on);
    // With keep-alive off the times are not compared, so the idle and interval given in the third
    // case are only fillers.
    if (c.on) {
      EXPECT_EQ(k.idleSeconds, c.idle);
      EXPECT_EQ(k.intervalSeconds, c.interval);
    }
  }
}

TEST_F(SocketTest, ReleasingASocketWithAReceivePendingIsSafe) {
  TestSupport::GameServerBehaviour b;
  b.after = TestSupport::GameServerBehaviour::After::NoRead;
  server.SetBehaviour(b);
  // The promise is declared outside the block so that it outlives the test's reference to the
  // socket; the callback may run after that reference is gone.
  std::promise<IoResult> p;
  auto f = p.get_future();
  {
    auto s = Connected();
    auto in = std::make_shared<std::vector<std::uint8_t>>(16);
    s->ReceiveAsync(in->data(), in->size(), [&p, in](const IoResult& r) { p.set_value(r); });
    s->Close();
  }
  EXPECT_EQ(Await(f).status, IoStatus::Closed);
}

}  // namespace
