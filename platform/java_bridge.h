// What the Android bridges share: whether Java can be reached, and class
// handles looked up on first use and kept for the process.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/android/java_object.h"

namespace Platform::JavaBridge {

// A JVM runs in this process. The bridges never start one themselves: on
// the phone it is the app's, headless the host starts it at start-up, and
// processes without one (most tests) get the bridges' neutral answers.
bool Available();

// A Java class by name, found on the first Get that can reach Java and kept.
class CachedClass {
 public:
  explicit CachedClass(std::string_view name) : name_(name) {}
  // The class, or null without Java or when the class is missing (one error line per try).
  const Runtime::Jni::Class* Get();

 private:
  std::string name_;
  std::optional<Runtime::Jni::Class> class_;
};

}  // namespace Platform::JavaBridge
