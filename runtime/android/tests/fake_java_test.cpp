/*
 * Drives the fake Java classes through the JNI handle layer and checks both directions of the
 * bridge. A test scripts the Java side through FakeJava (Set, SetThrow, Reply, Emit), calls it
 * through Class and Object handles, then compares the returned values with the calls FakeJava
 * recorded. Callbacks come back through Proxy listeners on the Java thread, so tests collect them
 * in a Heard or a Signal, wait for the expected number and read them under its lock. PackagedFiles
 * adds a temporary folder that stands in for the app's assets and reads it through the activity,
 * asset manager and stream calls.
 */
#include "runtime/android/fake_java.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "jni_test_support.h"
#include "runtime/android/java_names.h"
#include "runtime/android/java_proxy.h"
#include "runtime/log.h"

namespace {

using namespace Runtime::Jni;
using Runtime::LogCapture;
using Runtime::LogType;
using Runtime::Android::FakeCall;
using Runtime::Android::FakeJava;
namespace fs = std::filesystem;
namespace names = Runtime::Android;

using Texts = std::vector<std::optional<std::string>>;

class FakeJavaSide : public JniTest::JvmTest {
 protected:
  static Class Find(std::string_view name) {
    // A missing class is reported here with its name, and the test goes on with a null Class.
    // Calls on a null Class come back as error values, so the first message still names the real
    // cause.
    auto found = Class::Find(name);
    EXPECT_TRUE(found) << name;
    return found ? found.value() : Class();
  }
};

// What a listener heard, in order, with the Java thread each call came on.
struct Heard {
  JniTest::Signal signal;
  std::vector<std::string> lines;
  std::vector<std::string> threads;
  // Runs inside the proxy handler, so the thread name it asks Java for is that of the thread
  // delivering the callback. The name is fetched before Notify, which keeps the JNI call out of
  // the update of the lists.
  void Add(std::string line) {
    std::string thread = Find();
    // Both lists grow in the same Notify step, so lines[i] and threads[i] describe the same
    // callback once a waiter is woken.
    signal.Notify([&] {
      lines.push_back(std::move(line));
      threads.push_back(thread);
    });
  }
  static std::string Find() {
    // A failed call gives an empty name instead of throwing inside a Java callback; the test's
    // comparison with the expected thread name then shows it.
    return Class::Find("com.vantor.testing.Probe")
        .value()
        .CallStatic<std::string>("currentThreadName", "()Ljava/lang/String;")
        .value_or("");
  }
};

TEST_F(FakeJavaSide, ChannelAgentAnswersOnItsOwnThreadInOrder) {
  Class agentClass = Find("com.vantor.channel.ChannelAgent");
  const char* getInstance = "()Lcom/vantor/channel/ChannelAgent;";
  Object agent = agentClass.CallStatic<Object>("getInstance", getInstance).value();
  // Is compares object identity, so a second getInstance must hand back the very same Java object,
  // not an equal one.
  EXPECT_TRUE(agentClass.CallStatic<Object>("getInstance", getInstance).value().Is(agent));

  Heard heard;
  Proxy listener = Proxy::Create("com.vantor.channel.ChannelListener").value();
  // The handlers capture heard by reference and run on another thread, so heard is declared before
  // the proxy. Text(0) turns a boolean argument into "true" or "false" and gives nullopt for null,
  // which would show up as "?".
  listener.On("onInitialized", [&](const Args& a) { heard.Add("init " + a.Text(0).value_or("?")); })
      .On("onLogin", [&](const Args& a) { heard.Add("login " + a.String(0)); })
      .On("onPayCallback",
          [&](const Args& a) { heard.Add("pay " + a.Text(0).value_or("?") + " " + a.String(1)); })
      .On("onLogout", [&](const Args& a) { heard.Add("logout " + std::to_string(a.size())); });
  ASSERT_TRUE(
      agent.Call("setEventListener", "(Lcom/vantor/channel/ChannelListener;)V", listener.object()).ok());
  EXPECT_TRUE(FakeJava::HasListener("ChannelAgent"));

  const std::string login = R"({"uid":"用户😀","token":"t"})";
  // A reply ties a callback to a Java method: calling initialize makes the fake invoke
  // onInitialized(true) on the registered listener. It has to be in place before the call that
  // sets it off.
  ASSERT_TRUE(FakeJava::Reply("ChannelAgent.initialize", "ChannelAgent", "onInitialized", {true}));
  ASSERT_TRUE(FakeJava::Reply("ChannelAgent.login", "ChannelAgent", "onLogin", {login}));
  ASSERT_TRUE(agent.Call("initialize", "()V").ok());
  ASSERT_TRUE(agent.Call("login", "(Ljava/lang/String;)V", "{}").ok());
  // Emit fires a listener method directly, with no Java call before it, the way a payment result
  // or a logout turns up on its own.
  ASSERT_TRUE(FakeJava::Emit("ChannelAgent", "onPayCallback", {false, "{\"order\":\"1\"}"}));
  ASSERT_TRUE(FakeJava::Emit("ChannelAgent", "onLogout"));
  // Emit returns false both for a method the listener does not have and for a listener name that
  // was never registered. Neither may add a line, or the comparison of the four lines below would
  // fail.
  EXPECT_FALSE(FakeJava::Emit("ChannelAgent", "onNothing"));
  EXPECT_FALSE(FakeJava::Emit("NoSuchListener", "onLogout"));

  // Two replies and two successful emits make four callbacks. They arrive asynchronously, so the
  // lists are compared only after the fourth, and under the signal's lock.
  ASSERT_TRUE(heard.signal.WaitFor(4));
  heard.signal.Locked([&] {
    // The expected order is the order of the requests: replies and emits share one queue of
    // events. The login text holds an emoji, so this also checks that it survives the way from C++
    // to Java and back.
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"init true", "login " + login,
                                                     "pay false {\"order\":\"1\"}", "logout 0"}));
    for (const auto& thread : heard.threads) EXPECT_EQ(thread, FakeJava::kThreadName);
  });
  EXPECT_EQ(FakeJava::CountCalls("ChannelAgent.setEventListener"), 1);
  // Recorded arguments are texts; the call name is the simple class name and the method, without
  // package or signature.
  EXPECT_EQ(FakeJava::CallsNamed("ChannelAgent.login"),
            (std::vector<FakeCall>{{"ChannelAgent.login", {"{}"}}}));

  ASSERT_TRUE(agent
                  .Call("pay", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;D)V", "{}", "order-1",
                        "product-1", 6.0)
                  .ok());
  // The double 6.0 is recorded in Java's text form "6.0", where std::to_string would give
  // "6.000000".
  EXPECT_EQ(FakeJava::CallsNamed("ChannelAgent.pay")[0].args, (Texts{"{}", "order-1", "product-1", "6.0"}));
  // Set fixes what a method returns. getInitUrl is left unset and so gives its default, an empty
  // string.
  EXPECT_TRUE(FakeJava::Set("ChannelAgent.getChannelID", "渠道-7"));
  EXPECT_EQ(agent.Call<std::string>("getChannelID", "()Ljava/lang/String;").value(), "渠道-7");
  EXPECT_EQ(agent.Call<std::string>("getInitUrl", "()Ljava/lang/String;").value(), "");
}

