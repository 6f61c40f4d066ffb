#include "platform/java_bridge.h"

#include "runtime/android/jvm.h"

namespace Platform::JavaBridge {

bool Available() {
  return Runtime::Jni::Jvm::Running();
}

const Runtime::Jni::Class* CachedClass::Get() {
  if (class_) return &*class_;
  if (!Available()) return nullptr;
  auto found = Runtime::Jni::Class::Find(name_);
  if (!found) return nullptr;
  class_ = std::move(found).value();
  return &*class_;
}

}  // namespace Platform::JavaBridge
