#include "runtime/android/java_object.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

#include "runtime/android/java_private.h"
#include "runtime/android/jvm.h"
#include "runtime/log.h"

namespace Runtime::Jni {
namespace detail {
namespace {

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

bool IsRef(char tag) {
  return tag == 'L' || tag == '[';
}

// Names and signatures go to JNI as modified UTF-8; printable ASCII is all
// that Java member names of ours use, and keeps -Xcheck:jni from aborting.
bool Printable(std::string_view text) {
  if (text.empty()) return false;
  for (unsigned char c : text) {
    if (c < 0x21 || c > 0x7e) return false;
  }
  return true;
}

bool ParseType(std::string_view text, std::size_t& pos, JType& out) {
  std::size_t start = pos;
  while (pos < text.size() && text[pos] == '[') ++pos;
  if (pos >= text.size()) return false;
  char c = text[pos];
  if (c == 'L') {
    std::size_t end = text.find(';', pos);
    if (end == std::string_view::npos || end == pos + 1) return false;
    pos = end + 1;
  } else if (std::strchr("ZBCSIJFD", c) != nullptr) {
    ++pos;
  } else {
    return false;
  }
  out.tag = text[start] == '[' ? '[' : c;
  out.desc = text.substr(start, pos - start);
  return true;
}

bool ParseMethod(std::string_view text, Signature& out) {
  if (!Printable(text) || text[0] != '(') return false;
  std::size_t pos = 1;
  while (pos < text.size() && text[pos] != ')') {
    JType type;
    if (!ParseType(text, pos, type)) return false;
    out.params.push_back(type);
  }
  if (pos >= text.size()) return false;
  ++pos;
  if (pos + 1 == text.size() && text[pos] == 'V') {
    out.result = {'V', text.substr(pos)};
    return true;
  }
  return ParseType(text, pos, out.result) && pos == text.size();
}

bool ParseField(std::string_view text, JType& out) {
  std::size_t pos = 0;
  return Printable(text) && ParseType(text, pos, out) && pos == text.size();
}

const char* WantName(Want want) {
  switch (want) {
    case Want::Void: return "void";
    case Want::Bool: return "bool";
    case Want::Int: return "int32";
    case Want::Long: return "int64";
    case Want::Float: return "float";
    case Want::Double: return "double";
    case Want::String: return "text";
    case Want::Bytes: return "bytes";
    case Want::Strings: return "texts";
    case Want::Object: return "Object";
    case Want::Any: return "Value";
  }
  return "?";
}

const char* KindName(Value::Kind kind) {
  switch (kind) {
    case Value::Kind::Null: return "null";
    case Value::Kind::Bool: return "bool";
    case Value::Kind::Int: return "int32";
    case Value::Kind::Long: return "int64";
    case Value::Kind::Float: return "float";
    case Value::Kind::Double: return "double";
    case Value::Kind::String: return "text";
    case Value::Kind::Bytes: return "bytes";
    case Value::Kind::Strings: return "texts";
    case Value::Kind::Object: return "Object";
  }
  return "?";
}

// Whether a Java result of type `tag` can be handed back as `want`. Reference
// results are checked again once the object is known (a boxed Integer may
// serve an int32).
bool Fits(Want want, char tag) {
  switch (want) {
    case Want::Void:
    case Want::Any: return true;
    case Want::Bool: return tag == 'Z' || IsRef(tag);
    case Want::Int: return std::strchr("BCSI", tag) != nullptr || IsRef(tag);
    case Want::Long: return std::strchr("BCSIJ", tag) != nullptr || IsRef(tag);
    case Want::Float: return tag == 'F' || IsRef(tag);
    case Want::Double: return tag == 'F' || tag == 'D' || IsRef(tag);
    default: return IsRef(tag);
  }
}

enum class Conv { Ok, Mismatch, Java };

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

template <class What>
Error JavaFailure(JNIEnv* env, What&& what) {
  auto thrown = TakeException(env);
  Error error{thrown ? thrown->exception : "", thrown ? thrown->message : "Java failed without an exception"};
  Debug::LogError(Format("[Jni] {0} failed: {1}", what(), error.message));
  return error;
}

enum class Mode { Static, Instance, Constructor };

Result<Value> Invoke(JNIEnv* env, ClassInfo& info, jobject self, Mode mode, std::string_view method,
                     std::string_view signature, std::span<const Value> args, Want want) {
  auto what = [&] { return Format("{0}.{1}{2}", info.Name(env), method, signature); };
  Signature sig;
  if (!Printable(method) || !ParseMethod(signature, sig))
    return Failure(what(), "malformed method name or signature");
  if (mode == Mode::Constructor && sig.result.tag != 'V') return Failure(what(), "a constructor returns V");
  if (mode != Mode::Constructor && !Fits(want, sig.result.tag))
    return Failure(what(), Format("its {0} cannot be read as {1}", sig.result.desc, WantName(want)));
  if (args.size() != sig.params.size())
    return Failure(what(), Format("takes {0} arguments, {1} given", sig.params.size(), args.size()));

  LocalFrame frame(env, static_cast<int>(16 + 2 * args.size()));
  if (!frame.ok()) return Failure(what(), "out of local references");
  jmethodID id =
      info.Method(env, mode == Mode::Constructor ? "<init>" : method, signature, mode == Mode::Static);
  if (!id) return JavaFailure(env, what);

  std::vector<jvalue> values(args.size() + 1);
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string why;
    Conv conv = ToJvalue(env, sig.params[i], args[i], values[i], why);
    if (conv == Conv::Java) return JavaFailure(env, what);
    if (conv == Conv::Mismatch) return Failure(what(), Format("argument {0}: {1}", i + 1, why));
  }