TEST_F(FakeJavaSide, DeviceToolAnswersWhatTheTestSets) {
  Class tool = Find("com.vantor.android.DeviceTool");
  const char* text = "()Ljava/lang/String;";
  // Defaults.
  EXPECT_EQ(tool.CallStatic<std::string>("getDeviceID", text).value(), "");
  EXPECT_TRUE(tool.CallStatic<bool>("getNetworkAccessibility", "()Z").value());
  // This call is recorded too, with "{}" as its argument, which is why the check of UpdateApk
  // further down looks at the last recorded call and not the first.
  EXPECT_FALSE(tool.CallStatic<bool>("UpdateApk", "(Ljava/lang/String;)Z", "{}").value());
  EXPECT_EQ(tool.CallStatic<float>("getScreenBrightness", "()F").value(), 0.5f);

  ASSERT_TRUE(FakeJava::Set("DeviceTool.getDeviceID", "设备-0001"));
  ASSERT_TRUE(FakeJava::Set("DeviceTool.getNotchScreenInfo", "0_0_2340_1080_2400_1080"));
  // The C++ type of the value set follows the method's return type: float for F, bool for Z and
  // text for String, as with isEmulator2, which answers "no" as a String and not as a boolean.
  ASSERT_TRUE(FakeJava::Set("DeviceTool.getNotchScreenHeight", 32.5f));
  ASSERT_TRUE(FakeJava::Set("DeviceTool.UpdateApk", true));
  ASSERT_TRUE(FakeJava::Set("DeviceTool.isEmulator2", "no"));
  EXPECT_EQ(tool.CallStatic<std::string>("getDeviceID", text).value(), "设备-0001");
  EXPECT_EQ(tool.CallStatic<std::string>("getNotchScreenInfo", text).value(), "0_0_2340_1080_2400_1080");
  EXPECT_EQ(tool.CallStatic<float>("getNotchScreenHeight", "()F").value(), 32.5f);
  EXPECT_TRUE(tool.CallStatic<bool>("UpdateApk", "(Ljava/lang/String;)Z", R"({"ApkUrl":"u"})").value());
  EXPECT_EQ(
      tool.CallStatic<std::string>("isEmulator2", "(Ljava/lang/String;)Ljava/lang/String;", "d").value(),
      "no");
  // The brightness needs no Set: the fake keeps what the setter was given, so the getter moves
  // from its default 0.5 to 0.8.
  EXPECT_TRUE(tool.CallStatic("setScreenBrightness", "(F)V", 0.8f).ok());
  EXPECT_EQ(tool.CallStatic<float>("getScreenBrightness", "()F").value(), 0.8f);
  EXPECT_TRUE(
      tool.CallStatic("openWeb", "(Ljava/lang/String;ILjava/lang/String;)V", "https://a.test/p", 2, "标题")
          .ok());
  // The int argument 2 is recorded as the text "2", in its place between the two strings.
  EXPECT_EQ(FakeJava::CallsNamed("DeviceTool.openWeb")[0].args, (Texts{"https://a.test/p", "2", "标题"}));
  EXPECT_EQ(FakeJava::CallsNamed("DeviceTool.UpdateApk").back().args, (Texts{R"({"ApkUrl":"u"})"}));

  // A Java-side failure comes back as an error value.
  LogCapture log;
  // The value set earlier for getDeviceID is still there; the throw must win over it.
  ASSERT_TRUE(FakeJava::SetThrow("DeviceTool.getDeviceID", "no device"));
  auto failed = tool.CallStatic<std::string>("getDeviceID", text);
  // ASSERT, not EXPECT, because error() is read next and there is one only when the call failed.
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "java.lang.IllegalStateException: no device");
  // The log line names the class, method and signature of the failed call, and exactly one line is
  // written for one failure.
  EXPECT_EQ(log.CountContaining(LogType::Error, "DeviceTool.getDeviceID()Ljava/lang/String; failed"), 1);
}

