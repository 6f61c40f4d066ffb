// Shared by the Java bridge tests (the runtime's and the platform's): the JVM
// they all run in, and bounded waits.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "runtime/android/fake_java.h"
#include "runtime/android/jvm.h"

namespace JniTest {

// Adds the process's JVM to a fixture: started once with JNI checking on;
// the stand-in Java side is reset before each test, and after it its
// callbacks are drained and it must have seen no errors. Base's own SetUp
// runs first and its TearDown last.
template <class Base>
class WithJvm : public Base {
 protected:
  static void SetUpTestSuite() {
    static bool started = [] {
      auto options = Runtime::Jni::DefaultJvmOptions();
      options.checkJni = true;
      Runtime::Jni::Jvm::Configure(options);
      return Runtime::Jni::Jvm::Start();
    }();
    ASSERT_TRUE(started) << "the JVM did not start";
  }
  void SetUp() override {
    Base::SetUp();
    ASSERT_TRUE(Runtime::Android::FakeJava::Reset());
  }
  void TearDown() override {
    ASSERT_TRUE(Runtime::Android::FakeJava::Drain(std::chrono::seconds(5)));
    EXPECT_TRUE(Runtime::Android::FakeJava::Errors().empty());
    Base::TearDown();
  }
};

class JvmTest : public WithJvm<::testing::Test> {};

// A flag with a bounded wait, for answers that arrive on Java threads.
class Signal {
 public:
  void Notify(std::function<void()> change = {}) {
    std::lock_guard lock(mutex_);
    if (change) change();
    ++count_;
    cv_.notify_all();
  }
  // True once Notify has been called `times` times in all; false after the time-out.
  bool WaitFor(int times, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, timeout, [&] { return count_ >= times; });
  }
  template <class F>
  auto Locked(F f) {
    std::lock_guard lock(mutex_);
    return f();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  int count_ = 0;
};

}  // namespace JniTest
