// Value conversion: the kinds of a Value among themselves, Java values to
// and from it, and boxing.
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <type_traits>
#include <unordered_map>

#include "runtime/android/java_convert.h"
#include "runtime/android/java_private.h"
#include "runtime/android/jvm.h"
#include "runtime/log.h"

namespace Runtime::Jni {
namespace detail {
namespace {

// Classes named by parameter descriptors, looked up once for the process.
jclass DescriptorClass(JNIEnv* env, std::string_view desc) {
  static std::mutex* mutex = new std::mutex();
  static auto* classes = new std::unordered_map<std::string, jclass>();
  std::string key(desc);
  {
    std::lock_guard lock(*mutex);
    auto it = classes->find(key);
    if (it != classes->end()) return it->second;
  }
  std::string name = desc[0] == 'L' ? std::string(desc.substr(1, desc.size() - 2)) : key;
  jclass local = env->FindClass(name.c_str());
  if (!local) return nullptr;
  auto global = static_cast<jclass>(env->NewGlobalRef(local));
  env->DeleteLocalRef(local);
  std::lock_guard lock(*mutex);
  auto [it, added] = classes->emplace(key, global);
  if (!added) env->DeleteGlobalRef(global);
  return it->second;
}

// Whether a parameter of type `desc` takes an instance of `have`.
Conv Accepts(JNIEnv* env, std::string_view desc, jclass have, bool& accepted) {
  if (desc == "Ljava/lang/Object;") {
    accepted = true;
    return Conv::Ok;
  }
  jclass wanted = DescriptorClass(env, desc);
  if (!wanted) return Conv::Java;
  accepted = env->IsAssignableFrom(have, wanted);
  return Conv::Ok;
}

jobjectArray NewStringArray(JNIEnv* env, const std::vector<std::optional<std::string>>& texts) {
  const Cache* c = GetCache();
  if (texts.size() > static_cast<std::size_t>(INT32_MAX)) {
    jclass error = env->FindClass("java/lang/OutOfMemoryError");
    if (error) env->ThrowNew(error, "array longer than a Java array");
    return nullptr;
  }
  jobjectArray array = env->NewObjectArray(static_cast<jsize>(texts.size()), c->string, nullptr);
  if (!array) return nullptr;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (!texts[i]) continue;
    jstring text = NewString(env, *texts[i]);
    if (!text) return nullptr;
    env->SetObjectArrayElement(array, static_cast<jsize>(i), text);
    env->DeleteLocalRef(text);
  }
  return array;
}

bool ReadStrings(JNIEnv* env, jobjectArray array, std::vector<std::optional<std::string>>& out) {
  jsize length = env->GetArrayLength(array);
  out.clear();
  out.reserve(static_cast<std::size_t>(length));
  for (jsize i = 0; i < length; ++i) {
    auto element = static_cast<jstring>(env->GetObjectArrayElement(array, i));
    if (env->ExceptionCheck()) return false;
    std::optional<std::string> text;
    bool ok = ToUtf8(env, element, text);
    if (element) env->DeleteLocalRef(element);
    if (!ok) return false;
    out.push_back(std::move(text));
  }
  return true;
}

}  // namespace

Conv ToJvalue(JNIEnv* env, const JType& param, const Value& value, jvalue& out, std::string& why) {
  using K = Value::Kind;
  const K kind = value.kind();
  auto mismatch = [&] {
    why = Format("expected {0}, given {1}", param.desc, KindName(kind));
    return Conv::Mismatch;
  };
  const bool integer = kind == K::Int || kind == K::Long;
  const bool number = integer || kind == K::Float || kind == K::Double;
  // An integral parameter: an integer that fits `slot`'s type.
  auto integral = [&](auto& slot) {
    using Slot = std::remove_reference_t<decltype(slot)>;
    if (!integer) return mismatch();
    const std::int64_t n = value.AsLong();
    if (n < std::numeric_limits<Slot>::min() || n > std::numeric_limits<Slot>::max()) {
      why = Format("the number does not fit {0}", param.desc);
      return Conv::Mismatch;
    }
    slot = static_cast<Slot>(n);
    return Conv::Ok;
  };
  switch (param.tag) {
    case 'Z':
      if (kind != K::Bool) return mismatch();
      out.z = value.AsBool() ? JNI_TRUE : JNI_FALSE;
      return Conv::Ok;
    case 'B': return integral(out.b);
    case 'C': return integral(out.c);
    case 'S': return integral(out.s);
    case 'I': return integral(out.i);
    case 'J': return integral(out.j);
    case 'F':
      if (!number) return mismatch();
      out.f = kind == K::Float ? value.AsFloat() : static_cast<float>(value.AsDouble());
      return Conv::Ok;
    case 'D':
      if (!number) return mismatch();
      out.d = value.AsDouble();
      return Conv::Ok;
    default: break;
  }

  // A reference parameter.
  const Cache* c = GetCache();
  out.l = nullptr;
  jclass have = nullptr;
  switch (kind) {
    case K::Null: return Conv::Ok;
    case K::Object: {
      jobject object = value.AsObject().get();
      if (!object) return Conv::Ok;
      jclass wanted = DescriptorClass(env, param.desc);
      if (!wanted) return Conv::Java;
      if (!env->IsInstanceOf(object, wanted)) {
        why = Format("expected {0}, given another class", param.desc);
        return Conv::Mismatch;
      }
      out.l = object;
      return Conv::Ok;
    }
    case K::String: have = c->string; break;
    case K::Bytes: have = c->byteArray; break;
    case K::Strings: have = c->stringArray; break;
    case K::Bool: have = c->boolean; break;
    case K::Int: have = c->integer; break;
    case K::Long: have = c->longClass; break;
    case K::Float: have = c->floatClass; break;
    case K::Double: have = c->doubleClass; break;
  }
  bool accepted = false;
  if (Accepts(env, param.desc, have, accepted) != Conv::Ok) return Conv::Java;
  if (!accepted) return mismatch();
  out.l = BoxLocal(env, value);
  return env->ExceptionCheck() ? Conv::Java : Conv::Ok;
}

// Reads a reference result as `want` asks.
Conv FromObject(JNIEnv* env, jobject object, Want want, Value& out, std::string& why) {
  const Cache* c = GetCache();
  // A String, byte[] or String[] result is read out: null reads as null,
  // another class is refused.
  auto isA = [&](jclass type, std::string_view name) {
    if (env->IsInstanceOf(object, type)) return true;
    why = Format("returned an object that is not a {0}", name);
    return false;
  };
  const bool readOut = want == Want::String || want == Want::Bytes || want == Want::Strings;
  if (readOut && !object) {
    out = Value();
    return Conv::Ok;
  }
  switch (want) {
    case Want::Void: out = Value(); return Conv::Ok;
    case Want::Object: out = Value(Object::Wrap(object)); return Conv::Ok;
    case Want::Any: out = Unbox(env, object, false); return Conv::Ok;
    case Want::String: {
      if (!isA(c->string, "String")) return Conv::Mismatch;
      std::optional<std::string> text;
      if (!ToUtf8(env, static_cast<jstring>(object), text)) return Conv::Java;
      out = Value(std::move(*text));
      return Conv::Ok;
    }
    case Want::Bytes:
      if (!isA(c->byteArray, "byte[]")) return Conv::Mismatch;
      out = Value(ToBytes(env, static_cast<jbyteArray>(object)));
      return Conv::Ok;
    case Want::Strings: {
      if (!isA(c->stringArray, "String[]")) return Conv::Mismatch;
      std::vector<std::optional<std::string>> texts;
      if (!ReadStrings(env, static_cast<jobjectArray>(object), texts)) return Conv::Java;
      out = Value(std::move(texts));
      return Conv::Ok;
    }
    default: break;
  }
  // A primitive wanted from a boxed result.
  Value unboxed = Unbox(env, object, false);
  using K = Value::Kind;
  const K kind = unboxed.kind();
  bool fits = (want == Want::Bool && kind == K::Bool) || (want == Want::Int && kind == K::Int) ||
              (want == Want::Long && (kind == K::Int || kind == K::Long)) ||
              (want == Want::Float && kind == K::Float) ||
              (want == Want::Double && (kind == K::Float || kind == K::Double));
  if (!fits) {
    why = Format("returned {0}, not {1}", KindName(kind), WantName(want));
    return Conv::Mismatch;
  }
  out = std::move(unboxed);
  return Conv::Ok;
}

Value FromPrimitive(char tag, const jvalue& raw) {
  switch (tag) {
    case 'Z': return Value(raw.z != JNI_FALSE);
    case 'B': return Value(static_cast<std::int32_t>(raw.b));
    case 'C': return Value(static_cast<std::int32_t>(raw.c));
    case 'S': return Value(static_cast<std::int32_t>(raw.s));
    case 'I': return Value(static_cast<std::int32_t>(raw.i));
    case 'J': return Value(static_cast<std::int64_t>(raw.j));
    case 'F': return Value(raw.f);
    case 'D': return Value(raw.d);
    default: return Value();
  }
}

Value Unbox(JNIEnv* env, jobject object, bool withText) {
  const Cache* c = GetCache();
  if (!object || !c) return Value();
  Value out;
  if (env->IsInstanceOf(object, c->string)) {
    std::optional<std::string> text;
    if (ToUtf8(env, static_cast<jstring>(object), text) && text) out = Value(std::move(*text));
  } else if (env->IsInstanceOf(object, c->boolean)) {
    out = Value(env->CallBooleanMethod(object, c->booleanValue) != JNI_FALSE);
  } else if (env->IsInstanceOf(object, c->character)) {
    out = Value(static_cast<std::int32_t>(env->CallCharMethod(object, c->charValue)));
  } else if (env->IsInstanceOf(object, c->integer) || env->IsInstanceOf(object, c->shortClass) ||
             env->IsInstanceOf(object, c->byteClass)) {
    out = Value(static_cast<std::int32_t>(env->CallIntMethod(object, c->intValue)));
  } else if (env->IsInstanceOf(object, c->longClass)) {
    out = Value(static_cast<std::int64_t>(env->CallLongMethod(object, c->longValue)));
  } else if (env->IsInstanceOf(object, c->floatClass)) {
    out = Value(env->CallFloatMethod(object, c->floatValue));
  } else if (env->IsInstanceOf(object, c->doubleClass)) {
    out = Value(env->CallDoubleMethod(object, c->doubleValue));
  } else if (env->IsInstanceOf(object, c->byteArray)) {
    out = Value(ToBytes(env, static_cast<jbyteArray>(object)));
  } else if (env->IsInstanceOf(object, c->stringArray)) {
    std::vector<std::optional<std::string>> texts;
    if (ReadStrings(env, static_cast<jobjectArray>(object), texts)) out = Value(std::move(texts));
  } else {
    std::optional<std::string> text;
    if (withText) {
      auto written = static_cast<jstring>(env->CallObjectMethod(object, c->objectToString));
      if (!env->ExceptionCheck()) ToUtf8(env, written, text);
      env->ExceptionClear();
      if (written) env->DeleteLocalRef(written);
    }
    out = Value(Object::Wrap(object), std::move(text));
  }
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    return Value();
  }
  return out;
}