TEST_F(FakeJavaSide, SmallBridgesRecordTheirArguments) {
  Class clipboard = Find("com.vantor.android.ClipboardTool");
  EXPECT_TRUE(clipboard.CallStatic("copyTextToClipboard", "(Ljava/lang/String;)V", "复制 😀").ok());
  // No answer was set, so the text returned is the one the previous call stored. The emoji checks
  // that it is not damaged in either direction.
  EXPECT_EQ(clipboard.CallStatic<std::string>("getTextClipboard", "()Ljava/lang/String;").value(), "复制 😀");

  Class notes = Find("com.vantor.android.LocalNotification");
  // Both J parameters must arrive whole. 1700000000000 does not fit in 32 bits, so a cut to int
  // would show in the record; 900000 is a plain C++ int that is widened for its long parameter.
  EXPECT_TRUE(notes
                  .CallStatic("SetRepeatingNotification",
                              "(IJJLjava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", 7,
                              std::int64_t{1700000000000}, 900000, "标题", "消息", "消息")
                  .ok());
  EXPECT_EQ(FakeJava::CallsNamed("LocalNotification.SetRepeatingNotification")[0].args,
            (Texts{"7", "1700000000000", "900000", "标题", "消息", "消息"}));

  Class recorder = Find("com.vantor.android.AudioRecorder");
  // Reading into an optional keeps null apart from an empty string. Before any Set, stop returns
  // null; after Set with "" it returns a real, empty String. Read as a plain std::string, both
  // would give "".
  EXPECT_EQ(recorder.CallStatic<std::optional<std::string>>("stop", "()Ljava/lang/String;").value(),
            std::nullopt);
  ASSERT_TRUE(FakeJava::Set("AudioRecorder.stop", ""));
  ASSERT_TRUE(FakeJava::Set("AudioRecorder.start", true));
  EXPECT_EQ(recorder.CallStatic<std::optional<std::string>>("stop", "()Ljava/lang/String;").value(), "");
  EXPECT_TRUE(recorder.CallStatic<bool>("start", "()Z").value());

  Class web = Find("com.vantor.android.GameWebView");
  EXPECT_TRUE(web.CallStatic("open", "(Ljava/lang/String;)V", nullptr).ok());
  // A null argument is recorded as nullopt, not as the text "null", so the two can be told apart.
  EXPECT_EQ(FakeJava::CallsNamed("GameWebView.open")[0].args, (Texts{std::nullopt}));
}

