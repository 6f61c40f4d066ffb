// The base of the JSON document model. Elements are shared by reference
// (JsonElementPtr); a tree is owned by whoever holds its root and must not
// contain itself. Containers may hold null elements, which write as null.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace Json::Analysis {

enum class JsonKind { Object, Array, String, Number, Boolean, Null };

class JsonElement;
using JsonElementPtr = std::shared_ptr<JsonElement>;

class JsonElement {
 public:
  virtual ~JsonElement() = default;

  virtual JsonKind Kind() const = 0;

  // False against null, true against the same instance, false when `other` is
  // not of exactly this kind, otherwise the kind's value equality.
  bool Equals(const JsonElement* other) const;
  // Equal elements hash alike.
  virtual std::size_t GetHashCode() const = 0;
  // A string's raw value, a number in at most 15 significant digits,
  // true/false/null, or a container written as JSON.
  std::string ToString() const;
  // Appends the text form to `out`.
  virtual void AppendText(std::string& out) const = 0;

  // This element as kind T, or null when it is another kind.
  template <class T>
  T* As() {
    return Kind() == T::kKind ? static_cast<T*>(this) : nullptr;
  }
  template <class T>
  const T* As() const {
    return Kind() == T::kKind ? static_cast<const T*>(this) : nullptr;
  }

 protected:
  // `other` is of the same kind and not this instance.
  virtual bool ValueEquals(const JsonElement& other) const = 0;
};

// `element` as kind T, sharing ownership, or null when it is null or another kind.
template <class T>
std::shared_ptr<T> JsonCast(const JsonElementPtr& element) {
  if (!element || element->Kind() != T::kKind) return nullptr;
  return std::static_pointer_cast<T>(element);
}

// Equality of two elements that may be null: both null, or Equals.
bool ElementEquals(const JsonElement* a, const JsonElement* b);
// GetHashCode, or 0 for null.
std::size_t ElementHash(const JsonElement* element);

// The element as written inside a container: a string between double quotes
// with nothing escaped (its value keeps the escapes of its source text), any
// other kind by its text form, null as null.
std::string ConvertJsonStr(const JsonElement* element);
void AppendJsonStr(std::string& out, const JsonElement* element);

inline bool operator==(const JsonElement& a, const JsonElement& b) {
  return a.Equals(&b);
}

}  // namespace Json::Analysis
