// Handles to Java classes and objects, and calls on them by name and JNI
// signature. Handles are global references, released when the last copy goes;
// every local reference a call makes is released before it returns. Handles
// and calls work from any thread (threads are attached as needed). A Java
// exception, a missing class or method, or arguments that do not fit the
// signature become an error value plus one error line "[Jni] <call> failed:
// <why>"; nothing is thrown and nothing is left pending.
//
// Return types R: void, bool, int32_t (byte, char, short, int), int64_t,
// float, double, std::string (null gives ""), std::optional<std::string>,
// std::vector<uint8_t> (byte[]; null gives empty), std::vector<std::string>
// and std::vector<std::optional<std::string>> (String[]), Object, Value.
// Argument types: those, any integer, const char*, std::string_view, Class,
// nullptr. Integers fit any integer parameter they are in range for; numbers
// fit float and double; primitives passed for a reference parameter
// (Object, Number, Integer...) are boxed.
#pragma once

#include <jni.h>

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace Runtime::Jni {

// Why a call failed.
struct Error {
  // Class of the Java exception thrown ("java.io.FileNotFoundException");
  // empty when the failure was found on this side (no JVM, bad arguments).
  std::string exception;
  // The exception's toString(), or this side's reason.
  std::string message;
};

namespace detail {
// Reports the misuse on stderr and aborts.
[[noreturn]] void ValueOfFailure(const Error& error);
}  // namespace detail

template <class T>
class Result {
 public:
  Result(T value) : data_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : data_(std::in_place_index<1>, std::move(error)) {}
  bool ok() const { return data_.index() == 0; }
  explicit operator bool() const { return ok(); }
  // Only on success; anything else is a programming error and aborts.
  T& value() & { return std::get<0>(Checked()); }
  const T& value() const& { return std::get<0>(Checked()); }
  T&& value() && { return std::get<0>(std::move(Checked())); }
  T value_or(T fallback) const& { return ok() ? std::get<0>(data_) : std::move(fallback); }
  T value_or(T fallback) && { return ok() ? std::get<0>(std::move(data_)) : std::move(fallback); }
  // Only on failure (an empty Error otherwise).
  const Error& error() const {
    static const Error none;
    return ok() ? none : std::get<1>(data_);
  }

 private:
  std::variant<T, Error>& Checked() {
    if (!ok()) detail::ValueOfFailure(std::get<1>(data_));
    return data_;
  }
  const std::variant<T, Error>& Checked() const {
    if (!ok()) detail::ValueOfFailure(std::get<1>(data_));
    return data_;
  }
  std::variant<T, Error> data_;
};

template <>
class Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)), failed_(true) {}
  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const Error& error() const { return error_; }

 private:
  Error error_;
  bool failed_ = false;
};

using Status = Result<void>;

class Class;
class Value;

namespace detail {
struct Ref;
struct ClassInfo;
struct Access;
enum class Want : std::uint8_t { Void, Bool, Int, Long, Float, Double, String, Bytes, Strings, Object, Any };
}  // namespace detail

class Object {
 public:
  // A null object.
  Object() = default;
  // A new global reference to `ref` (a local or global reference, which the
  // caller keeps and still releases). Null gives a null Object.
  static Object Wrap(jobject ref);

  jobject get() const;
  explicit operator bool() const { return get() != nullptr; }
  bool IsNull() const { return get() == nullptr; }
  // The same Java object (IsSameObject; two nulls are the same).
  bool Is(const Object& other) const;

  // An instance method; `signature` is the JNI one, "(Ljava/lang/String;I)Z".
  template <class R = void, class... A>
  Result<R> Call(std::string_view method, std::string_view signature, const A&... args) const;
  // An instance field; `signature` is the field's type, "F", "Ljava/lang/String;".
  template <class R>
  Result<R> Get(std::string_view field, std::string_view signature) const;
  Status Set(std::string_view field, std::string_view signature, const Value& value) const;
  Result<std::string> ToString() const;
  // The object's runtime class (a null Class for a null object).
  Class GetClass() const;

 private:
  friend struct detail::Access;
  std::shared_ptr<detail::Ref> ref_;
};

class Class {
 public:
  Class() = default;
  // The class by its Java name, with dots or slashes ("com.vantor.android.DeviceTool",
  // "android/view/WindowManager$LayoutParams"). Missing: an error value and one line.
  static Result<Class> Find(std::string_view name);

  jclass get() const;
  explicit operator bool() const { return get() != nullptr; }
  // The Java name with dots, as Class.getName() gives it.
  std::string Name() const;