TEST_F(FakeJavaSide, ListenersPassedPerCall) {
  // Image paths arrive as Strings, as other objects (read through toString) or as null.
  Heard picks;
  // The proxy stays in scope until both callbacks have been heard, and picks is declared before it
  // because the handler writes into it.
  Proxy picked = Proxy::Create("com.vantor.android.ImagePickListener").value();
  picked.On("onPick", [&](const Args& a) {
    picks.Add(a.Text(0).value_or("<null>") + "|" + a.Text(1).value_or("<null>"));
  });
  ASSERT_TRUE(Find("com.vantor.android.ImagePicker")
                  .CallStatic("pickFromPhoto", "(IILcom/vantor/android/ImagePickListener;)V", 512, 256,
                              picked.object())
                  .ok());
  // A java.io.File is passed where the handler expects text. Its toString is its path, so Text(1)
  // gives the same result as for a String.
  Object file = Find("java.io.File").New("(Ljava/lang/String;)V", "/sdcard/缩放.png").value();
  ASSERT_TRUE(FakeJava::Emit("ImagePicker", "onPick", {"/sdcard/原图.png", Value(file)}));
  // Two nulls must still reach the handler as a call with two arguments; each is then written as
  // "<null>".
  ASSERT_TRUE(FakeJava::Emit("ImagePicker", "onPick", {nullptr, nullptr}));
  ASSERT_TRUE(picks.signal.WaitFor(2));
  picks.signal.Locked([&] {
    EXPECT_EQ(picks.lines, (std::vector<std::string>{"/sdcard/原图.png|/sdcard/缩放.png", "<null>|<null>"}));
  });

  // Each dialog button has its own listener.
  Heard buttons;
  // Both listeners implement the same interface and the same method, so only the line a handler
  // adds tells which of the two was called.
  Proxy confirm = Proxy::Create("com.vantor.android.DialogListener").value();
  Proxy cancel = Proxy::Create("com.vantor.android.DialogListener").value();
  confirm.On("onPick", [&](const Args&) { buttons.Add("confirm"); });
  cancel.On("onPick", [&](const Args&) { buttons.Add("cancel"); });
  ASSERT_TRUE(Find("com.vantor.android.DialogManager")
                  .CallStatic("showConfirm",
                              "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Lcom/vantor/android/"
                              "DialogListener;Ljava/lang/String;Lcom/vantor/android/DialogListener;)V",
                              "标题", "正文", "好", confirm.object(), "不", cancel.object())
                  .ok());
  // The listener name carries the button, "DialogManager.cancel", since one dialog registers two
  // listeners.
  ASSERT_TRUE(FakeJava::Emit("DialogManager.cancel", "onPick"));
  ASSERT_TRUE(buttons.signal.WaitFor(1));
  // WaitFor(1) returns at the first line, which would miss a wrong "confirm" still on its way.
  // Draining first gives such a line time to arrive, so the list proves that cancel alone was
  // called.
  ASSERT_TRUE(FakeJava::Drain(std::chrono::seconds(5)));
  buttons.signal.Locked([&] { EXPECT_EQ(buttons.lines, std::vector<std::string>{"cancel"}); });

  // The network listener is set again on every call.
  Heard network;
  Proxy state = Proxy::Create("com.vantor.android.NetWorkStateReceiverListener").value();
  state.On("onComplete", [&](const Args& a) { network.Add(std::to_string(a.Int(0)) + " " + a.String(1)); });
  Class netWork = Find("com.vantor.android.NetWorkState");
  // The same proxy is registered twice. The fake records both calls, but the second registration
  // must not double the callbacks: two emits give two lines, not four.
  for (int i = 0; i < 2; ++i)
    ASSERT_TRUE(
        netWork
            .CallStatic("setListener", "(Lcom/vantor/android/NetWorkStateReceiverListener;)V", state.object())
            .ok());
  EXPECT_EQ(FakeJava::CountCalls("NetWorkState.setListener"), 2);
  ASSERT_TRUE(FakeJava::Emit("NetWorkState", "onComplete", {3, "wifi"}));
  ASSERT_TRUE(FakeJava::Emit("NetWorkState", "onComplete", {0, "无网络"}));
  ASSERT_TRUE(network.signal.WaitFor(2));
  network.signal.Locked([&] { EXPECT_EQ(network.lines, (std::vector<std::string>{"3 wifi", "0 无网络"})); });
}

