// The network client from real Lua scripts against the loopback game server:
// the facade, the contract's script members and the byte strings both ways.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "net/base_net_client.h"
#include "net/net_client.h"
#include "net/net_lua.h"
#include "net/tests/net_fixture.h"
#include "net/webgl_socket_net_client.h"
#include "runtime/lua/lua_runtime.h"
#include "testsupport/refusing_port.h"

namespace {

using namespace NetTest;
using Runtime::LogType;
using Runtime::Lua::LuaState;

// The registrations as the host's registry makes them, in their modules.
void RegisterNet(LuaState& L) {
  namespace N = SrpEngine::Net::Lua;
  // The unnamed module is the outermost, so WebGLSocketNetClient, registered directly in it, is a
  // global to the script. Each BeginModule needs its EndModule: an unbalanced pair would put the
  // later registrations in the wrong table.
  L.BeginModule(nullptr);
  N::RegisterWebGLSocketNetClient(L);
  N::RegisterBaseNetClient(L);
  L.BeginModule("SrpEngine");
  L.BeginModule("WebGL");
  L.BeginModule("BaseNetClient");
  N::RegisterReceiveDelegate(L);
  N::RegisterDisconnectDelegate(L);
  N::RegisterConnectDelegate(L);
  L.EndModule();
  L.EndModule();
  L.EndModule();
  // The class's name is used again as a module, so the delegate type is reached as
  // WebGLSocketNetClient.ReceiveMessageDelegate, which the script calls to wrap its second
  // listener.
  L.BeginModule("WebGLSocketNetClient");
  N::RegisterReceiveMessageDelegate(L);
  L.EndModule();
  L.EndModule();
}

// The script of the test: a client with two message listeners and one
// disconnect listener that sends the frames of SIZES once connected.
constexpr const char* kScript = R"lua(
SIZES = SIZES or {}
got1, got2, lens, disconnects, connected = {}, {}, {}, 0, nil
local function payload(n, seed)
  local t = {}
  for i = 1, n do t[i] = string.char((i * 31 + seed) % 256) end
  return table.concat(t)
end
sent = {}
for i, n in ipairs(SIZES) do sent[i] = payload(n, i) end
client = WebGLSocketNetClient.CreateNetClient()
WebGLSocketNetClient.ListenMessage(client, function(msg, len) got1[#got1 + 1] = msg; lens[#lens + 1] = len end)
WebGLSocketNetClient.ListenMessage(client, SrpEngine and WebGLSocketNetClient.ReceiveMessageDelegate(
  function(msg, len) got2[#got2 + 1] = msg end))
WebGLSocketNetClient.ListenDisconnect(client, function() disconnects = disconnects + 1 end)
client:Connect(HOST, PORT, false, function(ok)
  connected = ok
  if not ok then return end
  client:StartReceive()
  for _, s in ipairs(sent) do client:SendMsg(s) end
end)
function AllBack()
  if #got1 ~= #sent or #got2 ~= #sent then return false end
  for i, s in ipairs(sent) do
    if got1[i] ~= s or got2[i] ~= s or lens[i] ~= #s then return false end
  end
  return true
end
)lua";

// Gives each test its own Lua state with the net bindings registered, on top of the engine, server
// and log of the base fixture.
class NetLuaTest : public NetFixture {
 protected:
  NetLuaTest() {
    state = std::make_unique<LuaState>();
    state->Start();
    RegisterNet(*state);
  }
  // The state goes first, so clients it still owns close while the engine and the server exist. A
  // test that has already reset it loses nothing, as resetting a null pointer does nothing.
  void TearDown() override {
    state.reset();
    NetFixture::TearDown();
  }
  // The value travels as text through the global __r: nil reads as "nil" and a number as its
  // digits, so tests compare strings. The pop keeps the Lua stack level, which matters because
  // RunUntil calls this before every frame.
  std::string Eval(const std::string& expr) {
    state->DoString("__r = tostring(" + expr + ")");
    lua_getglobal(state->L(), "__r");
    std::string r = lua_tostring(state->L(), -1);
    lua_pop(state->L(), 1);
    return r;
  }
  void Run(const std::string& sizes, std::uint16_t port) {
    // The globals are set before the script loads, because its body builds the payloads from SIZES
    // at once. Empty `sizes` gives an empty table: the client connects and sends nothing.
    state->DoString("SIZES = {" + sizes + "} HOST = '127.0.0.1' PORT = " + std::to_string(port));
    state->DoString(kScript);
  }
  std::unique_ptr<LuaState> state;
};

TEST_F(NetLuaTest, FramesOfEverySizeComeBackToBothListenersInOrder) {
  for (std::size_t stride : {std::size_t{0}, std::size_t{1}}) {
    server.Stop();
    TestSupport::GameServerBehaviour b;
    b.stride = stride;
    StartServer(b);
    Run(stride ? "0, 1, 16383, 16385, 70000" : "0, 1, 16383, 16385, 70000, 300000", server.Port());
    // AllBack compares count, bytes and length at each index for both listeners, so a lost,
    // doubled or swapped frame keeps it false until the limit.
    ASSERT_TRUE(RunUntil([&] { return Eval("AllBack()") == "true"; }, std::chrono::seconds(60)));
    EXPECT_EQ(Eval("connected"), "true");
    EXPECT_EQ(Eval("disconnects"), "0");
    // The frame of size 0 is delivered as an empty string with length 0, not skipped.
    EXPECT_EQ(Eval("lens[1]"), "0");
    EXPECT_EQ(Eval("type(got1[1])"), "string");
    EXPECT_EQ(Eval("tostring(client):find('BaseNetClient') ~= nil"), "true");
    state->DoString("client:Disconnect()");
    // No frame runs between the two lines: the TCP client must raise the event before Disconnect
    // returns.
    EXPECT_EQ(Eval("disconnects"), "1");
  }
}

// The same script, unchanged, over ws:// through the test-only transport switch.
TEST_F(NetLuaTest, TheSameScriptRunsOverWebSocket) {
  WebGLSocketNetClient::SetUseWebSocketForTests(true);
  TestSupport::GameServerOptions o;
  o.webSocket = true;
  server.SetOptions(o);
  StartServer();
  Run("0, 1, 16383, 16385, 70000, 300000", server.Port());
  // The result is kept and asserted later because ASSERT_TRUE leaves the test on failure, and the
  // static switch would then stay on for the tests that follow.
  const bool back = RunUntil([&] { return Eval("AllBack()") == "true"; }, std::chrono::seconds(60));
  WebGLSocketNetClient::SetUseWebSocketForTests(false);
  ASSERT_TRUE(back);
  EXPECT_EQ(Eval("disconnects"), "0");
  state->DoString("client:Disconnect()");
  // Here the event is awaited over further frames, not expected on return from Disconnect.
  ASSERT_TRUE(RunUntil([&] { return Eval("disconnects") == "1"; }));
}

TEST_F(NetLuaTest, AFourArgumentConnectReportsNothing) {
  TestSupport::RefusingPort refusing;
  // The colon passes c itself as the first argument, so address, port and false make four; the
  // callback is the one left out.
  state->DoString("c = WebGLSocketNetClient.CreateNetClient() c:Connect('127.0.0.1', " +
                  std::to_string(refusing.Port()) + ", false)");
  ASSERT_TRUE(RunUntil([&] { return log.CountContaining(LogType::Error, "[NetClient]Connect failed: ") == 1; }));
  // A few more frames let a late call of the absent callback show up as a Lua error in the log.
  engine->RunFrames(3);
  EXPECT_EQ(log.CountContaining(LogType::Error, "Lua"), 0);
  EXPECT_EQ(Eval("WebGLSocketNetClient.IsUseWebSocket()"), "false");
}

TEST_F(NetLuaTest, ClearRemovesEveryListenerAndAFailingListenerIsLogged) {
  TestSupport::GameServerBehaviour b;
  b.opening = TestSupport::Frame("first") + TestSupport::Frame("second");
  StartServer(b);
  state->DoString(
      "n = 0 c = WebGLSocketNetClient.CreateNetClient()\n"
      "WebGLSocketNetClient.ListenMessage(c, function(m) n = n + 1 error('bad ' .. m) end)\n"
      "WebGLSocketNetClient.ListenMessage(c, function(m) n = n + 10 end)\n"
      "WebGLSocketNetClient.ListenDisconnect(c, function() n = n + 1000 end)\n"
      "c:Connect('127.0.0.1', " + std::to_string(server.Port()) + ", false, function(ok) c:StartReceive() end)");
  // Each of the two messages adds 1 from the failing listener and 10 from the other: 2 * 11 = 22.
  // A failure therefore stops neither the second listener nor the next message.
  ASSERT_TRUE(RunUntil([&] { return Eval("n") == "22"; }));
  EXPECT_EQ(log.CountContaining(LogType::Error, "[NetClient]ProcessReadBuffer, Exception, "), 2);
  EXPECT_EQ(log.CountContaining(LogType::Error, "bad second"), 1);
  // Had Clear left the disconnect listener in place, Disconnect would take n to 1022.
  state->DoString("c:Clear() c:Disconnect()");
  engine->RunFrames(3);
  EXPECT_EQ(Eval("n"), "22");
}

TEST_F(NetLuaTest, TheStateGoingClosesItsClients) {
  StartServer();
  Run("", server.Port());
  ASSERT_TRUE(RunUntil([&] { return Eval("connected") == "true"; }));
  EXPECT_EQ(SrpEngine::Modules::NetClient::LiveCount(), 1);
  // Dropping the state must destroy the client it owns: the count is read again with no frame in
  // between, and the server then sees the connection close.
  state.reset();
  EXPECT_EQ(SrpEngine::Modules::NetClient::LiveCount(), 0);
  ASSERT_TRUE(server.WaitFor([&] { return server.PeerCloses() == 1; }));
  engine->RunFrames(3);
}

}  // namespace
