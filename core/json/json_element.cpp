/*
 * Holds the comparison and writing steps shared by the element kinds; the free functions handle
 * null pointers before making the virtual calls.
 */
#include "core/json/json_element.h"

#include "core/json/json_scalars.h"

namespace Json::Analysis {

bool JsonElement::Equals(const JsonElement* other) const {
  if (other == nullptr) return false;
  if (other == this) return true;
  // The containers' ValueEquals casts without checking, so differing kinds must stop here.
  if (other->Kind() != Kind()) return false;
  return ValueEquals(*other);
}

std::string JsonElement::ToString() const {
  std::string out;
  AppendText(out);
  return out;
}

bool ElementEquals(const JsonElement* a, const JsonElement* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return a->Equals(b);
}

std::size_t ElementHash(const JsonElement* element) {
  return element ? element->GetHashCode() : 0;
}

void AppendJsonStr(std::string& out, const JsonElement* element) {
  if (element == nullptr) {
    out += "null";
  } else if (const auto* text = element->As<JsonString>()) {
    out += '"';
    // Written as it stands: the value still has its source escapes, and escaping again would
    // double the backslashes.
    out += text->Value;
    out += '"';
  } else {
    element->AppendText(out);
  }
}

std::string ConvertJsonStr(const JsonElement* element) {
  std::string out;
  AppendJsonStr(out, element);
  return out;
}

}  // namespace Json::Analysis
