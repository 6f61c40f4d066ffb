// A per-type description of an object's fields, written once by each type as
// VisitFields(). The same description lets bundle payloads fill an object and
// lets Instantiate remap references inside a copied hierarchy, without
// reflection.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "runtime/scene/object.h"

namespace Runtime {

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;
  virtual void Field(const char*, bool&) {}
  virtual void Field(const char*, std::int32_t&) {}
  virtual void Field(const char*, std::int64_t&) {}
  virtual void Field(const char*, float&) {}
  virtual void Field(const char*, double&) {}
  virtual void Field(const char*, std::string&) {}
  virtual void Field(const char*, glm::vec2&) {}
  virtual void Field(const char*, glm::vec3&) {}
  virtual void Field(const char*, glm::vec4&) {}
  virtual void Field(const char*, glm::quat&) {}
  // A handle to another object; `type` is what the field may hold.
  virtual void Field(const char*, RefBase&, const Type&) {}
  // Lists: returns how many elements the list should have. Readers return the
  // count they found; everyone else returns `current`.
  virtual std::size_t BeginList(const char*, std::size_t current) { return current; }
  virtual void EndList() {}
  // Nested records; return false to skip the record.
  virtual bool BeginRecord(const char*) { return true; }
  virtual void EndRecord() {}
  // Optional nested records (held by pointer): whether one should be held.
  // Readers answer from their data; everyone else answers `held`, so that
  // walking the fields never makes a record appear.
  virtual bool HasRecord(const char*, bool held) { return held; }
};

template <class T>
concept HasVisitFields = requires(T& t, FieldVisitor& v) { t.VisitFields(v); };

template <class T>
void Visit(FieldVisitor& v, const char* name, T& value) {
  if constexpr (std::is_enum_v<T>) {
    auto raw = static_cast<std::int32_t>(value);
    v.Field(name, raw);
    value = static_cast<T>(raw);
  } else if constexpr (HasVisitFields<T>) {
    if (v.BeginRecord(name)) {
      value.VisitFields(v);
      v.EndRecord();
    }
  } else {
    v.Field(name, value);
  }
}

// A record that may be missing: made when the data holds one, dropped
// when the data says null.
template <class T>
void VisitOptional(FieldVisitor& v, const char* name, std::shared_ptr<T>& record) {
  if (!v.HasRecord(name, record != nullptr)) {
    record.reset();
    return;
  }
  if (!record) record = std::make_shared<T>();
  Visit(v, name, *record);
}

template <class T>
void Visit(FieldVisitor& v, const char* name, Ref<T>& ref) {
  v.Field(name, ref, T::StaticType());
}

template <class T>
void Visit(FieldVisitor& v, const char* name, std::vector<T>& list) {
  std::size_t n = v.BeginList(name, list.size());
  if (n != list.size()) list.resize(n);
  for (auto& element : list) Visit(v, nullptr, element);
  v.EndList();
}

}  // namespace Runtime