TEST_F(FakeJavaSide, ActivityWindowChangesRunOnTheUiThread) {
  Class player = Find(names::kPlayerClass);
  // Before an activity is installed the static field reads as null. That is a successful read with
  // a null object, so value() may be used.
  EXPECT_TRUE(player.GetStatic<Object>(names::kCurrentActivityField, names::kActivityType).value().IsNull());
  ASSERT_TRUE(FakeJava::InstallActivity(std::nullopt));
  Object activity = player.GetStatic<Object>(names::kCurrentActivityField, names::kActivityType).value();
  ASSERT_TRUE(activity);
  // The window handle is fetched once and used for the rest of the test, both from this thread and
  // from the task.
  Object window = activity.Call<Object>("getWindow", names::kGetWindowSignature).value();
  EXPECT_EQ(window.Call<Object>("getAttributes", names::kGetAttributesSignature)
                .value()
                .Get<float>(names::kScreenBrightnessField, "F")
                .value(),
            -1.0f);

  // Declared outside the block because the task refers to it and may run after the block has
  // ended.
  JniTest::Signal ran;
  {
    // The task keeps the window until it has run; the proxy handle may go at once.
    Proxy task = Proxy::Create(names::kRunnableInterface).value();
    // window is captured by value, so the handler owns its own handle to the Java object. ran is
    // captured by reference and has to outlive the task, which the wait after the block ensures.
    task.On("run", [window, &ran](const Args&) {
      Object attributes = window.Call<Object>("getAttributes", names::kGetAttributesSignature).value();
      attributes.Set(names::kScreenBrightnessField, "F", 0.3f);
      // Changing the field alone is not what the test looks for: the attributes must be handed
      // back through setAttributes, the call that the fake records together with its thread.
      window.Call("setAttributes", names::kSetAttributesSignature, attributes);
      // Notify comes last, so once the wait returns, the attributes have been set and the record
      // can be read.
      ran.Notify();
    });
    ASSERT_TRUE(activity.Call("runOnUiThread", names::kRunOnUiThreadSignature, task.object()).ok());
  }
  ASSERT_TRUE(ran.WaitFor(1));
  // The second recorded text is the name of the thread setAttributes ran on. It must be the fake's
  // own thread, which shows that runOnUiThread moved the task off the test's thread.
  EXPECT_EQ(FakeJava::CallsNamed("Window.setAttributes"),
            (std::vector<FakeCall>{{"Window.setAttributes", {"0.3", std::string(FakeJava::kThreadName)}}}));
  EXPECT_EQ(window.Call<Object>("getAttributes", names::kGetAttributesSignature)
                .value()
                .Get<float>(names::kScreenBrightnessField, "F")
                .value(),
            0.3f);
}

