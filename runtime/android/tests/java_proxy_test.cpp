/*
 * Checks Java proxies: objects that implement a Java interface with handlers written in C++. A
 * test typically sets handlers by method name and passes the proxy's Java object to a static
 * method of a Java probe class, which calls the interface back. Arguments reach the handler as
 * Args, and an answer travels back as a Value converted to the Java return type. Where calls come
 * in on a Java thread, results are handed over and read under the lock of a Signal.
 */
#include "runtime/android/java_proxy.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "jni_test_support.h"
#include "runtime/log.h"

namespace {

using namespace Runtime::Jni;
using Runtime::LogCapture;
using Runtime::LogType;

constexpr const char* kListener = "com.vantor.testing.ProbeListener";

class JavaProxy : public JniTest::JvmTest {
 protected:
  // The base runs first: it resets the Java side before the probe class is looked up. The JVM
  // itself is already up by then, started once for the suite.
  void SetUp() override {
    JvmTest::SetUp();
    probe = Class::Find("com.vantor.testing.Probe").value();
  }
  // An EXPECT with an empty proxy as fallback, because the fatal ASSERT macros cannot be used in a
  // function that returns a value.
  Proxy MakeListener() {
    auto made = Proxy::Create(kListener);
    EXPECT_TRUE(made) << made.error().message;
    return made ? made.value() : Proxy();
  }
  Class probe;
};

TEST_F(JavaProxy, ReceivesACallFromAJavaThread) {
  JniTest::Signal done;
  std::string text;
  std::thread::id caller;
  std::string callerName;
  Proxy listener = MakeListener();
  listener.On("onText", [&](const Args& args) {
    // A Java thread calling in can call Java again.
    auto name = probe.CallStatic<std::string>("currentThreadName", "()Ljava/lang/String;").value_or("");
    // The Java call above is finished before the signal's lock is taken. The writes go inside
    // Notify so that they happen under the lock, before the waiting test can see the count rise.
    done.Notify([&] {
      text = args.String(0);
      caller = std::this_thread::get_id();
      callerName = name;
    });
  });
  // The emoji lies outside the Basic Multilingual Plane: four bytes in UTF-8 but a surrogate pair
  // in Java, so it tests the text conversion where JNI's modified UTF-8 differs.
  ASSERT_TRUE(probe
                  .CallStatic("callFromThread", "(Lcom/vantor/testing/ProbeListener;Ljava/lang/String;)V",
                              listener.object(), "回调 😀")
                  .ok());
  ASSERT_TRUE(done.WaitFor(1));
  done.Locked([&] {
    EXPECT_EQ(text, "回调 😀");
    EXPECT_NE(caller, std::this_thread::get_id());
    EXPECT_EQ(callerName, "probe-caller");
  });
}

TEST_F(JavaProxy, ArgumentsOfEveryKind) {
  JniTest::Signal done;
  Args received;
  Proxy listener = MakeListener();
  // The arguments are copied out and checked after the callback has returned, on the test's
  // thread. A JNI local reference would no longer be valid there, so the object at index 6 has to
  // survive the copy.
  listener.On("onValues", [&](const Args& args) { done.Notify([&] { received = args; }); });
  ASSERT_TRUE(
      probe.CallStatic("callValuesFromThread", "(Lcom/vantor/testing/ProbeListener;)V", listener.object())
          .ok());
  ASSERT_TRUE(done.WaitFor(1));
  done.Locked([&] {
    ASSERT_EQ(received.size(), 7u);
    EXPECT_EQ(received.Bool(0), true);
    EXPECT_EQ(received.Int(1), -7);
    EXPECT_EQ(received.Long(2), std::int64_t{1} << 40);
    EXPECT_EQ(received.Float(3), 0.25f);
    EXPECT_EQ(received.Double(4), 1.0 / 3);
    EXPECT_EQ(received.String(5), "文👍");
    EXPECT_EQ(received[6].kind(), Value::Kind::Object);
    EXPECT_EQ(received.Text(6), "built");
    // Index 7 is one past the last argument: it reads as null instead of failing.
    EXPECT_TRUE(received[7].IsNull());
    EXPECT_EQ(received.Text(7), std::nullopt);
  });
}

TEST_F(JavaProxy, AnswersReturnToJavaConverted) {
  LogCapture log;
  Proxy listener = MakeListener();
  const char* ask = "(Lcom/vantor/testing/ProbeListener;I)I";
  const char* askLong = "(Lcom/vantor/testing/ProbeListener;J)J";
  const char* askName = "(Lcom/vantor/testing/ProbeListener;Ljava/lang/String;)Ljava/lang/String;";

  // No handler yet: Java gets the defaults.
  EXPECT_EQ(probe.CallStatic<std::int32_t>("ask", ask, listener.object(), 21).value(), 0);
  // The default for an object return is Java null, which arrives here as nullopt.
  EXPECT_EQ(probe.CallStatic<std::optional<std::string>>("askName", askName, listener.object(), "x").value(),
            std::nullopt);

  listener.OnReturn("onAsk", [](const Args& args) { return Value(args.Int(0) * 2); });
  // The handler answers with a 32-bit Value though Java expects a long: 9 comes in, 10 goes out
  // and is widened.
  listener.OnReturn("onAskLong",
                    [](const Args& args) { return Value(static_cast<std::int32_t>(args.Long(0) + 1)); });
  listener.OnReturn("onName", [](const Args& args) { return Value(args.String(0) + "名字😀"); });
  EXPECT_EQ(probe.CallStatic<std::int32_t>("ask", ask, listener.object(), 21).value(), 42);
  EXPECT_EQ(probe.CallStatic<std::int64_t>("askLong", askLong, listener.object(), 9).value(), 10);
  EXPECT_EQ(probe.CallStatic<std::string>("askName", askName, listener.object(), "前").value(), "前名字😀");

  // An answer of the wrong kind, or a handler that throws, gives the default.
  listener.OnReturn("onName", [](const Args&) { return Value(5); });
  EXPECT_EQ(probe.CallStatic<std::optional<std::string>>("askName", askName, listener.object(), "x").value(),
            std::nullopt);
  listener.OnReturn("onAsk", [](const Args&) -> Value { throw std::runtime_error("oops"); });
  EXPECT_EQ(probe.CallStatic<std::int32_t>("ask", ask, listener.object(), 1).value(), 0);
  EXPECT_TRUE(log.Has(LogType::Error, "[Jni] com.vantor.testing.ProbeListener.onAsk handler failed: oops"));

  // Closed: handlers are gone.
  listener.OnReturn("onAsk", [](const Args&) { return Value(7); });
  listener.Close();
  EXPECT_EQ(probe.CallStatic<std::int32_t>("ask", ask, listener.object(), 1).value(), 0);
}

TEST_F(JavaProxy, AnswersObjectMethodsItself) {
  Proxy listener = MakeListener();
  auto text = probe.CallStatic<std::string>(
      "describeListener", "(Lcom/vantor/testing/ProbeListener;)Ljava/lang/String;", listener.object());
  ASSERT_TRUE(text);
  EXPECT_EQ(text.value().rfind("NativeProxy[com.vantor.testing.ProbeListener#", 0), 0u) << text.value();
  EXPECT_EQ(text.value().substr(text.value().size() - 11), "]|true|true");
  EXPECT_EQ(listener.InterfaceName(), kListener);
}

// The handlers live as long as the Java object: a listener handed to Java
// keeps working after the C++ handle is gone, and is let go once Java drops it.
TEST_F(JavaProxy, LivesAsLongAsJavaHoldsIt) {
  JniTest::Signal heard;
  std::int64_t id = 0;
  {
    Proxy listener = MakeListener();
    id = listener.Id();
    listener.On("onText", [&](const Args& args) {
      EXPECT_EQ(args.String(0), "still here");
      heard.Notify();
    });
    ASSERT_TRUE(probe.CallStatic("keep", "(Lcom/vantor/testing/ProbeListener;)V", listener.object()).ok());
  }
  ASSERT_TRUE(probe.CallStatic("collect", "()V").ok());
  EXPECT_TRUE(Proxy::Alive(id));
  ASSERT_TRUE(probe.CallStatic("callKept", "(Ljava/lang/String;)V", "still here").ok());
  EXPECT_TRUE(heard.WaitFor(1));

  // Passing null makes Java drop the listener it kept, so nothing holds the proxy any more.
  ASSERT_TRUE(probe.CallStatic("keep", "(Lcom/vantor/testing/ProbeListener;)V", nullptr).ok());
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // One collection need not free the object at once, so it is asked for repeatedly, for about ten
  // seconds at most.
  while (Proxy::Alive(id) && std::chrono::steady_clock::now() < until)
    ASSERT_TRUE(probe.CallStatic("collect", "()V").ok());
  EXPECT_FALSE(Proxy::Alive(id));
}

TEST_F(JavaProxy, CreationFailuresAreErrors) {
  LogCapture log;
  const std::size_t baseline = Proxy::LiveCount();
  auto missing = Proxy::Create("com.vantor.nothing.Listener");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().exception, "java.lang.NoClassDefFoundError");
  auto notInterface = Proxy::Create("com.vantor.testing.Probe");
  ASSERT_FALSE(notInterface);
  EXPECT_EQ(notInterface.error().exception, "java.lang.IllegalArgumentException");
  EXPECT_LE(Proxy::LiveCount(), baseline);  // the collector may only have taken others meanwhile
  EXPECT_EQ(log.CountContaining(LogType::Error, "[Jni] "), 2);

  // A default proxy has no object and ignores handlers.
  Proxy none;
  none.On("onText", [](const Args&) {});
  EXPECT_FALSE(none);
}

}  // namespace
