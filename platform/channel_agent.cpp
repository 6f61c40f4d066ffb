/*
 * Forwards account, payment and reporting requests to a Java singleton and raises its answers as
 * events. Operations and text queries go through Agent(), which fetches the singleton, keeps it
 * and attaches the listener. Answers travel the other way: the proxy's handlers post tasks, and
 * the tasks invoke the ChannelAgentEvent members that callers subscribe to with the Add methods.
 * Subscriptions live outside the Bridge and do not touch Java, so they can be made before the
 * first operation, which is also when answers can begin.
 */
#include "platform/channel_agent.h"

#include <memory>
#include <optional>

#include "core/vantor_scheduler.h"
#include "platform/java_bridge.h"
#include "runtime/android/java_proxy.h"

namespace Vantor {
namespace {

using Runtime::Jni::Args;
using Runtime::Jni::Object;
using Runtime::Jni::Proxy;

constexpr std::string_view kAgentClass = "com.vantor.channel.ChannelAgent";
constexpr std::string_view kListenerInterface = "com.vantor.channel.ChannelListener";
// Signatures spell the classes with slashes, while the names above use dots. A renamed class must
// change in both places, or the method lookup fails.
constexpr std::string_view kGetInstance = "()Lcom/vantor/channel/ChannelAgent;";
constexpr std::string_view kSetEventListener = "(Lcom/vantor/channel/ChannelListener;)V";
constexpr std::string_view kString = "(Ljava/lang/String;)V";
constexpr std::string_view kNone = "()V";
constexpr std::string_view kGetString = "()Ljava/lang/String;";

// Filled in order: the singleton, the proxy, then the attached flag. Each step keeps what it
// gained when the next one fails, so a retry resumes where the last one stopped.
struct Bridge {
  Platform::JavaBridge::CachedClass agentClass{kAgentClass};
  std::string listenerInterface{kListenerInterface};
  Object agentObject;
  Proxy channelListener;
  // Set only once setEventListener went through.
  bool listenerAttached = false;
};

Bridge& B() {
  static Bridge* bridge = new Bridge();
  return *bridge;
}

// The listener's answers: each captures its arguments on the Java thread and
// posts one task; only the task, on the main thread, raises the event.
Proxy MakeListener() {
  auto created = Proxy::Create(B().listenerInterface);
  // The empty proxy tests as false in AttachListener, which then leaves the flag unset.
  if (!created) return {};
  Proxy listener = std::move(created).value();
  listener
      .On("onInitialized",
          [](const Args& a) {
            const bool success = a.Bool(0);
            SdkScheduler::PostTask([success] { ChannelAgentEvent::InitializedEvent.Invoke(success); });
          })
      .On("onLogin",
          [](const Args& a) {
            // The capture is evaluated here, on the calling thread, so the task holds its own text
            // and does not refer to the Args.
            SdkScheduler::PostTask([json = a.String(0)] { ChannelAgentEvent::LoginEvent.Invoke(json); });
          })
      .On("onReserve",
          [](const Args& a) {
            SdkScheduler::PostTask([json = a.String(0)] { ChannelAgentEvent::ReserveEvent.Invoke(json); });
          })
      .On("onLogout",
          [](const Args&) {
            // With nothing to capture, one task object made on the first call serves later ones
            // too. Its initialisation is thread-safe by the language rules, which matters on a
            // Java thread.
            static const Core::Action task = [] { ChannelAgentEvent::LogoutEvent.Invoke(); };
            SdkScheduler::PostTask(task);
          })
      .On("onExit",
          [](const Args&) {
            static const Core::Action task = [] { ChannelAgentEvent::ExitEvent.Invoke(); };
            SdkScheduler::PostTask(task);
          })
      .On("onPayCallback", [](const Args& a) {
        SdkScheduler::PostTask(
            [succ = a.Bool(0), json = a.String(1)] { ChannelAgentEvent::PayEvent.Invoke(succ, json); });
      });
  return listener;
}

// Hands the listener to the singleton. A proxy that cannot be made or a
// setEventListener that throws leaves it detached, to be tried again by the
// next operation: until then the SDK's answers have nowhere to go.
void AttachListener(Bridge& b) {
  // A proxy left from a failed attempt is used again; only setEventListener is repeated.
  if (!b.channelListener) b.channelListener = MakeListener();
  if (!b.channelListener) return;
  b.listenerAttached = static_cast<bool>(
      b.agentObject.Call("setEventListener", kSetEventListener, b.channelListener.object()));
}

// The Java singleton, fetched on first use and kept; the listener is
// attached as soon as that succeeds. Operations go through without it.
const Object* Agent() {
  Bridge& b = B();
  if (!b.agentObject) {
    const Runtime::Jni::Class* type = b.agentClass.Get();
    if (!type) return nullptr;
    auto instance = type->CallStatic<Object>("getInstance", kGetInstance);
    // A null singleton counts as a failure and is not stored, so the next operation asks Java
    // again.
    if (!instance || instance.value().IsNull()) return nullptr;
    b.agentObject = std::move(instance).value();
  }
  // Done before the pointer is returned, so even the first operation has its listener in place
  // when attaching succeeds. The outcome is not checked here.
  if (!b.listenerAttached) AttachListener(b);
  // Points into the Bridge, whose object ResetForTests empties, so callers fetch it anew for each
  // call instead of keeping it.
  return &b.agentObject;
}

// Without an agent the request is dropped, not queued, and the caller is not told.
void CallWithText(std::string_view method, const std::string& text) {
  if (const Object* agent = Agent()) agent->Call(method, kString, text);
}

// An empty text can mean no agent, a failed call or an empty answer from Java; callers cannot tell
// these apart.
std::string GetText(std::string_view method) {
  const Object* agent = Agent();
  return agent ? agent->Call<std::string>(method, kGetString).value_or("") : std::string();
}

}  // namespace

void ChannelAgent::Initialize() {
  if (const Object* agent = Agent()) agent->Call("initialize", kNone);
}

void ChannelAgent::Login(const ChannelUserInfo& userInfo) {
  CallWithText("login", userInfo.GetJson());
}
void ChannelAgent::Logout(const ChannelUserInfo& userInfo) {
  CallWithText("logout", userInfo.GetJson());
}
void ChannelAgent::Reserve(const std::string& reserveContent) {
  CallWithText("reserve", reserveContent);
}

void ChannelAgent::Pay(const ChannelUserInfo& userInfo, const std::string& orderID,
                       const std::string& productID, double amount) {
  // The arguments must keep the order of the signature: three strings (user JSON, order, product),
  // then D, a Java double, for the amount.
  if (const Object* agent = Agent())
    agent->Call("pay", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;D)V", userInfo.GetJson(),
                orderID, productID, amount);
}

