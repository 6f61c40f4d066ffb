#include <gtest/gtest.h>

#include "runtime/android/fake_java.h"
#include "runtime/android/java_object.h"
#include "runtime/android/jvm.h"
#include "runtime/log.h"

namespace {

using namespace Runtime::Jni;
using Runtime::LogCapture;
using Runtime::LogType;

// A JVM cannot be created twice in a process: this runs only where no test
// has started one yet (CTest runs each test in a process of its own).
TEST(JvmStart, AFailedStartIsLoggedOnceAndCallsFailQuietly) {
  if (Jvm::Running()) GTEST_SKIP() << "needs a process without a JVM";
  LogCapture log;
  JvmOptions broken = DefaultJvmOptions();
  broken.libraryPath = "/nonexistent/libjvm.so";
  ASSERT_TRUE(Jvm::Configure(broken));
  EXPECT_FALSE(Jvm::Start());
  EXPECT_FALSE(Jvm::Start());
  EXPECT_EQ(Jvm::Env(), nullptr);
  auto found = Class::Find("java.lang.String");
  ASSERT_FALSE(found);
  EXPECT_EQ(found.error().message, "no Java VM");
  EXPECT_FALSE(Runtime::Android::FakeJava::Reset());
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(
      log.CountContaining(LogType::Error, "[Jni] Cannot load the Java VM library /nonexistent/libjvm.so: "),
      1);

  // New options allow a new attempt.
  ASSERT_TRUE(Jvm::Configure(DefaultJvmOptions()));
  EXPECT_TRUE(Jvm::Start());
  EXPECT_TRUE(Class::Find("com.vantor.testing.Fake"));
}

}  // namespace