jobject BoxLocal(JNIEnv* env, const Value& value) {
  const Cache* c = GetCache();
  if (!c) return nullptr;
  // The boxed form through the box class's static valueOf.
  auto valueOf = [&](jclass box, jmethodID method, jvalue arg) {
    return env->CallStaticObjectMethodA(box, method, &arg);
  };
  switch (value.kind()) {
    case Value::Kind::Null: return nullptr;
    case Value::Kind::Bool:
      return valueOf(c->boolean, c->booleanValueOf,
                     {.z = static_cast<jboolean>(value.AsBool() ? JNI_TRUE : JNI_FALSE)});
    case Value::Kind::Int: return valueOf(c->integer, c->integerValueOf, {.i = value.AsInt()});
    case Value::Kind::Long: return valueOf(c->longClass, c->longValueOf, {.j = value.AsLong()});
    case Value::Kind::Float: return valueOf(c->floatClass, c->floatValueOf, {.f = value.AsFloat()});
    case Value::Kind::Double: return valueOf(c->doubleClass, c->doubleValueOf, {.d = value.AsDouble()});
    case Value::Kind::String: return NewString(env, value.AsString());
    case Value::Kind::Bytes: return NewBytes(env, value.AsBytes());
    case Value::Kind::Strings: return NewStringArray(env, value.AsStrings());
    case Value::Kind::Object: {
      jobject object = value.AsObject().get();
      return object ? env->NewLocalRef(object) : nullptr;
    }
  }
  return nullptr;
}

}  // namespace detail