void ChannelAgent::ReportEnterZone(const ChannelUserInfo& userInfo) {
  CallWithText("reportEnterZone", userInfo.GetJson());
}
void ChannelAgent::ReportCreateRole(const ChannelUserInfo& userInfo) {
  CallWithText("reportCreateRole", userInfo.GetJson());
}
void ChannelAgent::ReportLoginRole(const ChannelUserInfo& userInfo) {
  CallWithText("reportLoginRole", userInfo.GetJson());
}
void ChannelAgent::ReportLogoutRole(const ChannelUserInfo& userInfo) {
  CallWithText("reportLogoutRole", userInfo.GetJson());
}
void ChannelAgent::ReportLevelUp(const ChannelUserInfo& userInfo) {
  CallWithText("reportLevelUp", userInfo.GetJson());
}
void ChannelAgent::OpenGameCommunity(const ChannelUserInfo& userInfo) {
  // The Java method is named differently from this one; JNI matches names exactly, so the string
  // must follow the Java side.
  CallWithText("gameCommunity", userInfo.GetJson());
}
void ChannelAgent::FacebookActive(const std::string& type) {
  CallWithText("facebookActive", type);
}

void ChannelAgent::CloseSplash() {
  // The capital D belongs to the Java name and must stay.
  if (const Object* agent = Agent()) agent->Call("DeleteSplash", kNone);
}