  jclass type = info.type;
  const jvalue* a = values.data();
  jvalue raw{};
  char tag = sig.result.tag;
  if (mode == Mode::Constructor) {
    raw.l = env->NewObjectA(type, id, a);
    tag = 'L';
    want = Want::Object;
  } else if (mode == Mode::Static) {
    switch (tag) {
      case 'V': env->CallStaticVoidMethodA(type, id, a); break;
      case 'Z': raw.z = env->CallStaticBooleanMethodA(type, id, a); break;
      case 'B': raw.b = env->CallStaticByteMethodA(type, id, a); break;
      case 'C': raw.c = env->CallStaticCharMethodA(type, id, a); break;
      case 'S': raw.s = env->CallStaticShortMethodA(type, id, a); break;
      case 'I': raw.i = env->CallStaticIntMethodA(type, id, a); break;
      case 'J': raw.j = env->CallStaticLongMethodA(type, id, a); break;
      case 'F': raw.f = env->CallStaticFloatMethodA(type, id, a); break;
      case 'D': raw.d = env->CallStaticDoubleMethodA(type, id, a); break;
      default: raw.l = env->CallStaticObjectMethodA(type, id, a); break;
    }
  } else {
    switch (tag) {
      case 'V': env->CallVoidMethodA(self, id, a); break;
      case 'Z': raw.z = env->CallBooleanMethodA(self, id, a); break;
      case 'B': raw.b = env->CallByteMethodA(self, id, a); break;
      case 'C': raw.c = env->CallCharMethodA(self, id, a); break;
      case 'S': raw.s = env->CallShortMethodA(self, id, a); break;
      case 'I': raw.i = env->CallIntMethodA(self, id, a); break;
      case 'J': raw.j = env->CallLongMethodA(self, id, a); break;
      case 'F': raw.f = env->CallFloatMethodA(self, id, a); break;
      case 'D': raw.d = env->CallDoubleMethodA(self, id, a); break;
      default: raw.l = env->CallObjectMethodA(self, id, a); break;
    }
  }
  if (env->ExceptionCheck()) return JavaFailure(env, what);
  if (!IsRef(tag)) return FromPrimitive(tag, raw);
  Value out;
  std::string why;
  Conv conv = FromObject(env, raw.l, want, out, why);
  if (conv == Conv::Java) return JavaFailure(env, what);
  if (conv == Conv::Mismatch) return Failure(what(), why);
  return out;
}

Result<Value> ReadField(JNIEnv* env, ClassInfo& info, jobject self, std::string_view field,
                        std::string_view signature, Want want) {
  auto what = [&] { return Format("{0}.{1}:{2}", info.Name(env), field, signature); };
  JType type;
  if (!Printable(field) || !ParseField(signature, type))
    return Failure(what(), "malformed field name or type");
  if (!Fits(want, type.tag))
    return Failure(what(), Format("its {0} cannot be read as {1}", type.desc, WantName(want)));
  LocalFrame frame(env, 8);
  if (!frame.ok()) return Failure(what(), "out of local references");
  jfieldID id = info.Field(env, field, signature, self == nullptr);
  if (!id) return JavaFailure(env, what);
  jclass c = info.type;
  jvalue raw{};
  switch (type.tag) {
    case 'Z': raw.z = self ? env->GetBooleanField(self, id) : env->GetStaticBooleanField(c, id); break;
    case 'B': raw.b = self ? env->GetByteField(self, id) : env->GetStaticByteField(c, id); break;
    case 'C': raw.c = self ? env->GetCharField(self, id) : env->GetStaticCharField(c, id); break;
    case 'S': raw.s = self ? env->GetShortField(self, id) : env->GetStaticShortField(c, id); break;
    case 'I': raw.i = self ? env->GetIntField(self, id) : env->GetStaticIntField(c, id); break;
    case 'J': raw.j = self ? env->GetLongField(self, id) : env->GetStaticLongField(c, id); break;
    case 'F': raw.f = self ? env->GetFloatField(self, id) : env->GetStaticFloatField(c, id); break;
    case 'D': raw.d = self ? env->GetDoubleField(self, id) : env->GetStaticDoubleField(c, id); break;
    default: raw.l = self ? env->GetObjectField(self, id) : env->GetStaticObjectField(c, id); break;
  }
  if (env->ExceptionCheck()) return JavaFailure(env, what);
  if (!IsRef(type.tag)) return FromPrimitive(type.tag, raw);
  Value out;
  std::string why;
  Conv conv = FromObject(env, raw.l, want, out, why);
  if (conv == Conv::Java) return JavaFailure(env, what);
  if (conv == Conv::Mismatch) return Failure(what(), why);
  return out;
}

Status WriteField(JNIEnv* env, ClassInfo& info, jobject self, std::string_view field,
                  std::string_view signature, const Value& value) {
  auto what = [&] { return Format("{0}.{1}:{2}", info.Name(env), field, signature); };
  JType type;
  if (!Printable(field) || !ParseField(signature, type))
    return Failure(what(), "malformed field name or type");
  LocalFrame frame(env, 8);
  if (!frame.ok()) return Failure(what(), "out of local references");
  jfieldID id = info.Field(env, field, signature, self == nullptr);
  if (!id) return JavaFailure(env, what);
  jvalue raw{};
  std::string why;
  Conv conv = ToJvalue(env, type, value, raw, why);
  if (conv == Conv::Java) return JavaFailure(env, what);
  if (conv == Conv::Mismatch) return Failure(what(), why);
  jclass c = info.type;
  switch (type.tag) {
    case 'Z': self ? env->SetBooleanField(self, id, raw.z) : env->SetStaticBooleanField(c, id, raw.z); break;
    case 'B': self ? env->SetByteField(self, id, raw.b) : env->SetStaticByteField(c, id, raw.b); break;
    case 'C': self ? env->SetCharField(self, id, raw.c) : env->SetStaticCharField(c, id, raw.c); break;
    case 'S': self ? env->SetShortField(self, id, raw.s) : env->SetStaticShortField(c, id, raw.s); break;
    case 'I': self ? env->SetIntField(self, id, raw.i) : env->SetStaticIntField(c, id, raw.i); break;
    case 'J': self ? env->SetLongField(self, id, raw.j) : env->SetStaticLongField(c, id, raw.j); break;
    case 'F': self ? env->SetFloatField(self, id, raw.f) : env->SetStaticFloatField(c, id, raw.f); break;
    case 'D': self ? env->SetDoubleField(self, id, raw.d) : env->SetStaticDoubleField(c, id, raw.d); break;
    default: self ? env->SetObjectField(self, id, raw.l) : env->SetStaticObjectField(c, id, raw.l); break;
  }
  if (env->ExceptionCheck()) return JavaFailure(env, what);
  return {};
}

Error NullTarget(std::string_view member, std::string_view signature) {
  return Failure(Format("null.{0}{1}", member, signature), "called on a null object");
}

}  // namespace

// ---- shared internals ----

void ValueOfFailure(const Error& error) {
  std::fprintf(stderr, "Jni::Result::value() called on a failure: %s\n", error.message.c_str());
  std::abort();
}

Ref::~Ref() {
  DeleteGlobal(ref);
}

std::shared_ptr<ClassInfo> ClassInfo::Make(jclass global, std::string name) {
  auto info = std::make_shared<ClassInfo>();
  info->type = global;
  info->name = std::move(name);
  return info;
}

ClassInfo::~ClassInfo() {
  DeleteGlobal(type);
}

std::string ClassInfo::Name(JNIEnv* env) {
  {
    std::lock_guard lock(mutex);
    if (!name.empty()) return name;
  }
  const Cache* c = GetCache();
  if (!c || !env || env->ExceptionCheck()) return "?";
  auto text = static_cast<jstring>(env->CallObjectMethod(type, c->classGetName));
  std::optional<std::string> utf8;
  bool ok = !env->ExceptionCheck() && ToUtf8(env, text, utf8);
  env->ExceptionClear();
  if (text) env->DeleteLocalRef(text);
  if (!ok || !utf8) return "?";
  std::lock_guard lock(mutex);
  name = *utf8;
  return name;
}

namespace {

// A method or field id from `cache` (guarded by `mutex`), found with `lookUp`
// on a miss. Looked up without the lock: a lookup may initialise the class,
// whose static code may call back into native code that uses this class too.
template <class Id, class LookUp>
Id CachedId(std::mutex& mutex, std::unordered_map<std::string, Id>& cache, std::string_view member,
            std::string_view signature, bool isStatic, LookUp&& lookUp) {
  std::string key;
  key.reserve(member.size() + signature.size() + 2);
  key.append(member).append(1, '\n').append(signature).push_back(isStatic ? 's' : 'i');
  {
    std::lock_guard lock(mutex);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
  }
  std::string name(member), sig(signature);
  Id id = lookUp(name.c_str(), sig.c_str());
  if (!id) return nullptr;
  std::lock_guard lock(mutex);
  cache.emplace(std::move(key), id);
  return id;
}

}  // namespace

jmethodID ClassInfo::Method(JNIEnv* env, std::string_view method, std::string_view signature, bool isStatic) {
  return CachedId(mutex, methods, method, signature, isStatic, [&](const char* name, const char* sig) {
    return isStatic ? env->GetStaticMethodID(type, name, sig) : env->GetMethodID(type, name, sig);
  });
}

jfieldID ClassInfo::Field(JNIEnv* env, std::string_view field, std::string_view signature, bool isStatic) {
  return CachedId(mutex, fields, field, signature, isStatic, [&](const char* name, const char* sig) {
    return isStatic ? env->GetStaticFieldID(type, name, sig) : env->GetFieldID(type, name, sig);
  });
}

std::shared_ptr<ClassInfo> InfoOf(JNIEnv* env, const Object& object) {
  const auto& ref = Access::RefOf(object);
  if (!ref || !ref->ref) return nullptr;
  std::lock_guard lock(ref->mutex);
  if (!ref->info) {
    jclass local = env->GetObjectClass(ref->ref);
    ref->info = ClassInfo::Make(static_cast<jclass>(env->NewGlobalRef(local)), "");
    env->DeleteLocalRef(local);
  }
  return ref->info;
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

Error Failure(JNIEnv* env, std::string_view what) {
  return JavaFailure(env, [&] { return std::string(what); });
}

Error Failure(std::string_view what, std::string_view why) {
  Debug::LogError(Format("[Jni] {0} failed: {1}", what, why));
  return Error{"", std::string(why)};
}

Error NoJvm() {
  return Error{"", "no Java VM"};
}

// ---- calls ----

Result<Value> CallMethod(const Object& target, std::string_view method, std::string_view signature,
                         std::span<const Value> args, Want want) {
  JNIEnv* env = Jvm::Env();
  if (!env) return NoJvm();
  if (!target) return NullTarget(method, signature);
  auto info = InfoOf(env, target);
  return Invoke(env, *info, target.get(), Mode::Instance, method, signature, args, want);
}

Result<Value> CallStaticMethod(const Class& type, std::string_view method, std::string_view signature,
                               std::span<const Value> args, Want want) {
  JNIEnv* env = Jvm::Env();
  if (!env) return NoJvm();
  if (!type) return NullTarget(method, signature);
  return Invoke(env, *Access::InfoOf(type), nullptr, Mode::Static, method, signature, args, want);
}

Result<Value> Construct(const Class& type, std::string_view signature, std::span<const Value> args) {
  JNIEnv* env = Jvm::Env();
  if (!env) return NoJvm();
  if (!type) return NullTarget("<init>", signature);
  return Invoke(env, *Access::InfoOf(type), nullptr, Mode::Constructor, "<init>", signature, args,
                Want::Object);
}

Result<Value> GetField(const Object& target, std::string_view field, std::string_view signature, Want want) {
  JNIEnv* env = Jvm::Env();
  if (!env) return NoJvm();
  if (!target) return NullTarget(field, signature);
  return ReadField(env, *InfoOf(env, target), target.get(), field, signature, want);
}

Result<Value> GetStaticField(const Class& type, std::string_view field, std::string_view signature,
                             Want want) {
  JNIEnv* env = Jvm::Env();
  if (!env) return NoJvm();
  if (!type) return NullTarget(field, signature);
  return ReadField(env, *Access::InfoOf(type), nullptr, field, signature, want);
}

}  // namespace detail

// ---- Object ----

Object Object::Wrap(jobject ref) {
  Object object;
  if (!ref) return object;
  JNIEnv* env = Jvm::Env();
  if (!env) return object;
  auto holder = std::make_shared<detail::Ref>();
  holder->ref = env->NewGlobalRef(ref);
  if (holder->ref) object.ref_ = std::move(holder);
  return object;
}

jobject Object::get() const {
  return ref_ ? ref_->ref : nullptr;
}

bool Object::Is(const Object& other) const {
  if (!get() || !other.get()) return !get() && !other.get();
  JNIEnv* env = Jvm::Env();
  return env && env->IsSameObject(get(), other.get());
}

Status Object::Set(std::string_view field, std::string_view signature, const Value& value) const {
  JNIEnv* env = Jvm::Env();
  if (!env) return detail::NoJvm();
  if (!get()) return detail::NullTarget(field, signature);
  return detail::WriteField(env, *detail::InfoOf(env, *this), get(), field, signature, value);
}

Result<std::string> Object::ToString() const {
  return Call<std::string>("toString", "()Ljava/lang/String;");
}

Class Object::GetClass() const {
  JNIEnv* env = Jvm::Env();
  if (!env || !get()) return Class();
  return detail::Access::MakeClass(detail::InfoOf(env, *this));
}

// ---- Class ----

Result<Class> Class::Find(std::string_view name) {
  JNIEnv* env = Jvm::Env();
  if (!env) return detail::NoJvm();
  std::string slashed(name);
  for (char& c : slashed) {
    if (c == '.') c = '/';
  }
  std::string what = Format("FindClass {0}", name);
  if (!detail::Printable(slashed)) return detail::Failure(what, "not a class name");
  LocalFrame frame(env, 4);
  jclass local = env->FindClass(slashed.c_str());
  if (!local) return detail::Failure(env, what);
  std::string dotted(name);
  for (char& c : dotted) {
    if (c == '/') c = '.';
  }
  return detail::Access::MakeClass(
      detail::ClassInfo::Make(static_cast<jclass>(env->NewGlobalRef(local)), std::move(dotted)));
}

jclass Class::get() const {
  return info_ ? info_->type : nullptr;
}

std::string Class::Name() const {
  if (!info_) return "";
  return info_->Name(Jvm::Env());
}

Status Class::SetStatic(std::string_view field, std::string_view signature, const Value& value) const {
  JNIEnv* env = Jvm::Env();
  if (!env) return detail::NoJvm();
  if (!get()) return detail::NullTarget(field, signature);
  return detail::WriteField(env, *info_, nullptr, field, signature, value);
}

bool Class::IsInstance(const Object& object) const {
  JNIEnv* env = Jvm::Env();
  return env && get() && object.get() && env->IsInstanceOf(object.get(), get());
}

Object Class::AsObject() const {
  return Object::Wrap(get());
}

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
