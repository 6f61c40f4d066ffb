// Native implementations of Java interfaces (listeners). A Proxy is a Java
// object implementing the interface whose method calls, made on whatever Java
// thread the caller uses, run C++ handlers chosen by method name. It rests on
// one Java class of ours (com.game.engine.NativeProxy, natives registered
// with RegisterNatives on first use).
//
// Lifetime: the Java object lives while a C++ handle or Java holds it; the
// handlers live with it. So a listener handed to Java keeps working after the
// last C++ handle is dropped, until Java lets it go. A handler that captures
// its own Proxy handle keeps the pair alive for the process.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/android/java_object.h"

namespace Runtime::Jni {

// The arguments of one Java call, primitives unboxed, objects with their
// toString() text. Reading past the end gives a null value.
class Args {
 public:
  Args() = default;
  explicit Args(std::vector<Value> values) : values_(std::move(values)) {}
  std::size_t size() const { return values_.size(); }
  const Value& operator[](std::size_t index) const;
  bool Bool(std::size_t index) const { return (*this)[index].AsBool(); }
  std::int32_t Int(std::size_t index) const { return (*this)[index].AsInt(); }
  std::int64_t Long(std::size_t index) const { return (*this)[index].AsLong(); }
  float Float(std::size_t index) const { return (*this)[index].AsFloat(); }
  double Double(std::size_t index) const { return (*this)[index].AsDouble(); }
  // A String argument's text; "" for null or another kind.
  const std::string& String(std::size_t index) const { return (*this)[index].AsString(); }
  // A String's text or any other object's toString(); nullopt for null.
  std::optional<std::string> Text(std::size_t index) const { return (*this)[index].Text(); }

 private:
  std::vector<Value> values_;
};

namespace detail {
struct ProxyState;
}

class Proxy {
 public:
  // Handlers run on the calling Java thread, possibly on several at once:
  // they must be thread-safe and should only hand the work over (post a
  // task). A C++ exception escaping one is logged and the Java caller gets
  // the default answer; Java never sees it.
  using Handler = std::function<Value(const Args&)>;
  using VoidHandler = std::function<void(const Args&)>;

  // An invalid proxy (no object).
  Proxy() = default;
  // A new Java object implementing the interface ("com.vantor.channel.ChannelListener").
  // Failure: an error value and one error line.
  static Result<Proxy> Create(std::string_view interfaceName);

  // Sets the handler of the methods named so (any argument count), replacing
  // the previous one; calls that start afterwards use it. Shared by copies.
  Proxy& On(std::string method, VoidHandler handler);
  // The same for methods with a result, which Java receives converted to the
  // declared return type (numbers widened or narrowed). No handler, a null
  // value or a value of the wrong kind answers false, 0 or null.
  Proxy& OnReturn(std::string method, Handler handler);
  // Drops every handler at once: later calls do nothing and answer defaults.
  void Close();

  const Object& object() const { return object_; }
  explicit operator bool() const { return static_cast<bool>(object_); }
  const std::string& InterfaceName() const;

  // The id the Java object carries; 0 for an invalid proxy.
  std::int64_t Id() const;
  // Whether the proxy with that id still has its Java object (not yet collected).
  static bool Alive(std::int64_t id);
  // Proxies whose Java object has not yet been collected, for leak checks.
  static std::size_t LiveCount();

 private:
  std::shared_ptr<detail::ProxyState> state_;
  Object object_;
};

}  // namespace Runtime::Jni
