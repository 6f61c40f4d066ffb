/*
 * Runs the channel SDK bridge against the fake Java side: calls go down as recorded Java calls,
 * and answers come back through one listener. The first operation obtains the Java instance and
 * attaches the listener, and a failed attach is tried again by later operations. Answers sent from
 * the Java thread wait in the SDK scheduler's queue until a frame raises them as ChannelAgentEvent
 * callbacks. Tests must therefore make some bridge call before they emit an answer, and run a
 * frame before they look at the result. The last two tests go through the layers above:
 * WebGLChannelAgent and the Lua bindings.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/vantor_scheduler.h"
#include "jni_fixture.h"
#include "platform/channel_agent.h"
#include "platform/platform_lua.h"
#include "runtime/lua/lua_runtime.h"

namespace {

using PlatformTest::JniFixture;
using Runtime::Android::FakeCall;
using Runtime::Jni::Value;
using Vantor::ChannelAgent;
using Vantor::ChannelAgentEvent;
using Vantor::ChannelUserInfo;
using Texts = std::vector<std::optional<std::string>>;

class ChannelAgentJni : public JniFixture {
 protected:
  // What the events raised, with a mark when one ran off the main thread.
  std::vector<std::string> heard;
  // A call on the wrong thread changes the recorded text, so the comparison of the whole list
  // fails and shows which event it was.
  void Hear(std::string what) {
    if (std::this_thread::get_id() != mainThread) what += " (off the main thread)";
    heard.push_back(std::move(what));
  }
};

TEST_F(ChannelAgentJni, ListenerAttachedOnceByTheFirstCall) {
  FakeJava::Set("ChannelAgent.getChannelID", "1001");
  EXPECT_FALSE(ChannelAgent::IsAttached());
  // Even a plain getter attaches the listener, so no separate setup call is needed before answers
  // can arrive.
  EXPECT_EQ(ChannelAgent::GetChannelID(), "1001");
  EXPECT_TRUE(ChannelAgent::IsAttached());
  EXPECT_TRUE(FakeJava::HasListener("ChannelAgent"));

  ChannelUserInfo info;
  info.RoleName = "勇者";
  ChannelAgent::Login(info);
  ChannelAgent::ReportLevelUp(info);
  // GetChannelID, Login and ReportLevelUp share one Java instance and one listener, so both counts
  // stay at 1 after three operations.
  EXPECT_EQ(FakeJava::CountCalls("ChannelAgent.getInstance"), 1);
  EXPECT_EQ(FakeJava::CountCalls("ChannelAgent.setEventListener"), 1);
  // The user record crosses to Java as a single JSON text, so the expected argument is built with
  // the same GetJson.
  EXPECT_EQ(FakeJava::CallsNamed("ChannelAgent.login"),
            (std::vector<FakeCall>{{"ChannelAgent.login", Texts{info.GetJson()}}}));
  EXPECT_EQ(FakeJava::CountCalls("ChannelAgent.reportLevelUp"), 1);
}

TEST_F(ChannelAgentJni, AListenerTheSdkRefusedIsAttachedByALaterCall) {
  // The failure is put on the attach alone. The getter's own Java method still answers, which
  // separates a refused listener from a failed operation.
  FakeJava::SetThrow("ChannelAgent.setEventListener", "not ready");
  FakeJava::Set("ChannelAgent.getChannelID", "1001");
  Runtime::LogCapture log;
  EXPECT_EQ(ChannelAgent::GetChannelID(), "1001");  // the call itself went through
  EXPECT_FALSE(ChannelAgent::IsAttached());
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Error, "not ready"), 1);  // the failed attach

  // The throw is stored under the method name with a "throw:" prefix, and Unset needs that whole
  // key to take it off.
  FakeJava::Unset("throw:ChannelAgent.setEventListener");
  ChannelAgent::Initialize();
  EXPECT_TRUE(ChannelAgent::IsAttached());
  ChannelAgent::CloseSplash();
  // One refused attempt from GetChannelID and one successful attempt from Initialize make 2.
  // CloseSplash finds the listener attached and adds none. The instance from the first call is
  // kept through the failure, so getInstance stays at 1.
  EXPECT_EQ(FakeJava::CountCalls("ChannelAgent.setEventListener"), 2);
  EXPECT_EQ(FakeJava::CountCalls("ChannelAgent.getInstance"), 1);
  EXPECT_EQ(FakeJava::CountCalls("ChannelAgent.initialize"), 1);

  // Answers now reach the events.
  std::vector<std::string> logins;
  ChannelAgentEvent::LoginEvent.Add([&](const std::string& json) { logins.push_back(json); });
  ASSERT_TRUE(FakeJava::Emit("ChannelAgent", "onLogin", {"ok"}));
  DrainAndRunFrame();
  EXPECT_EQ(logins, (std::vector<std::string>{"ok"}));
}

TEST_F(ChannelAgentJni, WithoutAListenerProxyTheOperationsStillReachJava) {
  // No such Java interface exists, so the failure comes earlier than in the test above: no
  // listener object can be made, and setEventListener is never reached.
  ChannelAgent::SetListenerInterfaceForTests("com.vantor.channel.NoSuchListener");
  FakeJava::Set("ChannelAgent.getInitUrl", "http://sdk/q");
  Runtime::LogCapture log;
  EXPECT_EQ(ChannelAgent::GetInitUrl(), "http://sdk/q");
  ChannelAgent::Reserve("r");
  EXPECT_EQ(FakeJava::CallsNamed("ChannelAgent.reserve"),
            (std::vector<FakeCall>{{"ChannelAgent.reserve", Texts{"r"}}}));
  // Both operations reached Java, yet the bridge must not count itself attached, or later calls
  // would stop trying.
  EXPECT_FALSE(ChannelAgent::IsAttached());
  EXPECT_EQ(FakeJava::CountCalls("ChannelAgent.setEventListener"), 0);
  // Each operation tried again, and said why it failed.
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Error, "NoSuchListener"), 2);

  // Once the proxy can be made, the next call attaches it.
  ChannelAgent::SetListenerInterfaceForTests("com.vantor.channel.ChannelListener");
  ChannelAgent::CloseSplash();
  EXPECT_TRUE(ChannelAgent::IsAttached());
  EXPECT_TRUE(FakeJava::HasListener("ChannelAgent"));
  EXPECT_EQ(FakeJava::CountCalls("ChannelAgent.setEventListener"), 1);
}

TEST_F(ChannelAgentJni, EveryOperationReachesItsJavaMethod) {
  ChannelUserInfo info;
  info.ZoneID = 9;
  const std::string json = info.GetJson();
  ChannelAgent::Initialize();
  ChannelAgent::Logout(info);
  ChannelAgent::Reserve("r");
  // The amount is a double here and shows up as the text "6.5" in the recorded call, because the
  // fake Java side records arguments as texts.
  ChannelAgent::Pay(info, "order-1", "gem-6", 6.5);
  ChannelAgent::ReportEnterZone(info);
  ChannelAgent::ReportCreateRole(info);
  ChannelAgent::ReportLoginRole(info);
  ChannelAgent::ReportLogoutRole(info);
  ChannelAgent::OpenGameCommunity(info);
  ChannelAgent::FacebookActive("like");
  ChannelAgent::CloseSplash();
  FakeJava::Set("ChannelAgent.getAgentID", "A1");
  FakeJava::Set("ChannelAgent.getInitUrl", "http://sdk/q");
  FakeJava::Set("ChannelAgent.getInitData", "data");
  EXPECT_EQ(ChannelAgent::GetAgentID(), "A1");
  EXPECT_EQ(ChannelAgent::GetInitUrl(), "http://sdk/q");
  EXPECT_EQ(ChannelAgent::GetInitData(), "data");
  std::vector<FakeCall> calls;
  // The two attach calls are left out so the rest can be compared as one ordered list. Two Java
  // names differ from the C++ ones: OpenGameCommunity calls gameCommunity, and CloseSplash calls
  // DeleteSplash.
  for (const FakeCall& call : FakeJava::Calls())
    if (call.name != "ChannelAgent.getInstance" && call.name != "ChannelAgent.setEventListener")
      calls.push_back(call);
  EXPECT_EQ(calls, (std::vector<FakeCall>{
                       {"ChannelAgent.initialize", {}},
                       {"ChannelAgent.logout", {json}},
                       {"ChannelAgent.reserve", {"r"}},
                       {"ChannelAgent.pay", {json, "order-1", "gem-6", "6.5"}},
                       {"ChannelAgent.reportEnterZone", {json}},
                       {"ChannelAgent.reportCreateRole", {json}},
                       {"ChannelAgent.reportLoginRole", {json}},
                       {"ChannelAgent.reportLogoutRole", {json}},
                       {"ChannelAgent.gameCommunity", {json}},
                       {"ChannelAgent.facebookActive", {"like"}},
                       {"ChannelAgent.DeleteSplash", {}},
                       {"ChannelAgent.getAgentID", {}},
                       {"ChannelAgent.getInitUrl", {}},
                       {"ChannelAgent.getInitData", {}},
                   }));
  // The call list was copied before these three getters run, so they are checked by their results
  // alone.
  EXPECT_TRUE(ChannelAgent::GetOutlog());
  EXPECT_EQ(ChannelAgent::GetEncryptKey(), "");
  EXPECT_EQ(ChannelAgent::GetAliasPathMapPath(), "");
}

TEST_F(ChannelAgentJni, AnswersArriveOnTheMainThreadInCallOrderAtTheNextPass) {
  ChannelAgentEvent::InitializedEvent.Add([&](bool ok) { Hear(ok ? "init true" : "init false"); });
  ChannelAgentEvent::LoginEvent.Add([&](const std::string& json) { Hear("login " + json); });
  ChannelAgentEvent::ReserveEvent.Add([&](const std::string& json) { Hear("reserve " + json); });
  ChannelAgentEvent::LogoutEvent.Add([&] { Hear("logout"); });
  ChannelAgentEvent::ExitEvent.Add([&] { Hear("exit"); });
  ChannelAgentEvent::PayEvent.Add(
      [&](bool ok, const std::string& json) { Hear((ok ? "pay true " : "pay false ") + json); });

  // The SDK answers the call on its own thread while the call is still running.
  ASSERT_TRUE(FakeJava::Reply("ChannelAgent.initialize", "ChannelAgent", "onInitialized", {true}));
  ChannelAgent::Initialize();
  // The emoji lies outside the 16-bit range, and JNI's modified UTF-8 writes such a character as a
  // surrogate pair. The text must still come out as the standard UTF-8 bytes that went in.
  const std::string login = R"({"uid":"用户😀","token":"t"})";
  ASSERT_TRUE(FakeJava::Emit("ChannelAgent", "onLogin", {login}));
  ASSERT_TRUE(FakeJava::Emit("ChannelAgent", "onReserve", {"{}"}));
  ASSERT_TRUE(FakeJava::Emit("ChannelAgent", "onLogout"));
  ASSERT_TRUE(FakeJava::Emit("ChannelAgent", "onPayCallback", {false, R"({"order":"1","msg":"取消"})"}));
  ASSERT_TRUE(FakeJava::Emit("ChannelAgent", "onExit"));
  ASSERT_TRUE(FakeJava::Emit("ChannelAgent", "onLogout"));
  ASSERT_TRUE(FakeJava::Drain(std::chrono::seconds(5)));

  // Java is done calling, but nothing has been raised: the answers wait for the main thread.
  EXPECT_TRUE(heard.empty());
  // One reply to Initialize and the six emitted answers make 7 tasks, one for each answer.
  EXPECT_EQ(Vantor::SdkScheduler::queue().postTaskCount(), 7u);
  engine->RunFrame();
  // The two logouts stay separate, with the payment and the exit between them, so equal answers
  // are not merged and the order is kept across different events.
  EXPECT_EQ(heard, (std::vector<std::string>{"init true", "login " + login, "reserve {}", "logout",
                                             R"(pay false {"order":"1","msg":"取消"})", "exit", "logout"}));
  engine->RunFrame();
  EXPECT_EQ(heard.size(), 7u);  // each answer once
}

TEST_F(ChannelAgentJni, RemovingTakesOutExactlyThatCallback) {
  std::vector<std::string> seen;
  // Both callbacks prefix the text with their own letter, so the single "b1" below proves that the
  // first is gone and the second is untouched.
  auto first = ChannelAgent::AddLoginEvent([&](const std::string& j) { seen.push_back("a" + j); });
  ChannelAgent::AddLoginEvent([&](const std::string& j) { seen.push_back("b" + j); });
  EXPECT_TRUE(ChannelAgent::RemoveLoginEvent(first));
  // A handle is good for one removal. Using it again reports false and leaves the other callback
  // alone.
  EXPECT_FALSE(ChannelAgent::RemoveLoginEvent(first));
  ChannelAgent::GetChannelID();  // attaches the listener
  ASSERT_TRUE(FakeJava::Emit("ChannelAgent", "onLogin", {"1"}));
  DrainAndRunFrame();
  EXPECT_EQ(seen, (std::vector<std::string>{"b1"}));
}

TEST_F(ChannelAgentJni, ChannelAgentWithAnSdkAsksTheBridge) {
  UseSetting(SrpEngine::WebGL::WebGLPlatType::Android, true, "http://setting/q");
  FakeJava::Set("ChannelAgent.getChannelID", "sdk7");
  // One Java text carries two URLs parted by a comma. The first is the query address, the second a
  // template for the audit address with {{plat}}, {{data}} and {{pkg}} to fill in.
  FakeJava::Set("ChannelAgent.getInitUrl", "http://sdk/q,http://sdk/t?p={{plat}}&d={{data}}&v={{pkg}}");
  FakeJava::Set("ChannelAgent.getInitData", "{\"k\":\"值\"}");
  FakeJava::Set("DeviceTool.getDeviceID", "D 1");
  Platform::EngineFacts::Current().version = "2.0.1";
  UseResponse(R"({"param_list":{"channel_id":"1001"}})");  // the SDK's id wins

  EXPECT_EQ(WebGLChannelAgent::GetChannelID(), "sdk7");
  EXPECT_EQ(WebGLChannelAgent::GetPkg(), "2.0.1");
  // Base64 of the UTF-8 bytes; '+', '/' and '=' are escaped in the URL.
  EXPECT_EQ(WebGLChannelAgent::GetSdkConfigData(), "eyJrIjoi5YC8In0=");
  // The query address gets its parameters appended and escaped: the final '=' becomes %3D and the
  // space in "D 1" becomes %20.
  EXPECT_EQ(WebGLChannelAgent::GetQueryUrls(),
            (std::vector<std::string>{
                "http://sdk/q?os=android&plat=sdk7&pkg=2.0.1&data=eyJrIjoi5YC8In0%3D&device=D%201"}));
  EXPECT_EQ(WebGLChannelAgent::GetAuditQueryUrl(), "http://sdk/t?p=sdk7&d=eyJrIjoi5YC8In0%3D&v=2.0.1");
  // The channel id closes the key, so saved fallback addresses of different channels do not
  // overwrite one another.
  EXPECT_EQ(WebGLChannelAgent::GetFallbackUrlSaveKey(), "WebGLChannelAgent_QueryFallbackUrlssdk7");
  EXPECT_EQ(FakeJava::CountCalls("ChannelAgent.setEventListener"), 1);
}

TEST_F(ChannelAgentJni, ScriptsCallTheSdkWithTheirRecord) {
  Runtime::LogCapture quiet;
  Runtime::Lua::LuaState state;
  state.Start();
  RegisterPlatformBindings(state);
  FakeJava::Set("ChannelAgent.getChannelID", "sdk7");
  // RoleName is a text and CreateTime a number, so the script goes through both kinds of field
  // setter before the record is sent.
  state.DoString(
      "local info = Vantor.ChannelUserInfo.New()\n"
      "info.RoleName = 'hero'\n"
      "info.CreateTime = 42\n"
      "Vantor.ChannelAgent.Login(info)\n"
      "Vantor.ChannelAgent.Pay(info, 'o1', 'p1', 6)\n"
      "channel = Vantor.ChannelAgent.GetChannelID()");
  // Built in C++ with the same two fields, so equal JSON means the script's record arrived with
  // its other fields still at their defaults.
  ChannelUserInfo expected;
  expected.RoleName = "hero";
  expected.CreateTime = 42;
  EXPECT_EQ(FakeJava::CallsNamed("ChannelAgent.login"),
            (std::vector<FakeCall>{{"ChannelAgent.login", Texts{expected.GetJson()}}}));
  // The script passes the integer 6, but the binding takes a double, so Java receives "6.0".
  EXPECT_EQ(FakeJava::CallsNamed("ChannelAgent.pay").at(0).args,
            (Texts{expected.GetJson(), "o1", "p1", "6.0"}));
  lua_getglobal(state.L(), "channel");
  EXPECT_STREQ(lua_tostring(state.L(), -1), "sdk7");
  // Takes the global's value off again so the Lua stack is left as it was found. The text must be
  // compared before this, while the stack still holds it.
  lua_pop(state.L(), 1);
}

}  // namespace