std::string ChannelAgent::GetChannelID() {
  // Asked of Java on each call, as are the three texts below; nothing is cached on this side.
  return GetText("getChannelID");
}
std::string ChannelAgent::GetAgentID() {
  return GetText("getAgentID");
}
std::string ChannelAgent::GetInitUrl() {
  return GetText("getInitUrl");
}
std::string ChannelAgent::GetInitData() {
  return GetText("getInitData");
}

ChannelAgent::Handle ChannelAgent::AddInitializedEvent(std::function<void(bool)> callback) {
  // Subscribing does not reach for the agent, so no answer can arrive until some operation has
  // attached the listener. Keep the handle, since removal needs it.
  return ChannelAgentEvent::InitializedEvent.Add(std::move(callback));
}
bool ChannelAgent::RemoveInitializedEvent(Handle handle) {
  return ChannelAgentEvent::InitializedEvent.Remove(handle);
}
ChannelAgent::Handle ChannelAgent::AddLoginEvent(std::function<void(const std::string&)> callback) {
  return ChannelAgentEvent::LoginEvent.Add(std::move(callback));
}
bool ChannelAgent::RemoveLoginEvent(Handle handle) {
  // The events share one Handle type, so the compiler does not notice a handle given to the wrong
  // Remove method.
  return ChannelAgentEvent::LoginEvent.Remove(handle);
}
ChannelAgent::Handle ChannelAgent::AddReserveEvent(std::function<void(const std::string&)> callback) {
  return ChannelAgentEvent::ReserveEvent.Add(std::move(callback));
}
bool ChannelAgent::RemoveReserveEvent(Handle handle) {
  return ChannelAgentEvent::ReserveEvent.Remove(handle);
}
ChannelAgent::Handle ChannelAgent::AddLogoutEvent(std::function<void()> callback) {
  return ChannelAgentEvent::LogoutEvent.Add(std::move(callback));
}
bool ChannelAgent::RemoveLogoutEvent(Handle handle) {
  return ChannelAgentEvent::LogoutEvent.Remove(handle);
}
ChannelAgent::Handle ChannelAgent::AddExitEvent(std::function<void()> callback) {
  return ChannelAgentEvent::ExitEvent.Add(std::move(callback));
}
bool ChannelAgent::RemoveExitEvent(Handle handle) {
  return ChannelAgentEvent::ExitEvent.Remove(handle);
}
ChannelAgent::Handle ChannelAgent::AddPayEvent(std::function<void(bool, const std::string&)> callback) {
  return ChannelAgentEvent::PayEvent.Add(std::move(callback));
}
bool ChannelAgent::RemovePayEvent(Handle handle) {
  return ChannelAgentEvent::PayEvent.Remove(handle);
}

bool ChannelAgent::IsAttached() {
  // Only reports the flag and does not try to attach, so it is false until an operation has run.
  return B().listenerAttached;
}

void ChannelAgent::SetListenerInterfaceForTests(std::string_view name) {
  // Read only when a proxy is made, so it has no effect while one exists; ResetForTests drops the
  // proxy and also restores the default name.
  B().listenerInterface = std::string(name);
}

void ChannelAgent::ResetForTests() {
  Bridge& b = B();
  // The class handle in agentClass is kept; only the singleton taken from it is dropped, and the
  // next operation calls getInstance again.
  b.agentObject = Object();
  b.listenerAttached = false;
  b.listenerInterface = std::string(kListenerInterface);
  b.channelListener.Close();
  b.channelListener = Proxy();
  // Subscribers go too, so handles given out before the reset no longer stand for a subscription.
  ChannelAgentEvent::InitializedEvent.Clear();
  ChannelAgentEvent::LoginEvent.Clear();
  ChannelAgentEvent::ReserveEvent.Clear();
  ChannelAgentEvent::LogoutEvent.Clear();
  ChannelAgentEvent::ExitEvent.Clear();
  ChannelAgentEvent::PayEvent.Clear();
}

}  // namespace Vantor
