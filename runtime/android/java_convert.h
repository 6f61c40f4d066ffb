// Values to and from JNI: an argument into the jvalue of its parameter, a
// result back into a Value of the kind the caller wants. Internal to the
// handle code.
#pragma once

#include <jni.h>

#include <string>

#include "runtime/android/java_descriptor.h"
#include "runtime/android/java_object.h"

namespace Runtime::Jni::detail {

// Java: a Java exception is pending. Mismatch: `why` says what did not fit.
enum class Conv { Ok, Mismatch, Java };

// The argument for a parameter of type `param`; reference arguments are
// new local references (primitives boxed).
Conv ToJvalue(JNIEnv* env, const JType& param, const Value& value, jvalue& out, std::string& why);
// Reads a reference result as `want` asks.
Conv FromObject(JNIEnv* env, jobject object, Want want, Value& out, std::string& why);
// A primitive result of type `tag`.
Value FromPrimitive(char tag, const jvalue& raw);

}  // namespace Runtime::Jni::detail