// ---- Value ----

Value::Value(const std::vector<std::string>& texts)
    : data_(std::vector<std::optional<std::string>>(texts.begin(), texts.end())) {}

Value::Value(Object object, std::optional<std::string> text) {
  if (object) data_ = Held{std::move(object), std::move(text)};
}

Value::Value(const Class& type) : Value(type.AsObject()) {}

bool Value::IsNull() const {
  return kind() == Kind::Null;
}

bool Value::AsBool(bool fallback) const {
  auto* value = std::get_if<bool>(&data_);
  return value ? *value : fallback;
}

std::int32_t Value::AsInt(std::int32_t fallback) const {
  if (auto* value = std::get_if<std::int32_t>(&data_)) return *value;
  if (auto* value = std::get_if<std::int64_t>(&data_)) {
    if (*value >= INT32_MIN && *value <= INT32_MAX) return static_cast<std::int32_t>(*value);
  }
  return fallback;
}

std::int64_t Value::AsLong(std::int64_t fallback) const {
  if (auto* value = std::get_if<std::int32_t>(&data_)) return *value;
  if (auto* value = std::get_if<std::int64_t>(&data_)) return *value;
  return fallback;
}

float Value::AsFloat(float fallback) const {
  if (auto* value = std::get_if<float>(&data_)) return *value;
  if (auto* value = std::get_if<double>(&data_)) return static_cast<float>(*value);
  if (auto* value = std::get_if<std::int32_t>(&data_)) return static_cast<float>(*value);
  if (auto* value = std::get_if<std::int64_t>(&data_)) return static_cast<float>(*value);
  return fallback;
}