  template <class R = void, class... A>
  Result<R> CallStatic(std::string_view method, std::string_view signature, const A&... args) const;
  // A new instance; `signature` is the constructor's, "(Ljava/lang/String;)V".
  template <class... A>
  Result<Object> New(std::string_view signature, const A&... args) const;
  template <class R>
  Result<R> GetStatic(std::string_view field, std::string_view signature) const;
  Status SetStatic(std::string_view field, std::string_view signature, const Value& value) const;
  // Whether the object is an instance of this class (false for null).
  bool IsInstance(const Object& object) const;
  // The java.lang.Class object itself, to pass as an argument.
  Object AsObject() const;

 private:
  friend struct detail::Access;
  std::shared_ptr<detail::ClassInfo> info_;
};

// One Java value as this side holds it: what calls take and return, what
// proxies receive. Strings are UTF-8; an Object may carry the text its
// toString() gave when the value was made.
class Value {
 public:
  enum class Kind { Null, Bool, Int, Long, Float, Double, String, Bytes, Strings, Object };

  Value() = default;
  Value(std::nullptr_t) {}
  template <class T>
  requires std::integral<T> Value(T number) : data_(FromIntegral(number)) {}
  Value(float number) : data_(number) {}
  Value(double number) : data_(number) {}
  Value(std::string text) : data_(std::move(text)) {}
  Value(std::string_view text) : data_(std::string(text)) {}
  Value(const char* text) : data_(text ? Data(std::string(text)) : Data()) {}
  Value(std::vector<std::uint8_t> bytes) : data_(std::move(bytes)) {}
  Value(std::span<const std::uint8_t> bytes) : data_(std::vector<std::uint8_t>(bytes.begin(), bytes.end())) {}
  Value(std::vector<std::optional<std::string>> texts) : data_(std::move(texts)) {}
  Value(const std::vector<std::string>& texts);
  Value(Object object, std::optional<std::string> text = std::nullopt);
  Value(const Class& type);

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  bool IsNull() const;

  // Each gives its fallback when the value is of another kind (integers and
  // floating values convert among themselves).
  bool AsBool(bool fallback = false) const;
  std::int32_t AsInt(std::int32_t fallback = 0) const;
  std::int64_t AsLong(std::int64_t fallback = 0) const;
  float AsFloat(float fallback = 0) const;
  double AsDouble(double fallback = 0) const;
  // The text of a String; "" for any other kind.
  const std::string& AsString() const;
  // The text as Java's String.valueOf would give it: a String itself, an
  // object's toString(), "true"/"false", numbers; nullopt for null, byte[]
  // and String[].
  std::optional<std::string> Text() const;
  const std::vector<std::uint8_t>& AsBytes() const;
  const std::vector<std::optional<std::string>>& AsStrings() const;
  // The object of an Object value; a null Object for any other kind.
  const Object& AsObject() const;

 private:
  struct Held {
    Object object;
    std::optional<std::string> text;
  };
  using Data = std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, double, std::string,
                            std::vector<std::uint8_t>, std::vector<std::optional<std::string>>, Held>;
  template <class T>
  static Data FromIntegral(T number) {
    if constexpr (std::is_same_v<T, bool>) {
      return Data(std::in_place_type<bool>, number);
    } else if constexpr (sizeof(T) < 4 || (sizeof(T) == 4 && std::is_signed_v<T>)) {
      return Data(std::in_place_type<std::int32_t>, static_cast<std::int32_t>(number));
    } else {
      // Values beyond int64 (large unsigned 64-bit numbers) wrap, as a cast to a Java long would.
      return Data(std::in_place_type<std::int64_t>, static_cast<std::int64_t>(number));
    }
  }
  Data data_;
};

// The value as a Java object: primitives boxed (Boolean, Integer, Long,
// Float, Double), texts as String, byte[] and String[]; null for Null.
Result<Object> Box(const Value& value);
// A new Object[] of the values, each as Box gives it.
Result<Object> NewObjectArray(std::span<const Value> values);
// A new zeroed byte[] of `length` bytes, for Java to fill (InputStream.read).
Result<Object> NewByteArray(std::int64_t length);
// A copy of a byte[]'s contents (after Java filled it); an error for another object.
Result<std::vector<std::uint8_t>> GetBytes(const Object& byteArray);
// The object read as a value: boxes unboxed, a String's text, a byte[]'s or
// String[]'s contents; any other object stays an Object.
Result<Value> Unbox(const Object& object);

