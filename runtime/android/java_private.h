// Internals shared by the handle and proxy code; not for other callers.
#pragma once

#include <jni.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "runtime/android/java_object.h"

namespace Runtime::Jni::detail {

// A global reference and, for objects, their class, looked up on first call.
struct Ref {
  jobject ref = nullptr;
  std::mutex mutex;
  std::shared_ptr<ClassInfo> info;
  ~Ref();
};

// A class's global reference with its method and field ids, cached by name
// and signature.
struct ClassInfo {
  jclass type = nullptr;
  std::mutex mutex;
  std::string name;  // dotted; looked up on first need when empty
  std::unordered_map<std::string, jmethodID> methods;
  std::unordered_map<std::string, jfieldID> fields;

  // Takes over a new global reference.
  static std::shared_ptr<ClassInfo> Make(jclass global, std::string name);
  ~ClassInfo();
  std::string Name(JNIEnv* env);
  // Null with a pending Java exception when missing.
  jmethodID Method(JNIEnv* env, std::string_view method, std::string_view signature, bool isStatic);
  jfieldID Field(JNIEnv* env, std::string_view field, std::string_view signature, bool isStatic);
};

// Reaches the insides of the handles.
struct Access {
  static const std::shared_ptr<Ref>& RefOf(const Object& object) { return object.ref_; }
  static const std::shared_ptr<ClassInfo>& InfoOf(const Class& type) { return type.info_; }
  static Class MakeClass(std::shared_ptr<ClassInfo> info) {
    Class type;
    type.info_ = std::move(info);
    return type;
  }
};

// The class of an object handle, found on first use; null for a null object.
std::shared_ptr<ClassInfo> InfoOf(JNIEnv* env, const Object& object);

// Reads a Java reference as a value: boxes unboxed, String, byte[] and
// String[] read out, anything else kept as an Object (with its toString()
// text when `withText`). Java failures come back as Null, nothing pending.
Value Unbox(JNIEnv* env, jobject object, bool withText);
// A new local reference holding the value (see Box); null with a pending
// exception on failure.
jobject BoxLocal(JNIEnv* env, const Value& value);

// Turns a pending exception into an Error and logs "[Jni] <what> failed: <text>".
Error Failure(JNIEnv* env, std::string_view what);
// Logs and returns an error found on this side.
Error Failure(std::string_view what, std::string_view why);
// "no Java VM", without a log line (the start-up failure was logged once).
Error NoJvm();

}  // namespace Runtime::Jni::detail
