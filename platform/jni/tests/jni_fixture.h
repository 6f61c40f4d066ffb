// The platform fixture with the process's JVM (JNI checking on) and the
// stand-in Java side reset around every test.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/android_bridges.h"
#include "platform/audio_bridges.h"
#include "platform/tests/platform_fixture.h"
#include "runtime/android/fake_java.h"
#include "runtime/android/tests/jni_test_support.h"

namespace PlatformTest {

class JniFixture : public JniTest::WithJvm<PlatformFixture> {
 protected:
  using FakeJava = Runtime::Android::FakeJava;

  void SetUp() override {
    WithJvm::SetUp();
    ResetJavaBridges();
  }
  void TearDown() override {
    WithJvm::TearDown();
    ResetJavaBridges();
  }
  static void ResetJavaBridges() {
    Vantor::ChannelAgent::ResetForTests();
    Vantor::NetWorkState::ResetForTests();
    Vantor::ImageTool::ResetForTests();
    Vantor::AudioGVoice::ResetForTests();
    Vantor::AudioPlayer::ResetForTests();
    Vantor::AudioRecorder::ResetForTests();
  }
  // Waits for the Java side's callbacks, then runs one frame (one pass of the SDK scheduler).
  void DrainAndRunFrame() {
    ASSERT_TRUE(FakeJava::Drain(std::chrono::seconds(5)));
    engine->RunFrame();
  }

  const std::thread::id mainThread = std::this_thread::get_id();
};

}  // namespace PlatformTest
