#include "core/json/json_scalars.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <string_view>

namespace Json::Analysis {

bool JsonString::Equals(const JsonString* other) const {
  if (other == nullptr) return false;
  return other == this || other->Value == Value;
}

std::size_t JsonString::GetHashCode() const {
  return std::hash<std::string_view>()(Value);
}

bool JsonString::ValueEquals(const JsonElement& other) const {
  return Equals(static_cast<const JsonString*>(&other));
}

bool JsonNumber::Equals(const JsonNumber* other) const {
  if (other == nullptr) return false;
  if (other == this || other->Value == Value) return true;
  return std::isnan(Value) && std::isnan(other->Value);
}

std::size_t JsonNumber::GetHashCode() const {
  // 0 and -0 are equal, and so are all NaNs: hash them alike.
  if (std::isnan(Value)) return 0x7FF8;
  return std::hash<double>()(Value == 0 ? 0.0 : Value);
}

bool JsonNumber::ValueEquals(const JsonElement& other) const {
  return Equals(static_cast<const JsonNumber*>(&other));
}

std::string JsonNumber::Format(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value == 0) return "0";  // negative zero too
  // Same rules as printf's %.15G: fixed notation for exponents -5 < e < 15.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  for (char* p = buffer; p != result.ptr; ++p) {
    if (*p == 'e') *p = 'E';
  }
  return std::string(buffer, result.ptr);
}

bool JsonBoolean::Equals(const JsonBoolean* other) const {
  if (other == nullptr) return false;
  return other == this || other->Value == Value;
}

bool JsonBoolean::ValueEquals(const JsonElement& other) const {
  return Equals(static_cast<const JsonBoolean*>(&other));
}

std::size_t JsonNull::GetHashCode() const {
  return std::hash<std::string_view>()("null");
}

}  // namespace Json::Analysis