// Packaged files the way the engine reads them: the player class's current
// activity, its asset manager, a stream whose available() may tell less
// than the file holds, read([B)I and close().
class PackagedFiles : public FakeJavaSide {
 protected:
  // The process id and the test name make the folder unique, so tests running at the same time in
  // several processes do not delete each other's files.
  fs::path root =
      fs::temp_directory_path() / ("packaged-" + std::to_string(::getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  const std::string hello = "Hello, packaged files!\n";

  void SetUp() override {
    FakeJavaSide::SetUp();
    // Process ids are reused, so a folder left by an earlier run that broke off is removed before
    // the files are written. Otherwise its files could appear in the folder listings.
    fs::remove_all(root);
    fs::create_directories(root / "text");
    Write(root / "text" / "hello.txt", hello);
    Write(root / "text" / "中文.txt", "内容😀");
    // The explicit length 3 is needed because the first byte is NUL; without it the string would
    // be empty. The bytes also show that nothing on the way treats the data as text.
    Write(root / "data.bin", std::string("\0\xFF\x01", 3));
    // A real file next to the root, so a request with "../" points at something that exists. Its
    // refusal then proves the check on the path and not merely that the file is absent.
    Write(root.parent_path() / (root.filename().string() + "-outside.txt"), "secret");
  }
  void TearDown() override {
    std::error_code ec;
    // The overloads with an error code do not throw, so a failed removal cannot stop the rest of
    // the teardown.
    fs::remove_all(root, ec);
    fs::remove(root.parent_path() / (root.filename().string() + "-outside.txt"), ec);
    FakeJavaSide::TearDown();
  }
  static void Write(const fs::path& path, const std::string& bytes) {
    // The stream is a temporary, so the file is flushed and closed at the end of the statement and
    // is complete before Java opens it. Binary mode keeps the bytes unchanged.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // Gives an error when a Java call fails, a null Object when there is no activity, and otherwise
  // what getAssets returned, which may be null as well. Callers test the Result first and the
  // object after it.
  Result<Object> Assets() {
    auto activity =
        Find(names::kPlayerClass).GetStatic<Object>(names::kCurrentActivityField, names::kActivityType);
    if (!activity) return activity.error();
    if (!activity.value()) return Object();
    return activity.value().Call<Object>("getAssets", names::kGetAssetsSignature);
  }
  // One read of as many bytes as available() reports.
  static std::string ReadOnce(const Object& stream) {
    std::int32_t available = stream.Call<std::int32_t>("available", names::kAvailableSignature).value();
    // The buffer is exactly as long as available() says, so an under-reporting stream yields a
    // short result even if read() could deliver more.
    Object buffer = NewByteArray(available).value();
    std::int32_t count = stream.Call<std::int32_t>("read", names::kReadSignature, buffer).value();
    auto bytes = GetBytes(buffer).value();
    // read() returns -1 at the end of the stream, which max turns into an empty result. Bytes past
    // count were not filled by this read and are left out.
    return std::string(bytes.begin(), bytes.begin() + std::max(count, 0));
  }
  // Reads until the end, whatever available() and each read() deliver.
  static std::string ReadAll(const Object& stream) {
    std::string all;
    // One Java buffer serves all rounds. It is copied back after each read, and bytes left from an
    // earlier, longer read are cut off by count.
    Object buffer = NewByteArray(4096).value();
    while (true) {
      // A failed read counts as -1 and ends the loop like the end of the stream, so the caller
      // sees a shorter text instead of an endless loop.
      std::int32_t count = stream.Call<std::int32_t>("read", names::kReadSignature, buffer).value_or(-1);
      if (count < 0) break;
      auto bytes = Unbox(buffer).value().AsBytes();
      all.append(bytes.begin(), bytes.begin() + count);
    }
    return all;
  }
};

TEST_F(PackagedFiles, NoActivityOrNoAssetManagerReadAsNull) {
  auto none = Assets();
  ASSERT_TRUE(none);
  EXPECT_TRUE(none.value().IsNull());
  // An activity installed without a folder has no asset manager: getAssets succeeds and returns
  // null. It is a different way to the same null as having no activity, and a reader must cope
  // with both.
  ASSERT_TRUE(FakeJava::InstallActivity(std::nullopt));
  auto noAssets = Assets();
  ASSERT_TRUE(noAssets);
  EXPECT_TRUE(noAssets.value().IsNull());
  // Installing again replaces the current activity, this time with a folder, so the same call now
  // gives an object.
  ASSERT_TRUE(FakeJava::InstallActivity(root));
  EXPECT_TRUE(Assets().value());
  ASSERT_TRUE(FakeJava::RemoveActivity());
  EXPECT_TRUE(Assets().value().IsNull());
}

TEST_F(PackagedFiles, StreamsMayDeliverLessThanTheFile) {
  ASSERT_TRUE(FakeJava::InstallActivity(root));
  Object assets = Assets().value();
  auto open = [&](const char* path) {
    return assets.Call<Object>("open", names::kOpenSignature, path).value();
  };

  Object whole = open("text/hello.txt");
  // With no limit set, available() reports all 23 bytes, and a single read takes the whole file.
  EXPECT_EQ(ReadOnce(whole), hello);
  EXPECT_TRUE(whole.Call("close", names::kCloseSignature).ok());
  EXPECT_EQ(FakeJava::CountCalls("InputStream.close"), 1);

  // available() under-reports: one read gets only that much; reading on gets the rest.
  ASSERT_TRUE(FakeJava::Set("AssetManager.availableLimit", 5));
  Object shortAvailable = open("text/hello.txt");
  EXPECT_EQ(ReadOnce(shortAvailable), "Hello");
  // The first read took 5 of the 23 bytes. The stream keeps its position, so ReadAll starts at the
  // comma and gets the other 18.
  EXPECT_EQ(ReadAll(shortAvailable), hello.substr(5));
  shortAvailable.Call("close", names::kCloseSignature);

  // Each read() delivers at most 3 bytes although available() tells all.
  ASSERT_TRUE(FakeJava::Unset("AssetManager.availableLimit"));
  ASSERT_TRUE(FakeJava::Set("AssetManager.readLimit", 3));
  Object shortReads = open("text/hello.txt");
  EXPECT_EQ(shortReads.Call<std::int32_t>("available", names::kAvailableSignature).value(),
            static_cast<std::int32_t>(hello.size()));
  EXPECT_EQ(ReadOnce(shortReads), "Hel");
  // After "Hel" 20 bytes remain, which take six reads of 3 and one of 2 before read() returns -1.
  // A reader that stopped at the first short read would lose most of the file.
  EXPECT_EQ(ReadAll(shortReads), hello.substr(3));
  ASSERT_TRUE(FakeJava::Unset("AssetManager.readLimit"));

  EXPECT_EQ(ReadOnce(open("text/中文.txt")), "内容😀");
  // The expected string needs its length as well, or the comparison would end at the leading NUL.
  EXPECT_EQ(ReadOnce(open("data.bin")), std::string("\0\xFF\x01", 3));
}

TEST_F(PackagedFiles, ListsFoldersAndRefusesMissingOrOutsideFiles) {
  ASSERT_TRUE(FakeJava::InstallActivity(root));
  Object assets = Assets().value();
  auto list = [&](const char* path) {
    return assets.Call<std::vector<std::string>>("list", names::kListSignature, path).value();
  };
  // The empty path means the root folder. Entries come back sorted, as bare names without their
  // folder, and files and folders are mixed.
  EXPECT_EQ(list(""), (std::vector<std::string>{"data.bin", "text"}));
  EXPECT_EQ(list("text"), (std::vector<std::string>{"hello.txt", "中文.txt"}));
  // A folder that does not exist gives an empty list and not an error, unlike open below.
  EXPECT_TRUE(list("missing").empty());

  LogCapture log;
  std::string outside = "../" + root.filename().string() + "-outside.txt";
  // Four ways to fail that must look alike to the caller: an absent file, a folder, a path
  // climbing out of the root and an absolute path.
  for (const std::string& path :
       {std::string("missing.txt"), std::string("text"), outside, std::string("/etc/hostname")}) {
    SCOPED_TRACE(path);
    auto opened = assets.Call<Object>("open", names::kOpenSignature, path);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().exception, "java.io.FileNotFoundException");
  }
  // One line for each of the four refused paths. The listing of the missing folder is not among
  // them, as it is no failure.
  EXPECT_EQ(log.CountContaining(LogType::Error, "[Jni] android.content.res.AssetManager.open"), 4);
}

}  // namespace
