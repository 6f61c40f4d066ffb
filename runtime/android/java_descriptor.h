// JNI type descriptors: the method and field signatures a call names,
// parsed to check its arguments and result before JNI sees them. Internal
// to the handle code.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "runtime/android/java_object.h"

namespace Runtime::Jni::detail {

// One type of a JNI signature; `desc` is the whole descriptor ("I", "[B",
// "Ljava/lang/String;"), `tag` its first letter with arrays as '['.
struct JType {
  char tag = 'V';
  std::string_view desc;
};

struct Signature {
  std::vector<JType> params;
  JType result;
};

// A reference type: an object or an array.
bool IsRef(char tag);
// Names and signatures go to JNI as modified UTF-8; printable ASCII is all
// that Java member names of ours use, and keeps -Xcheck:jni from aborting.
bool Printable(std::string_view text);
// "(Ljava/lang/String;I)Z" into its parameter and result types; false when malformed.
bool ParseMethod(std::string_view text, Signature& out);
// A field's type, "F" or "Ljava/lang/String;"; false when malformed.
bool ParseField(std::string_view text, JType& out);

// How a wanted result and a value's kind are named in error lines.
const char* WantName(Want want);
const char* KindName(Value::Kind kind);
// Whether a Java result of type `tag` can be handed back as `want`. Reference
// results are checked again once the object is known (a boxed Integer may
// serve an int32).
bool Fits(Want want, char tag);

}  // namespace Runtime::Jni::detail
