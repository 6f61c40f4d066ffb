// The WebSocket transport and the WebSocket message client against a real
// loopback WebSocket game server.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/tests/net_fixture.h"
#include "net/websocket.h"
#include "net/websocket_net_client.h"
#include "runtime/net/client_websocket.h"
#include "testsupport/refusing_port.h"
#include "testsupport/test_certificates.h"

namespace {

using namespace NetTest;
using namespace SrpEngine::WebGL;
using After = TestSupport::GameServerBehaviour::After;
using Runtime::LogType;
using TestSupport::Frame;

// Shared by the transport tests and the message client tests: starts the loopback server in
// WebSocket mode and gives its address.
class WebSocketFixture : public NetFixture {
 protected:
  void UseWebSocketServer(TestSupport::GameServerBehaviour b = {}, TestSupport::GameServerOptions o = {}) {
    // A server still running from earlier in the test is stopped first, so that the options and
    // behaviour apply to a fresh start. The WebSocket option is set whatever the caller passed.
    server.Stop();
    o.webSocket = true;
    server.SetOptions(std::move(o));
    StartServer(std::move(b));
  }
  // The port is read from the server, so call this after the server has started.
  std::string Url() const { return "ws://127.0.0.1:" + std::to_string(server.Port()); }
};

// ---- the transport ----

class WebSocketTest : public WebSocketFixture {
 protected:
  // Connects and returns without running a frame. Handlers are called from the engine's frames, so
  // `events` stays empty until the test runs some, and the order of its entries is the order of
  // dispatch.
  std::unique_ptr<WebSocket> Open(std::shared_ptr<ReceiveBuffer> buffer = std::make_shared<ReceiveBuffer>()) {
    auto ws = std::make_unique<WebSocket>(Url(), buffer);
    ws->AddOnOpen([this](WebSocket&, const OpenEventArgs&) { events.push_back("open"); });
    ws->AddOnClose([this](WebSocket&, const CloseEventArgs& e) {
      // An empty reason leaves a trailing space, as in "close 1005 ", and Has compares the whole
      // string.
      events.push_back("close " + std::to_string(e.Code) + " " + e.Reason);
    });
    ws->AddOnError([this](WebSocket&, const ErrorEventArgs& e) { events.push_back("error " + e.Message); });
    ws->AddOnMessage([this](WebSocket&, const MessageEventArgs& e) {
      messages.emplace_back(e.RawData.begin(), e.RawData.end());
    });
    ws->ConnectAsync();
    return ws;
  }
  bool Has(const std::string& event) const { return std::find(events.begin(), events.end(), event) != events.end(); }
  std::vector<std::string> events;
  std::vector<std::string> messages;
};

TEST_F(WebSocketTest, MessagesFragmentsTextAndPingsAsTheClientSeesThem) {
  TestSupport::GameServerBehaviour b;
  b.opening = Frame(std::string(300, 'f'));
  // The frame is 300 bytes plus its 4-byte length prefix, 304 in all: four fragments of 64 and a
  // last one of 48.
  b.fragmentSize = 64;
  b.textMessage = "words";
  b.ping = true;
  UseWebSocketServer(b);
  auto ws = Open();
  ASSERT_TRUE(RunUntil([&] { return !messages.empty(); }));
  EXPECT_EQ(events.front(), "open");
  ASSERT_EQ(messages.size(), 1u);  // five fragments, one message; the text message made nothing
  // The message event carries the raw bytes with the length prefix still in front; cutting frames
  // out is the work of the receive buffer.
  EXPECT_EQ(messages[0], Frame(std::string(300, 'f')));
  // The test registers nothing for pings: the pong is sent without help from the user of
  // WebSocket.
  EXPECT_TRUE(server.WaitFor([&] { return server.Pongs() == 1; }));
  EXPECT_EQ(ws->ReadyState(), WebSocketState::Open) << ::testing::PrintToString(events);
  const MessageEventArgs sample{{1, 2, 3}, Opcode::Binary};
  // Each byte is printed in decimal with a comma after it, the last one included.
  EXPECT_EQ(sample.GetStr(), "[1,2,3,]");
}

TEST_F(WebSocketTest, ThePeersCloseCodeAndReasonArrive) {
  TestSupport::GameServerBehaviour b;
  b.after = After::Close;
  b.closeCode = 4000;
  b.closeReason = "bye";
  UseWebSocketServer(b);
  auto ws = Open();
  ASSERT_TRUE(RunUntil([&] { return Has("close 4000 bye"); }));
  // A close sent by the peer queues a Close record alone; an Error record comes from a failure on
  // this side.
  EXPECT_EQ(events.size(), 2u) << "open, close: no error";
  EXPECT_EQ(ws->ReadyState(), WebSocketState::Closed);
  // StatusCode maps a code it does not list, such as the application's 4000, to Unknown, while
  // Code keeps the number.
  EXPECT_EQ((CloseEventArgs{4000, "", false}.StatusCode()), CloseStatusCode::Unknown);
  EXPECT_EQ((CloseEventArgs{1009, "", false}.StatusCode()), CloseStatusCode::TooBig);
}

TEST_F(WebSocketTest, ACloseWithoutPayloadReadsAsNoStatus) {
  TestSupport::GameServerBehaviour b;
  b.after = After::Close;
  // Code 0 makes the server send a close frame with no payload. 1005 is the code the WebSocket
  // protocol reserves for reporting that no status was received; it never travels in a frame.
  b.closeCode = 0;
  UseWebSocketServer(b);
  auto ws = Open();
  ASSERT_TRUE(RunUntil([&] { return Has("close 1005 "); }));
}

TEST_F(WebSocketTest, AnUnreachablePortGivesErrorThenClose1006InOneUpdate) {
  TestSupport::RefusingPort refusing;
  // Built by hand because Open connects to the loopback server, which is not started here.
  auto ws = std::make_unique<WebSocket>("ws://127.0.0.1:" + std::to_string(refusing.Port()),
                                        std::make_shared<ReceiveBuffer>());
  ws->AddOnClose([this](WebSocket&, const CloseEventArgs& e) { events.push_back("close " + std::to_string(e.Code)); });
  ws->AddOnError([this](WebSocket&, const ErrorEventArgs&) { events.push_back("error"); });
  ws->ConnectAsync();
  // The manager holds the socket from ConnectAsync on, before any result is known; otherwise no
  // frame would dispatch the failure.
  EXPECT_TRUE(WebSocketManager::Instance()->Has(ws.get()));
  ASSERT_TRUE(RunUntil([&] { return !events.empty(); }));
  // RunUntil stops after the first frame that brings an event, so finding both entries here proves
  // that one frame dispatched them, the error first.
  EXPECT_EQ(events, (std::vector<std::string>{"error", "close 1006"}));
  // The dispatched close took the socket out of the manager, though the object itself still
  // exists.
  EXPECT_FALSE(WebSocketManager::Instance()->Has(ws.get()));
}

TEST_F(WebSocketTest, CloseAfterTwoSendsSendsBothFirstAndSendsBeforeOpenAreDropped) {
  UseWebSocketServer();
  auto ws = Open();
  // No frame and no handshake has been waited for, so this one is dropped, not kept for later:
  // "too early" is absent from what the server received.
  ws->SendAsync(Bytes("too early"));
  ASSERT_TRUE(RunUntil([&] { return Has("open"); }));
  ws->SendAsync(Bytes("one"));
  ws->SendAsync(Bytes("two"));
  // The close waits in the same queue as the sends, so it leaves after "one" and "two" without the
  // test waiting for them.
  ws->CloseAsync();
  // The peer answers our close with its code (no reason).
  ASSERT_TRUE(RunUntil([&] { return Has("close 1000 "); })) << ::testing::PrintToString(events);
  ASSERT_TRUE(server.WaitFor([&] { return server.PeerCloses() == 1; }));
  EXPECT_EQ(server.Received(), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(server.LastPeerCloseCode(), 1000);
}

TEST_F(WebSocketTest, TwoConnectionsClosingInOneFrameBothDispatch) {
  TestSupport::GameServerBehaviour b;
  b.after = After::Close;
  UseWebSocketServer(b);
  auto first = Open();
  auto second = Open();
  ASSERT_TRUE(server.WaitFor([&] { return server.PeerCloses() == 2; }));
  // No frame runs until the socket thread has queued both close records;
  // then one frame dispatches both.
  const auto closed = [](const WebSocket& ws) {
    // Neither value needs a frame: ReadyState is read live from the platform socket, and the queue
    // is emptied only by Update, which has not run yet.
    return ws.ReadyState() == WebSocketState::Closed && ws.QueuedEventCount() > 0;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!(closed(*first) && closed(*second)) && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  ASSERT_TRUE(closed(*first) && closed(*second));
  const auto queued = [&] { return std::count_if(events.begin(), events.end(), [](auto& e) { return e.starts_with("close"); }); };
  // Both sockets leave the manager's list while it is walking that list; neither removal may make
  // it skip the other socket.
  engine->RunFrame();
  EXPECT_EQ(queued(), 2);
  EXPECT_EQ(WebSocketManager::Instance()->Count(), 0u);
}

TEST_F(WebSocketTest, WssVerifiesTheServersCertificate) {
  const TestSupport::TestCertificates certs = TestSupport::MakeTestCertificates("127.0.0.1");
  TestSupport::GameServerOptions o;
  o.certificatePem = certs.serverCertificatePem;
  o.privateKeyPem = certs.serverKeyPem;
  UseWebSocketServer({}, o);
  const std::string url = "wss://127.0.0.1:" + std::to_string(server.Port());
  // The same server is tried twice. Without the test authority's certificate the handshake must
  // fail, giving 1006 and no open; with it the connection opens and a message comes back framed.
  for (bool trusted : {false, true}) {
    Runtime::Net::ClientWebSocket::SetExtraTrustedCertificates(trusted ? certs.caCertificatePem : "");
    events.clear();
    messages.clear();
    auto ws = std::make_unique<WebSocket>(url, std::make_shared<ReceiveBuffer>());
    ws->AddOnOpen([this](WebSocket&, const OpenEventArgs&) { events.push_back("open"); });
    ws->AddOnClose([this](WebSocket&, const CloseEventArgs& e) { events.push_back("close " + std::to_string(e.Code)); });
    ws->AddOnMessage([this](WebSocket&, const MessageEventArgs& e) { messages.emplace_back(e.RawData.begin(), e.RawData.end()); });
    ws->ConnectAsync();
    if (trusted) {
      ASSERT_TRUE(RunUntil([&] { return Has("open"); }));
      ws->SendAsync(Bytes("secret"));
      ASSERT_TRUE(RunUntil([&] { return messages.size() == 1; }));
      EXPECT_EQ(messages[0], Frame("secret"));
    } else {
      ASSERT_TRUE(RunUntil([&] { return Has("close 1006"); }));
      EXPECT_FALSE(Has("open"));
    }
  }
  // The extra certificates are a process-wide setting, so they are cleared for the tests that
  // follow.
  Runtime::Net::ClientWebSocket::SetExtraTrustedCertificates("");
}

// ---- the message client ----

class WebSocketNetClientTest : public WebSocketFixture {
 protected:
  void TearDown() override {
    // The budget switch is static and one test turns it off; it is put back here so that this
    // happens even when an assertion ends that test early.
    BaseNetClient::SetUseProcessBudgetLimit(true);
    WebSocketFixture::TearDown();
  }
  // Pass false where the connect callback may not come, or where the test watches what happens
  // before it. The handlers are added before Connect, so they miss nothing.
  std::shared_ptr<WebSocketNetClient> Open(bool waitOpen = true) {
    auto c = WebSocketNetClient::Create();
    c->AddReceiveHandler([this](std::span<const std::uint8_t> m, int n) { got.push_back(Text(m, n)); });
    c->AddDisconnectHandler([this] { ++disconnects; });
    c->Connect("127.0.0.1", server.Port(), false, [this](bool ok) { connected = ok; });
    if (waitOpen) {
      EXPECT_TRUE(RunUntil([&] { return connected.has_value(); }));
    }
    return c;
  }
  std::vector<std::string> got;
  int disconnects = 0;
  // Empty means that the callback has not run, which a plain bool could not tell from a failed
  // connect.
  std::optional<bool> connected;
};

TEST_F(WebSocketNetClientTest, FramesAreCutOutWhateverTheMessageBoundaries) {
  const std::string a = Frame(Pattern(1000, 1)), b2 = Frame("x"), c = Frame("y");
  TestSupport::GameServerBehaviour b;
  // Three frames form one byte stream, and the message sizes below cut it without regard to where
  // a frame ends.
  b.opening = a + b2 + c;
  b.messageSizes = {300, 300};  // a over three messages; then b2 and c in one
  UseWebSocketServer(b);
  auto client = Open();
  ASSERT_TRUE(RunUntil([&] { return got.size() == 3; }));
  EXPECT_EQ(got, (std::vector<std::string>{Pattern(1000, 1), "x", "y"}));
  EXPECT_EQ(client->address(), "ws://127.0.0.1:" + std::to_string(server.Port()));
  // An IPv6 literal goes in brackets, so that its colons are not taken for the one before the
  // port; true selects wss.
  EXPECT_EQ(WebSocketNetClient::Address("::1", 80, true), "wss://[::1]:80");
}

TEST_F(WebSocketNetClientTest, TheBudgetSwitchBoundsDeliveryPerTick) {
  std::string opening;
  for (int i = 0; i < 1000; ++i) opening += Frame("m");
  TestSupport::GameServerBehaviour b;
  b.opening = opening;
  UseWebSocketServer(b);
  auto client = Open();
  // Delivery is held while frames still run and read, so the whole backlog of 1000 builds up
  // before the first measured tick.
  client->SetStopProcess(true);
  ASSERT_TRUE(RunUntil([&] { return client->ReadMessageCount() == 1000; }));
  EXPECT_TRUE(got.empty());
  client->SetStopProcess(false);
  // On: a fifth of the backlog a tick (200, then 160); off (a loading screen
  // is open): everything waiting.
  client->Update();
  EXPECT_EQ(got.size(), 200u);
  // Update is called directly, with no engine frame between, so each call is exactly one tick and
  // nothing else drains the backlog.
  client->Update();  // 800 waiting
  EXPECT_EQ(got.size(), 360u);
  BaseNetClient::SetUseProcessBudgetLimit(false);
  client->Update();  // 640 waiting, all in one tick
  EXPECT_EQ(got.size(), 1000u);
}

TEST_F(WebSocketNetClientTest, ALargeMessageIsLoggedAndDeliveredWhole) {
  // The explicit length 2 keeps the zero byte, at which a plain C string would end. The first two
  // bytes, low byte first, give the logged msgId 7. With the pattern the payload is 200000 bytes,
  // and 200000 / 1024 gives 195kb.
  const std::string big = std::string("\x07\x00", 2) + Pattern(199998, 5);
  TestSupport::GameServerBehaviour b;
  b.opening = Frame(big) + Frame(Pattern(600000, 2));
  UseWebSocketServer(b);
  // The counter is static and runs on across tests, so only the difference means anything. It
  // counts payloads without prefixes: 200000 + 600000 = 800000.
  const std::int64_t before = BaseNetClient::totalTransportSize;
  auto client = Open();
  ASSERT_TRUE(RunUntil([&] { return got.size() == 2; }));
  EXPECT_EQ(got[0], big);
  EXPECT_TRUE(log.Has(LogType::Error,
                      "[WebSocketNetClient] ProcessReadBuffer, 单条协议数据超过100K, 需要处理！ msgId=7, size=195kb"));
  EXPECT_TRUE(log.Has(LogType::Error, "[WebSocketNetClient] ProcessReadBuffer, receiveBuffer length too long, 600000 600000"));
  EXPECT_EQ(BaseNetClient::totalTransportSize - before, 800000);
}

TEST_F(WebSocketNetClientTest, AFailedConnectGivesOneDisconnectAndNoCallback) {
  TestSupport::RefusingPort refusing;
  auto client = WebSocketNetClient::Create();
  client->AddDisconnectHandler([this] { ++disconnects; });
  client->Connect("127.0.0.1", refusing.Port(), false, [this](bool ok) { connected = ok; });
  ASSERT_TRUE(RunUntil([&] { return disconnects > 0; }));
  // The failure brings an error and a close; the extra frames show that the pair makes one
  // disconnect event, not two.
  engine->RunFrames(3);
  EXPECT_EQ(disconnects, 1);
  EXPECT_FALSE(connected.has_value());
  EXPECT_EQ(log.CountContaining(LogType::Error, "[WebSocketNetClient] OnSocketError: Error "), 1);
  std::optional<bool> second;
  client->Connect("127.0.0.1", refusing.Port(), false, [&](bool ok) { second = ok; });
  // A second Connect on a used client answers its callback with false before it returns: no frame
  // runs in between.
  EXPECT_EQ(second, false);
}

TEST_F(WebSocketNetClientTest, ALastMessageBeforeTheCloseStillReachesTheScripts) {
  std::string opening;
  for (int i = 0; i < 300; ++i) opening += Frame("news " + std::to_string(i));
  opening += Frame("kick");
  TestSupport::GameServerBehaviour b;
  b.opening = opening;
  b.after = After::Close;
  UseWebSocketServer(b);
  auto client = Open(false);
  // Added after Connect but before any frame has run, so it still sees the event, and its mark
  // lands in `got` in order with the messages.
  client->AddDisconnectHandler([this] { got.push_back("<disconnect>"); });
  ASSERT_TRUE(RunUntil([&] { return disconnects > 0; }));
  // The 301 messages are more than one budgeted tick would deliver from that backlog, yet none may
  // be lost or come after the event.
  ASSERT_EQ(got.size(), 302u);  // 301 messages, then the event
  EXPECT_EQ(got[300], "kick");
  EXPECT_EQ(got[301], "<disconnect>");
  EXPECT_FALSE(client->HasReceiveBuffer());
  engine->RunFrames(3);
  EXPECT_EQ(disconnects, 1);
}

TEST_F(WebSocketNetClientTest, DisconnectThenThePeersCloseGivesOneEvent) {
  UseWebSocketServer();
  auto client = Open();
  client->SendMsg(Bytes("last words"));
  client->Disconnect();
  ASSERT_TRUE(RunUntil([&] { return disconnects > 0; }));
  // The peer's answer to our close could raise the event a second time; these frames give it the
  // chance.
  engine->RunFrames(3);
  EXPECT_EQ(disconnects, 1);
  EXPECT_EQ(server.Received(), std::vector<std::string>{"last words"});
  client->SendMsg(Bytes("after"));  // the connection is closed: dropped
  client->Clear();
  // After Clear a send is logged as an error, unlike the send on a merely closed connection above.
  client->SendMsg(Bytes("cleared"));
  EXPECT_TRUE(log.Has(LogType::Error, "[WebSocketNetClient] SendMsg BigBug!!!"));
}

// No time-out beyond the system's: a connect whose upgrade is never answered
// waits until Clear, which aborts it silently.
TEST_F(WebSocketNetClientTest, ClearDuringAnUnansweredUpgradeIsSilent) {
  TestSupport::GameServerBehaviour b;
  b.silentUpgrade = true;
  UseWebSocketServer(b);
  auto client = Open(false);
  // The server has accepted the connection but will not answer the upgrade, so the client stays in
  // Connecting however many frames run.
  ASSERT_TRUE(server.WaitFor([&] { return server.Connections() == 1; }));
  engine->RunFrames(5);
  EXPECT_EQ(client->socket()->ReadyState(), WebSocketState::Connecting);
  client->Clear();
  engine->RunFrames(5);
  EXPECT_FALSE(connected.has_value());
  EXPECT_EQ(disconnects, 0);
  EXPECT_EQ(WebSocketManager::Instance()->Count(), 0u);
}

TEST_F(WebSocketNetClientTest, ClearClosesAnOpenConnection) {
  UseWebSocketServer();
  auto client = Open();
  client->Clear();
  ASSERT_TRUE(server.WaitFor([&] { return server.PeerCloses() == 1; }));
  // An open connection is closed with a proper close frame, code 1000, not just dropped.
  EXPECT_EQ(server.LastPeerCloseCode(), 1000);
  engine->RunFrames(3);
  // Clear raises no disconnect event, unlike Disconnect.
  EXPECT_EQ(disconnects, 0);
}

}  // namespace
