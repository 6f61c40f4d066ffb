#include "runtime/android/fake_java.h"

#include <mutex>

namespace Runtime::Android {
namespace {

using Jni::Class;
using Jni::Value;

// Kept for the process once found; looked up again after a failure, so that
// a later JVM start can still succeed.
const Class* FakeClass() {
  static std::mutex* mutex = new std::mutex();
  static Class* found = nullptr;
  std::lock_guard lock(*mutex);
  if (!found) {
    auto type = Class::Find("com.vantor.testing.Fake");
    if (!type) return nullptr;
    found = new Class(std::move(type).value());
  }
  return found;
}

template <class R = void, class... A>
Jni::Result<R> Call(std::string_view method, std::string_view signature, const A&... args) {
  const Class* fake = FakeClass();
  if (!fake) return Jni::Error{"", "no stand-in Java side"};
  return fake->CallStatic<R>(method, signature, args...);
}

}  // namespace

bool FakeJava::Reset() {
  return Call("reset", "()V").ok();
}

bool FakeJava::Set(std::string_view key, const Value& value) {
  return Call("set", "(Ljava/lang/String;Ljava/lang/Object;)V", key, value).ok();
}

bool FakeJava::Unset(std::string_view key) {
  return Call("unset", "(Ljava/lang/String;)V", key).ok();
}

bool FakeJava::SetThrow(std::string_view call, std::string_view message) {
  return Set("throw:" + std::string(call), Value(message));
}

std::vector<FakeCall> FakeJava::Calls() {
  std::vector<FakeCall> calls;
  auto count = Call<std::int32_t>("callCount", "()I");
  if (!count) return calls;
  for (std::int32_t i = 0; i < count.value(); ++i) {
    auto entry = Call<std::vector<std::optional<std::string>>>("call", "(I)[Ljava/lang/String;", i);
    if (!entry || entry.value().empty()) break;
    auto& fields = entry.value();
    FakeCall call{fields[0].value_or(""), {}};
    call.args.assign(fields.begin() + 1, fields.end());
    calls.push_back(std::move(call));
  }
  return calls;
}

std::vector<FakeCall> FakeJava::CallsNamed(std::string_view name) {
  std::vector<FakeCall> named;
  for (auto& call : Calls()) {
    if (call.name == name) named.push_back(std::move(call));
  }
  return named;
}

int FakeJava::CountCalls(std::string_view name) {
  return Call<std::int32_t>("countCalls", "(Ljava/lang/String;)I", name).value_or(0);
}

bool FakeJava::HasListener(std::string_view key) {
  auto listener = Call<Jni::Object>("listener", "(Ljava/lang/String;)Ljava/lang/Object;", key);
  return listener && listener.value();
}

bool FakeJava::Emit(std::string_view key, std::string_view method, std::vector<Value> args) {
  auto array = Jni::NewObjectArray(args);
  if (!array) return false;
  return Call<bool>("emit", "(Ljava/lang/String;Ljava/lang/String;[Ljava/lang/Object;)Z", key, method,
                    array.value())
      .value_or(false);
}

bool FakeJava::Reply(std::string_view call, std::string_view key, std::string_view method,
                     std::vector<Value> args) {
  auto array = Jni::NewObjectArray(args);
  if (!array) return false;
  return Call("reply", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;[Ljava/lang/Object;)V", call,
              key, method, array.value())
      .ok();
}

bool FakeJava::Drain(std::chrono::milliseconds timeout) {
  return Call<bool>("drain", "(J)Z", static_cast<std::int64_t>(timeout.count())).value_or(false);
}

std::vector<std::string> FakeJava::Errors() {
  return Call<std::vector<std::string>>("errors", "()[Ljava/lang/String;").value_or({});
}

bool FakeJava::InstallActivity(const std::optional<std::filesystem::path>& packagedFilesRoot) {
  Value root = packagedFilesRoot ? Value(packagedFilesRoot->string()) : Value();
  return Call("installActivity", "(Ljava/lang/String;)V", root).ok();
}

bool FakeJava::RemoveActivity() {
  return Call("removeActivity", "()V").ok();
}

}  // namespace Runtime::Android
