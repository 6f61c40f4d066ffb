// The TCP message client against a real loopback game server.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/net_client.h"
#include "net/tests/net_fixture.h"
#include "testsupport/refusing_port.h"

namespace {

using namespace NetTest;
using SrpEngine::Modules::NetClient;
using TestSupport::Frame;
using After = TestSupport::GameServerBehaviour::After;
using Runtime::LogType;

// The handlers that Open installs write into got and disconnects, which belong to the fixture and
// not to a client. Clients opened in one test therefore share them, and a test that loops over
// cases has to reset what it compares.
class NetClientTest : public NetFixture {
 protected:
  // A client with one receive handler recording every message, connected.
  std::shared_ptr<NetClient> Open(bool startReceive = true) {
    auto c = NetClient::Create();
    c->AddReceiveHandler([this](std::span<const std::uint8_t> m, int n) { got.push_back(Text(m, n)); });
    c->AddDisconnectHandler([this] { ++disconnects; });
    // The callback's answer arrives while frames run, so the optional tells "not answered yet"
    // from "answered false".
    std::optional<bool> result;
    c->Connect(TestSupport::LoopbackGameServer::kHost, server.Port(), false, [&result](bool ok) { result = ok; });
    EXPECT_TRUE(RunUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(result.value_or(false));
    // Passing false lets a test set flags or handlers before the first byte is read.
    if (startReceive) c->StartReceive();
    return c;
  }
  std::vector<std::string> got;
  int disconnects = 0;
};

// The sizes cover an empty frame, both sides of 16384, and lengths that no longer fit in two
// bytes. Each payload gets its own pattern seed, so swapped or mixed frames fail the comparison
// even when the count is right.
TEST_F(NetClientTest, FramesOfEverySizeComeBackByteEqualAndInOrder) {
  for (std::size_t stride : {std::size_t{0}, std::size_t{1}}) {
    got.clear();
    TestSupport::GameServerBehaviour b;
    b.stride = stride;
    server.Stop();
    StartServer(b);
    auto c = Open();
    std::vector<std::string> second;
    // A second handler has to see the same messages as the first: one handler must not use a
    // message up for the next.
    c->AddReceiveHandler([&second](std::span<const std::uint8_t> m, int n) { second.push_back(Text(m, n)); });
    const std::vector<std::size_t> sizes = stride ? std::vector<std::size_t>{0, 1, 16383, 16385, 70000}
                                                  : std::vector<std::size_t>{0, 1, 16383, 16385, 70000, 300000};
    std::vector<std::string> sent;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      sent.push_back(Pattern(sizes[i], static_cast<int>(i)));
      c->SendMsg(Bytes(sent.back()));
    }
    ASSERT_TRUE(RunUntil([&] { return got.size() == sent.size(); }, std::chrono::seconds(30)));
    EXPECT_EQ(got, sent);
    EXPECT_EQ(second, sent);
    // Handed out in place, so the largest frame lay whole in the stream.
    EXPECT_GE(c->ReceiveStreamCapacity(), sizes.back() + 4);
    EXPECT_EQ(disconnects, 0);
  }
}

// The expected first delivery is a fifth of the backlog, held between 10 and 200: 49 / 5 is 9 and
// becomes 10, 300 gives 60, 1000 gives 200, and 5000 would give 1000 but stops at 200.
TEST_F(NetClientTest, DeliveryPerTickFollowsTheBacklog) {
  struct Case {
    int waiting;
    int first;
  };
  const Case cases[] = {{49, 10}, {50, 10}, {300, 60}, {1000, 200}, {5000, 200}};
  for (const Case& c : cases) {
    std::string opening;
    for (int i = 0; i < c.waiting; ++i) opening += Frame("m");
    TestSupport::GameServerBehaviour b;
    b.opening = opening;
    server.Stop();
    StartServer(b);
    got.clear();
    auto client = Open(false);
    int warned = -1;
    client->OnReadCountWarningEvent = [&warned](int left) { warned = left; };
    // The flag has to be set before StartReceive; otherwise frames run by the wait below would
    // deliver part of the backlog and the first count would be wrong.
    client->SetStopProcess(true);
    client->StartReceive();
    ASSERT_TRUE(RunUntil([&] { return client->ReadMessageCount() == c.waiting; }));
    EXPECT_TRUE(got.empty()) << "the stop flag holds messages back";
    client->SetStopProcess(false);
    // Update is called directly, with no engine frame around it, so got holds the result of
    // exactly one delivery step.
    client->Update();
    EXPECT_EQ(static_cast<int>(got.size()), c.first) << c.waiting;
    // Only the 5000 case passes 2000; its warning carries what is left after the delivery, 5000 -
    // 200 = 4800. In the other cases the handler must not run, and warned keeps its -1.
    EXPECT_EQ(warned, c.waiting > 2000 ? c.waiting - c.first : -1) << c.waiting;
  }
}

TEST_F(NetClientTest, BytesReceivedBeforeATickAreDeliveredInTheNextTick) {
  TestSupport::GameServerBehaviour b;
  b.opening = Frame("tick");
  StartServer(b);
  auto c = Open();
  // The second half of the condition ends the wait if the message was delivered early, so the
  // check below fails at once instead of the wait running out.
  ASSERT_TRUE(RunUntil([&] { return c->ReadMessageCount() == 1 || !got.empty(); }));
  // Split in this tick's posted-task phase, after the listeners ran.
  EXPECT_TRUE(got.empty());
  engine->RunFrame();
  EXPECT_EQ(got, std::vector<std::string>{"tick"});
}

TEST_F(NetClientTest, ThePeersCloseDisconnectsOnceAfterItsMessages) {
  TestSupport::GameServerBehaviour b;
  b.opening = Frame("kick") + Frame("bye");
  b.after = After::Close;
  StartServer(b);
  auto c = Open();
  ASSERT_TRUE(RunUntil([&] { return disconnects > 0 && got.size() == 2; }));
  EXPECT_EQ(got, (std::vector<std::string>{"kick", "bye"}));
  // A send after the close must leave one log line and no second disconnect event; the extra
  // frames give such an event time to show up.
  c->SendMsg(Bytes("late"));
  engine->RunFrames(3);
  EXPECT_EQ(disconnects, 1);
  EXPECT_EQ(log.CountContaining(LogType::Error, "[NetClient]SendMsg on a closed connection"), 1);
}

// A connection that never came up has nothing to disconnect, so the failure reaches the caller
// through the callback and the log alone. The frames run after the answer would bring out a late
// disconnect event.
TEST_F(NetClientTest, ARefusedPortReportsFalseWithTheLogLineAndNoDisconnect) {
  TestSupport::RefusingPort refusing;
  auto c = NetClient::Create();
  c->AddDisconnectHandler([this] { ++disconnects; });
  std::optional<bool> result;
  c->Connect("127.0.0.1", refusing.Port(), false, [&](bool ok) { result = ok; });
  ASSERT_TRUE(RunUntil([&] { return result.has_value(); }));
  EXPECT_FALSE(*result);
  EXPECT_EQ(log.CountContaining(LogType::Error, "[NetClient]Connect failed: "), 1);
  engine->RunFrames(2);
  EXPECT_EQ(disconnects, 0);
}

TEST_F(NetClientTest, LookUpFailuresReportFalse) {
  struct Case {
    Runtime::Net::Resolver resolver;
    const char* line;
  };
  // The two ways a look-up can fail: an answer with neither address nor error text, which gets the
  // client's own wording, and an answer with error text, which is passed on into the log line.
  const Case cases[] = {
      {[](const std::string&) { return Runtime::Net::ResolveAnswer{}; }, "[NetClient]Connect failed: can not resolve DNS."},
      {[](const std::string&) { return Runtime::Net::ResolveAnswer{{}, "host not found"}; },
       "[NetClient]Connect failed: host not found"},
  };
  for (const Case& k : cases) {
    Runtime::Net::SetResolver(k.resolver);
    auto c = NetClient::Create();
    std::optional<bool> result;
    c->Connect("game.example", 4000, false, [&](bool ok) { result = ok; });
    ASSERT_TRUE(RunUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    EXPECT_TRUE(log.Has(LogType::Error, k.line)) << k.line;
  }
}

TEST_F(NetClientTest, ASecondConnectAnswersFalseAtOnceAndLeavesTheFirst) {
  StartServer();
  auto c = Open();
  std::optional<bool> second;
  c->Connect("127.0.0.1", server.Port(), false, [&](bool ok) { second = ok; });
  // No frame has run since the call, so the refusal must come from inside Connect itself. The
  // message sent afterwards and the single server connection show that the first link was left
  // alone.
  ASSERT_TRUE(second.has_value());
  EXPECT_FALSE(*second);
  c->SendMsg(Bytes("still here"));
  ASSERT_TRUE(RunUntil([&] { return got.size() == 1; }));
  EXPECT_EQ(server.Connections(), 1);
}

TEST_F(NetClientTest, ClearDuringAPendingConnectIsSafeAndSilent) {
  StartServer();
  auto c = NetClient::Create();
  std::optional<bool> result;
  c->Connect("127.0.0.1", server.Port(), false, [&](bool ok) { result = ok; });
  c->Clear();
  // Waiting for the server to count the connection makes sure the attempt really went through. The
  // frames that follow would then deliver the callback if Clear had not dropped it.
  ASSERT_TRUE(server.WaitFor([&] { return server.Connections() == 1; }));
  engine->RunFrames(5);
  EXPECT_FALSE(result.has_value());
}

TEST_F(NetClientTest, ASendWhileTheConnectIsPendingIsDroppedAndTheCallbackStillComes) {
  StartServer();
  auto c = NetClient::Create();
  c->AddDisconnectHandler([this] { ++disconnects; });
  std::optional<bool> result;
  c->Connect("127.0.0.1", server.Port(), false, [&](bool ok) { result = ok; });
  c->SendMsg(Bytes("early"));
  ASSERT_TRUE(RunUntil([&] { return result.has_value(); }));
  EXPECT_TRUE(*result);
  // The early send must neither fail the pending connect nor count as a disconnect; its only trace
  // is the one log line.
  EXPECT_EQ(disconnects, 0);
  EXPECT_EQ(log.CountContaining(LogType::Error, "[NetClient]SendMsg before the connection is up"), 1);
}

TEST_F(NetClientTest, DisconnectWritesTheQueuedFramesThenClosesWithOneEvent) {
  StartServer();
  auto c = Open();
  c->SendMsg(Bytes(Pattern(300000, 1)));  // in flight while the others queue
  c->SendMsg(Bytes("one"));
  c->SendMsg(Bytes("two"));
  c->SendMsg(Bytes("three"));
  // The 300000-byte frame is already being written and is not counted, which leaves the three
  // short ones.
  EXPECT_EQ(c->WriteMessageCount(), 3);
  c->Disconnect();
  // Checked before any frame runs: the event is raised within Disconnect, while the queued frames
  // may still be on their way out.
  EXPECT_EQ(disconnects, 1);
  // Only once the server has seen the close is its list of received frames final and fit to
  // compare.
  ASSERT_TRUE(server.WaitFor([&] { return server.PeerCloses() == 1; }));
  const auto received = server.Received();
  ASSERT_EQ(received.size(), 4u);
  EXPECT_EQ(received[0], Pattern(300000, 1));
  EXPECT_EQ(received[1], "one");
  EXPECT_EQ(received[3], "three");
  engine->RunFrames(3);
  EXPECT_EQ(disconnects, 1);
  c->Disconnect();  // closed: nothing
  EXPECT_EQ(disconnects, 1);
}

// Open returns straight after StartReceive without running another frame, so nothing can be
// delivered before Clear. The 8 MB opening keeps data coming, so a client that went on reading
// would show it in the count below, whose limit is 65536 / 4000 + 1 = 17 messages.
TEST_F(NetClientTest, ClearRunsNoHandlerAndStopsReading) {
  TestSupport::GameServerBehaviour b;
  for (int i = 0; i < 2000; ++i) b.opening += Frame(Pattern(4000, i));  // 8 MB
  StartServer(b);
  auto c = Open();
  c->Clear();
  engine->RunFrames(50);
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(disconnects, 0);
  // At most what was in flight when the client was cleared.
  EXPECT_LE(c->ReadMessageCount(), 0x10000 / 4000 + 1);
  EXPECT_FALSE(c->IsListening());
}

TEST_F(NetClientTest, BrokenStreamsCloseWithOneDisconnect) {
  struct Case {
    const char* what;
    std::string opening;
    After after;
    const char* line;
  };
  // The first prefix announces 2147483647 bytes and must be turned down from the prefix alone. The
  // second stream breaks after 4 of 100 announced bytes: the whole frame before it is still
  // delivered, the part is not.
  const Case cases[] = {
      {"oversized length", TestSupport::FramePrefix(0x7fffffff) + "xx", After::NoRead,
       "[NetClient]ProcessReadBuffer, frame length 2147483647 over the maximum 16777216, connection closed."},
      {"reset mid-frame", Frame("whole") + TestSupport::FramePrefix(100) + "part", After::Reset, nullptr},
  };
  for (const Case& k : cases) {
    server.Stop();
    TestSupport::GameServerBehaviour b;
    b.opening = k.opening;
    b.after = k.after;
    StartServer(b);
    // The loop shares the fixture's records, so they are emptied before each client opens.
    got.clear();
    disconnects = 0;
    auto c = Open();
    ASSERT_TRUE(RunUntil([&] { return disconnects > 0; })) << k.what;
    engine->RunFrames(3);
    EXPECT_EQ(disconnects, 1) << k.what;
    if (k.line) {
      EXPECT_TRUE(log.Has(LogType::Error, k.line)) << k.what;
    }
    if (k.after == After::Reset) {
      EXPECT_EQ(got, std::vector<std::string>{"whole"});
    }
  }
}

TEST_F(NetClientTest, ASlowReaderBacksTheSendsUpIntoTheWarning) {
  TestSupport::GameServerBehaviour b;
  b.after = After::NoRead;
  StartServer(b);
  auto c = Open();
  int warned = -1;
  c->OnWriteCountWarningEvent = [&warned](int queued) {
    // Keeps the first report only, as later sends may warn again with a higher count.
    if (warned < 0) warned = queued;
  };
  const auto big = Bytes(Pattern(1 << 20, 3));
  for (int i = 0; i < 12; ++i) c->SendMsg(big);
  EXPECT_EQ(warned, 10);
  // Of the 12 sends one is in flight and 11 wait.
  EXPECT_EQ(c->WriteMessageCount(), 11);
}

TEST_F(NetClientTest, ReleasingAClientWithOperationsPendingIsSafe) {
  TestSupport::GameServerBehaviour b;
  b.after = After::NoRead;
  StartServer(b);
  {
    auto c = Open();
    for (int i = 0; i < 20; ++i) c->SendMsg(Bytes(Pattern(1 << 20, i)));
  }
  // Checked right after the scope ends, before any frame runs: the pending operations must not
  // keep the client alive.
  EXPECT_EQ(NetClient::LiveCount(), 0);
  engine->RunFrames(5);
  // A client created while the old completions drain works as usual.
  server.Stop();
  // The first server never reads, so the new client needs one with the default behaviour to get
  // its message back.
  StartServer();
  auto c = Open();
  c->SendMsg(Bytes("after"));
  ASSERT_TRUE(RunUntil([&] { return got.size() == 1; }));
}

// A restart disposes the module engine's scheduler with completions still
// on their way; they find nothing freed and post into the next engine.
TEST_F(NetClientTest, CompletionsAfterTheSchedulerIsDisposedTouchNothingFreed) {
  TestSupport::GameServerBehaviour b;
  b.opening = Frame("pending");
  StartServer(b);
  auto c = Open(false);
  c->StartReceive();
  for (int i = 0; i < 5; ++i) c->SendMsg(Bytes(Pattern(1 << 20, i)));
  // The order is the point of this test: the scheduler goes first, then the clients are closed and
  // the last reference dropped, and only then does a new engine start. The 20 frames let the
  // leftover completions arrive there.
  ResetModuleEngine();
  NetClient::CloseAll();
  c.reset();
  StartModuleEngine();
  engine->RunFrames(20);
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(NetClient::LiveCount(), 0);
}

TEST_F(NetClientTest, CloseAllClosesEveryClientSilently) {
  StartServer();
  auto a = Open();
  auto b = Open();
  NetClient::CloseAll();
  EXPECT_FALSE(a->IsConnected());
  EXPECT_FALSE(b->IsConnected());
  ASSERT_TRUE(server.WaitFor([&] { return server.PeerCloses() == 2; }));
  engine->RunFrames(3);
  // Both clients count into the same member, so zero shows that neither raised the event, although
  // the server saw both connections close.
  EXPECT_EQ(disconnects, 0);
}

}  // namespace