double Value::AsDouble(double fallback) const {
  if (auto* value = std::get_if<double>(&data_)) return *value;
  if (auto* value = std::get_if<float>(&data_)) return *value;
  if (auto* value = std::get_if<std::int32_t>(&data_)) return *value;
  if (auto* value = std::get_if<std::int64_t>(&data_)) return static_cast<double>(*value);
  return fallback;
}

const std::string& Value::AsString() const {
  static const std::string empty;
  auto* value = std::get_if<std::string>(&data_);
  return value ? *value : empty;
}

namespace {
// Java's Float/Double.toString for ordinary values: the shortest text that
// reads back, with ".0" on whole numbers.
template <class F>
std::string JavaNumberText(F number) {
  if (std::isnan(number)) return "NaN";
  if (std::isinf(number)) return number > 0 ? "Infinity" : "-Infinity";
  std::string text = fmt::format("{}", number);
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}
}  // namespace

std::optional<std::string> Value::Text() const {
  switch (kind()) {
    case Kind::Null:
    case Kind::Bytes:
    case Kind::Strings: return std::nullopt;
    case Kind::Bool: return AsBool() ? "true" : "false";
    case Kind::Int:
    case Kind::Long: return std::to_string(AsLong());
    case Kind::Float: return JavaNumberText(AsFloat());
    case Kind::Double: return JavaNumberText(AsDouble());
    case Kind::String: return AsString();
    case Kind::Object: {
      const Held& held = std::get<Held>(data_);
      if (held.text) return held.text;
      auto text = held.object.ToString();
      return text ? std::optional<std::string>(std::move(text).value()) : std::nullopt;
    }
  }
  return std::nullopt;
}

