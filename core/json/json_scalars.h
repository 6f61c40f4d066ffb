// The leaf elements of the JSON model: text, number, boolean and null. Each
// `Value` is read-write.
#pragma once

#include <string>

#include "core/json/json_element.h"

namespace Json::Analysis {

// Holds the characters between the quotes exactly as written in the source,
// escape sequences included: nothing is decoded.
class JsonString final : public JsonElement {
 public:
  static constexpr JsonKind kKind = JsonKind::String;
  JsonString() = default;
  explicit JsonString(std::string value) : Value(std::move(value)) {}

  JsonKind Kind() const override { return kKind; }
  using JsonElement::Equals;
  bool Equals(const JsonString* other) const;
  std::size_t GetHashCode() const override;
  void AppendText(std::string& out) const override { out += Value; }

  std::string Value;

 protected:
  bool ValueEquals(const JsonElement& other) const override;
};

class JsonNumber final : public JsonElement {
 public:
  static constexpr JsonKind kKind = JsonKind::Number;
  JsonNumber() = default;
  explicit JsonNumber(double value) : Value(value) {}

  JsonKind Kind() const override { return kKind; }
  using JsonElement::Equals;
  // Equal values; a NaN equals a NaN.
  bool Equals(const JsonNumber* other) const;
  std::size_t GetHashCode() const override;
  void AppendText(std::string& out) const override { out += Format(Value); }

  // General format with at most 15 significant digits: 42, 0.1, 1E+15, 1E-05.
  static std::string Format(double value);

  double Value = 0;

 protected:
  bool ValueEquals(const JsonElement& other) const override;
};

class JsonBoolean final : public JsonElement {
 public:
  static constexpr JsonKind kKind = JsonKind::Boolean;
  JsonBoolean() = default;
  explicit JsonBoolean(bool value) : Value(value) {}

  JsonKind Kind() const override { return kKind; }
  using JsonElement::Equals;
  bool Equals(const JsonBoolean* other) const;
  // 1 for true, 0 for false.
  std::size_t GetHashCode() const override { return Value ? 1 : 0; }
  void AppendText(std::string& out) const override { out += Value ? "true" : "false"; }

  bool Value = false;

 protected:
  bool ValueEquals(const JsonElement& other) const override;
};

// Every instance means the literal null; all nulls are equal.
class JsonNull final : public JsonElement {
 public:
  static constexpr JsonKind kKind = JsonKind::Null;

  JsonKind Kind() const override { return kKind; }
  using JsonElement::Equals;
  bool Equals(const JsonNull* other) const { return other != nullptr; }
  // The hash of the text "null".
  std::size_t GetHashCode() const override;
  void AppendText(std::string& out) const override { out += "null"; }

 protected:
  bool ValueEquals(const JsonElement&) const override { return true; }
};

}  // namespace Json::Analysis
