// Record JSON over nlohmann-json. A record type describes its fields once
// with VisitFields(Runtime::FieldVisitor&) (see runtime/field_visitor.h);
// lists of records are written as bare JSON arrays.
//
//   struct Item { std::string name; int32_t count = 0;
//     void VisitFields(Runtime::FieldVisitor& v) { Visit(v, "name", name); Visit(v, "count", count); } };
//   std::string text = JsonUtil::ToJson(&items);          // [{"name":..,"count":..},..]
//   auto back = JsonUtil::FromJson<std::vector<Item>>(text);
//
// Reading keeps a field's default when the text lacks it or holds another
// kind of value. Malformed text is refused with an error log.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/field_visitor.h"

class JsonUtil {
 public:
  // The wrapper that carries a list through the record reader and writer.
  template <class T>
  struct Pack {
    T data{};
    void VisitFields(Runtime::FieldVisitor& v) { Runtime::Visit(v, "data", data); }
  };

  // The record (or list) read from `json`; empty for the text "null" and for
  // text that cannot be read.
  template <class T>
  static std::optional<T> FromJson(std::string_view json) {
    if (json == "null") return std::nullopt;
    if constexpr (IsList<T>::value) {
      std::string wrapped = WrapList(json);
      Pack<T> pack;
      if (!Read(wrapped, [&pack](Runtime::FieldVisitor& v) { pack.VisitFields(v); })) return std::nullopt;
      return std::optional<T>(std::move(pack.data));
    } else {
      T value{};
      if (!Read(json, [&value](Runtime::FieldVisitor& v) { value.VisitFields(v); })) return std::nullopt;
      return std::optional<T>(std::move(value));
    }
  }

  // "null" for no object; a list is written as a bare JSON array.
  template <class T>
  static std::string ToJson(const T* obj) {
    if (!obj) return "null";
    if constexpr (IsList<T>::value) {
      Pack<T> pack{*obj};
      std::string text = Write([&pack](Runtime::FieldVisitor& v) { pack.VisitFields(v); });
      // Drop the wrapper: its opening `{"data":` and its closing brace.
      return text.size() >= 9 ? text.substr(8, text.size() - 9) : text;
    } else {
      T copy = *obj;  // the field walk takes a mutable record
      return Write([&copy](Runtime::FieldVisitor& v) { copy.VisitFields(v); });
    }
  }

 private:
  template <class T>
  struct IsList : std::false_type {};
  template <class T, class A>
  struct IsList<std::vector<T, A>> : std::true_type {};

  using FieldWalk = std::function<void(Runtime::FieldVisitor&)>;
  // `{"data":{data}}` with the text in place of the placeholder.
  static std::string WrapList(std::string_view json);
  static bool Read(std::string_view json, const FieldWalk& walk);
  static std::string Write(const FieldWalk& walk);
};