const std::vector<std::uint8_t>& Value::AsBytes() const {
  static const std::vector<std::uint8_t> empty;
  auto* value = std::get_if<std::vector<std::uint8_t>>(&data_);
  return value ? *value : empty;
}

const std::vector<std::optional<std::string>>& Value::AsStrings() const {
  static const std::vector<std::optional<std::string>> empty;
  auto* value = std::get_if<std::vector<std::optional<std::string>>>(&data_);
  return value ? *value : empty;
}

const Object& Value::AsObject() const {
  static const Object none;
  auto* value = std::get_if<Held>(&data_);
  return value ? value->object : none;
}

// ---- boxing ----

Result<Object> Box(const Value& value) {
  JNIEnv* env = Jvm::Env();
  if (!env) return detail::NoJvm();
  LocalFrame frame(env, 8);
  jobject boxed = detail::BoxLocal(env, value);
  if (env->ExceptionCheck()) return detail::Failure(env, "Box");
  return Object::Wrap(boxed);
}

Result<Object> NewObjectArray(std::span<const Value> values) {
  JNIEnv* env = Jvm::Env();
  if (!env) return detail::NoJvm();
  const detail::Cache* c = detail::GetCache();
  if (values.size() > static_cast<std::size_t>(INT32_MAX))
    return detail::Failure("NewObjectArray", "too many values");
  LocalFrame frame(env, 8);
  jobjectArray array = env->NewObjectArray(static_cast<jsize>(values.size()), c->object, nullptr);
  if (!array) return detail::Failure(env, "NewObjectArray");
  for (std::size_t i = 0; i < values.size(); ++i) {
    jobject boxed = detail::BoxLocal(env, values[i]);
    if (env->ExceptionCheck()) return detail::Failure(env, "NewObjectArray");
    env->SetObjectArrayElement(array, static_cast<jsize>(i), boxed);
    if (boxed) env->DeleteLocalRef(boxed);
  }
  return Object::Wrap(array);
}

Result<Object> NewByteArray(std::int64_t length) {
  JNIEnv* env = Jvm::Env();
  if (!env) return detail::NoJvm();
  if (length < 0 || length > INT32_MAX)
    return detail::Failure("NewByteArray", Format("{0} bytes do not fit a Java array", length));
  LocalFrame frame(env, 4);
  jbyteArray array = env->NewByteArray(static_cast<jsize>(length));
  if (!array) return detail::Failure(env, "NewByteArray");
  return Object::Wrap(array);
}

Result<std::vector<std::uint8_t>> GetBytes(const Object& byteArray) {
  JNIEnv* env = Jvm::Env();
  if (!env) return detail::NoJvm();
  const detail::Cache* c = detail::GetCache();
  if (!byteArray || !env->IsInstanceOf(byteArray.get(), c->byteArray))
    return detail::Failure("GetBytes", "not a byte[]");
  return detail::ToBytes(env, static_cast<jbyteArray>(byteArray.get()));
}

Result<Value> Unbox(const Object& object) {
  JNIEnv* env = Jvm::Env();
  if (!env) return detail::NoJvm();
  LocalFrame frame(env, 8);
  return detail::Unbox(env, object.get(), false);
}

}  // namespace Runtime::Jni
