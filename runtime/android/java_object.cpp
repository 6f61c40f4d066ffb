// The handles: global references to Java objects and classes, with each
// class's method and field ids cached by name and signature.
#include "runtime/android/java_object.h"

#include <cstdio>
#include <cstdlib>

#include "runtime/android/java_descriptor.h"
#include "runtime/android/java_private.h"
#include "runtime/android/jvm.h"
#include "runtime/log.h"

namespace Runtime::Jni {
namespace detail {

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

bool Class::IsInstance(const Object& object) const {
  JNIEnv* env = Jvm::Env();
  return env && get() && object.get() && env->IsInstanceOf(object.get(), get());
}

Object Class::AsObject() const {
  return Object::Wrap(get());
}

}  // namespace Runtime::Jni