namespace detail {

Result<Value> CallMethod(const Object& target, std::string_view method, std::string_view signature,
                         std::span<const Value> args, Want want);
Result<Value> CallStaticMethod(const Class& type, std::string_view method, std::string_view signature,
                               std::span<const Value> args, Want want);
Result<Value> Construct(const Class& type, std::string_view signature, std::span<const Value> args);
Result<Value> GetField(const Object& target, std::string_view field, std::string_view signature, Want want);
Result<Value> GetStaticField(const Class& type, std::string_view field, std::string_view signature,
                             Want want);

template <class R>
constexpr Want WantOf() {
  if constexpr (std::is_void_v<R>)
    return Want::Void;
  else if constexpr (std::is_same_v<R, bool>)
    return Want::Bool;
  else if constexpr (std::is_same_v<R, std::int32_t>)
    return Want::Int;
  else if constexpr (std::is_same_v<R, std::int64_t>)
    return Want::Long;
  else if constexpr (std::is_same_v<R, float>)
    return Want::Float;
  else if constexpr (std::is_same_v<R, double>)
    return Want::Double;
  else if constexpr (std::is_same_v<R, std::string> || std::is_same_v<R, std::optional<std::string>>)
    return Want::String;
  else if constexpr (std::is_same_v<R, std::vector<std::uint8_t>>)
    return Want::Bytes;
  else if constexpr (std::is_same_v<R, std::vector<std::string>> ||
                     std::is_same_v<R, std::vector<std::optional<std::string>>>)
    return Want::Strings;
  else if constexpr (std::is_same_v<R, Object>)
    return Want::Object;
  else if constexpr (std::is_same_v<R, Value>)
    return Want::Any;
  else
    static_assert(sizeof(R) == 0, "unsupported Java return type");
}

template <class R>
R Take(Value&& value) {
  if constexpr (std::is_same_v<R, bool>)
    return value.AsBool();
  else if constexpr (std::is_same_v<R, std::int32_t>)
    return value.AsInt();
  else if constexpr (std::is_same_v<R, std::int64_t>)
    return value.AsLong();
  else if constexpr (std::is_same_v<R, float>)
    return value.AsFloat();
  else if constexpr (std::is_same_v<R, double>)
    return value.AsDouble();
  else if constexpr (std::is_same_v<R, std::string>)
    return value.AsString();
  else if constexpr (std::is_same_v<R, std::optional<std::string>>) {
    if (value.IsNull()) return std::nullopt;
    return value.AsString();
  } else if constexpr (std::is_same_v<R, std::vector<std::uint8_t>>)
    return value.AsBytes();
  else if constexpr (std::is_same_v<R, std::vector<std::optional<std::string>>>)
    return value.AsStrings();
  else if constexpr (std::is_same_v<R, std::vector<std::string>>) {
    std::vector<std::string> texts;
    for (const auto& text : value.AsStrings()) texts.push_back(text.value_or(""));
    return texts;
  } else if constexpr (std::is_same_v<R, Object>)
    return value.AsObject();
  else
    return std::move(value);
}

template <class R>
Result<R> Finish(Result<Value>&& result) {
  if (!result) return result.error();
  if constexpr (std::is_void_v<R>) {
    return {};
  } else {
    return Take<R>(std::move(result).value());
  }
}

}  // namespace detail

template <class R, class... A>
Result<R> Object::Call(std::string_view method, std::string_view signature, const A&... args) const {
  const Value values[] = {Value(args)..., Value()};
  return detail::Finish<R>(
      detail::CallMethod(*this, method, signature, std::span(values, sizeof...(A)), detail::WantOf<R>()));
}

template <class R>
Result<R> Object::Get(std::string_view field, std::string_view signature) const {
  return detail::Finish<R>(detail::GetField(*this, field, signature, detail::WantOf<R>()));
}

template <class R, class... A>
Result<R> Class::CallStatic(std::string_view method, std::string_view signature, const A&... args) const {
  const Value values[] = {Value(args)..., Value()};
  return detail::Finish<R>(detail::CallStaticMethod(*this, method, signature, std::span(values, sizeof...(A)),
                                                    detail::WantOf<R>()));
}

template <class... A>
Result<Object> Class::New(std::string_view signature, const A&... args) const {
  const Value values[] = {Value(args)..., Value()};
  return detail::Finish<Object>(detail::Construct(*this, signature, std::span(values, sizeof...(A))));
}

template <class R>
Result<R> Class::GetStatic(std::string_view field, std::string_view signature) const {
  return detail::Finish<R>(detail::GetStaticField(*this, field, signature, detail::WantOf<R>()));
}

}  // namespace Runtime::Jni
