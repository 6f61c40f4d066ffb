// The platform fixture with the process's JVM (JNI checking on) and the
// stand-in Java side reset around every test.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/android_bridges.h"
#include "platform/tests/platform_fixture.h"
#include "runtime/android/fake_java.h"
#include "runtime/android/jvm.h"

namespace PlatformTest {

class JniFixture : public PlatformFixture {
 protected:
  using FakeJava = Runtime::Android::FakeJava;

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
    ASSERT_TRUE(FakeJava::Reset());
    ResetJavaBridges();
  }
  void TearDown() override {
    ASSERT_TRUE(FakeJava::Drain(std::chrono::seconds(5)));
    EXPECT_TRUE(FakeJava::Errors().empty());
    ResetJavaBridges();
  }
  static void ResetJavaBridges() {
    Vantor::ChannelAgent::ResetForTests();
    Vantor::NetWorkState::ResetForTests();
    Vantor::ImageTool::ResetForTests();
  }
  // Waits for the Java side's callbacks, then runs one frame (one pass of the SDK scheduler).
  void DrainAndRunFrame() {
    ASSERT_TRUE(FakeJava::Drain(std::chrono::seconds(5)));
    engine->RunFrame();
  }

  const std::thread::id mainThread = std::this_thread::get_id();
};

}  // namespace PlatformTest
