#include "runtime/android/java_proxy.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <unordered_map>

#include "runtime/android/java_private.h"
#include "runtime/android/jvm.h"
#include "runtime/log.h"

namespace Runtime::Jni {
namespace detail {

struct ProxyState {
  std::int64_t id = 0;
  std::string interfaceName;
  std::mutex mutex;
  std::unordered_map<std::string, std::shared_ptr<const Proxy::Handler>> handlers;
};

namespace {

constexpr const char* kProxyClass = "com/game/engine/NativeProxy";

// Every proxy whose Java object is alive, by id. The Java side holds only
// the id, so a call that arrives after the entry is gone finds nothing.
// Never destroyed: Java threads may call in while static destructors run.
struct Registry {
  std::mutex mutex;
  std::unordered_map<std::int64_t, std::shared_ptr<ProxyState>> live;
  std::int64_t nextId = 1;
  jclass proxyClass = nullptr;  // global, set once the natives are registered
  jmethodID create = nullptr;
};

Registry& R() {
  static Registry* registry = new Registry();
  return *registry;
}

std::shared_ptr<ProxyState> Lookup(std::int64_t id) {
  Registry& r = R();
  std::lock_guard lock(r.mutex);
  auto it = r.live.find(id);
  return it == r.live.end() ? nullptr : it->second;
}

jobject JNICALL Dispatch(JNIEnv* env, jclass, jlong id, jstring method, jobjectArray args) {
  std::shared_ptr<ProxyState> state = Lookup(id);
  if (!state) return nullptr;
  std::optional<std::string> name;
  if (!ToUtf8(env, method, name) || !name) {
    env->ExceptionClear();
    return nullptr;
  }
  std::shared_ptr<const Proxy::Handler> handler;
  {
    std::lock_guard lock(state->mutex);
    auto it = state->handlers.find(*name);
    if (it != state->handlers.end()) handler = it->second;
  }
  if (!handler) return nullptr;
  if (env->PushLocalFrame(16) != 0) {
    env->ExceptionClear();
    return nullptr;
  }
  std::vector<Value> values;
  jsize count = args ? env->GetArrayLength(args) : 0;
  values.reserve(static_cast<std::size_t>(count));
  for (jsize i = 0; i < count; ++i) {
    jobject element = env->GetObjectArrayElement(args, i);
    values.push_back(Unbox(env, element, true));
    if (element) env->DeleteLocalRef(element);
  }
  Value result;
  try {
    result = (*handler)(Args(std::move(values)));
  } catch (const std::exception& e) {
    Debug::LogError(Format("[Jni] {0}.{1} handler failed: {2}", state->interfaceName, *name, e.what()));
  } catch (...) {
    Debug::LogError(Format("[Jni] {0}.{1} handler failed", state->interfaceName, *name));
  }
  // The call layer takes every exception it meets; never hand one to Java.
  env->ExceptionClear();
  jobject boxed = BoxLocal(env, result);
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    boxed = nullptr;
  }
  return env->PopLocalFrame(boxed);
}

void JNICALL Release(JNIEnv*, jclass, jlong id) {
  Registry& r = R();
  std::shared_ptr<ProxyState> state;
  {
    std::lock_guard lock(r.mutex);
    auto it = r.live.find(id);
    if (it == r.live.end()) return;
    state = std::move(it->second);
    r.live.erase(it);
  }
  // The handlers (and what they hold) go here, outside the lock.
}

// Registers the natives of the Java proxy class, once. Needs the registry's lock.
Status EnsureNatives(JNIEnv* env, Registry& r) {
  if (r.proxyClass) return {};
  LocalFrame frame(env, 4);
  jclass local = env->FindClass(kProxyClass);
  if (!local) return Failure(env, "FindClass com.game.engine.NativeProxy");
  JNINativeMethod methods[] = {
      {const_cast<char*>("dispatch"),
       const_cast<char*>("(JLjava/lang/String;[Ljava/lang/Object;)Ljava/lang/Object;"),
       reinterpret_cast<void*>(&Dispatch)},
      {const_cast<char*>("release"), const_cast<char*>("(J)V"), reinterpret_cast<void*>(&Release)},
  };
  if (env->RegisterNatives(local, methods, 2) != 0) return Failure(env, "RegisterNatives NativeProxy");
  jmethodID create = env->GetStaticMethodID(local, "create", "(JLjava/lang/Class;)Ljava/lang/Object;");
  if (!create) return Failure(env, "NativeProxy.create");
  r.create = create;
  r.proxyClass = static_cast<jclass>(env->NewGlobalRef(local));
  return {};
}

}  // namespace
}  // namespace detail

const Value& Args::operator[](std::size_t index) const {
  static const Value none;
  return index < values_.size() ? values_[index] : none;
}

Result<Proxy> Proxy::Create(std::string_view interfaceName) {
  JNIEnv* env = Jvm::Env();
  if (!env) return detail::NoJvm();
  auto face = Class::Find(interfaceName);
  if (!face) return face.error();

  detail::Registry& r = detail::R();
  auto state = std::make_shared<detail::ProxyState>();
  state->interfaceName = std::string(interfaceName);
  {
    std::lock_guard lock(r.mutex);
    if (auto natives = detail::EnsureNatives(env, r); !natives) return natives.error();
    state->id = r.nextId++;
    r.live.emplace(state->id, state);
  }

  LocalFrame frame(env, 4);
  jvalue args[2];
  args[0].j = state->id;
  args[1].l = face.value().get();
  jobject made = env->CallStaticObjectMethodA(r.proxyClass, r.create, args);
  if (env->ExceptionCheck() || !made) {
    {
      std::lock_guard lock(r.mutex);
      r.live.erase(state->id);
    }
    return detail::Failure(env, Format("Proxy of {0}", interfaceName));
  }
  Proxy proxy;
  proxy.state_ = std::move(state);
  proxy.object_ = Object::Wrap(made);
  return proxy;
}

Proxy& Proxy::On(std::string method, VoidHandler handler) {
  if (!handler) return OnReturn(std::move(method), nullptr);
  return OnReturn(std::move(method), [handler = std::move(handler)](const Args& args) {
    handler(args);
    return Value();
  });
}

Proxy& Proxy::OnReturn(std::string method, Handler handler) {
  if (!state_) return *this;
  std::lock_guard lock(state_->mutex);
  if (handler) {
    state_->handlers[std::move(method)] = std::make_shared<const Handler>(std::move(handler));
  } else {
    state_->handlers.erase(method);
  }
  return *this;
}

void Proxy::Close() {
  if (!state_) return;
  decltype(state_->handlers) dropped;
  std::lock_guard lock(state_->mutex);
  dropped.swap(state_->handlers);
}

const std::string& Proxy::InterfaceName() const {
  static const std::string none;
  return state_ ? state_->interfaceName : none;
}

std::int64_t Proxy::Id() const {
  return state_ ? state_->id : 0;
}

bool Proxy::Alive(std::int64_t id) {
  return detail::Lookup(id) != nullptr;
}

std::size_t Proxy::LiveCount() {
  detail::Registry& r = detail::R();
  std::lock_guard lock(r.mutex);
  return r.live.size();
}

}  // namespace Runtime::Jni
