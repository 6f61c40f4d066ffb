// Calls: methods, constructors and fields by name and signature, with the
// arguments and the result checked against the signature and every failure
// turned into an error value and one error line.
#include <string>
#include <vector>

#include "runtime/android/java_convert.h"
#include "runtime/android/java_descriptor.h"
#include "runtime/android/java_private.h"
#include "runtime/android/jvm.h"
#include "runtime/log.h"

namespace Runtime::Jni {
namespace detail {
namespace {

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

Status Object::Set(std::string_view field, std::string_view signature, const Value& value) const {
  JNIEnv* env = Jvm::Env();
  if (!env) return detail::NoJvm();
  if (!get()) return detail::NullTarget(field, signature);
  return detail::WriteField(env, *detail::InfoOf(env, *this), get(), field, signature, value);
}

Status Class::SetStatic(std::string_view field, std::string_view signature, const Value& value) const {
  JNIEnv* env = Jvm::Env();
  if (!env) return detail::NoJvm();
  if (!get()) return detail::NullTarget(field, signature);
  return detail::WriteField(env, *info_, nullptr, field, signature, value);
}

}  // namespace Runtime::Jni
