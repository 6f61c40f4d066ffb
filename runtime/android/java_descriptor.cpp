#include "runtime/android/java_descriptor.h"

#include <cstring>

namespace Runtime::Jni::detail {

bool IsRef(char tag) {
  return tag == 'L' || tag == '[';
}

bool Printable(std::string_view text) {
  if (text.empty()) return false;
  for (unsigned char c : text) {
    if (c < 0x21 || c > 0x7e) return false;
  }
  return true;
}

namespace {

bool ParseType(std::string_view text, std::size_t& pos, JType& out) {
  std::size_t start = pos;
  while (pos < text.size() && text[pos] == '[') ++pos;
  if (pos >= text.size()) return false;
  char c = text[pos];
  if (c == 'L') {
    std::size_t end = text.find(';', pos);
    if (end == std::string_view::npos || end == pos + 1) return false;
    pos = end + 1;
  } else if (std::strchr("ZBCSIJFD", c) != nullptr) {
    ++pos;
  } else {
    return false;
  }
  out.tag = text[start] == '[' ? '[' : c;
  out.desc = text.substr(start, pos - start);
  return true;
}

}  // namespace

bool ParseMethod(std::string_view text, Signature& out) {
  if (!Printable(text) || text[0] != '(') return false;
  std::size_t pos = 1;
  while (pos < text.size() && text[pos] != ')') {
    JType type;
    if (!ParseType(text, pos, type)) return false;
    out.params.push_back(type);
  }
  if (pos >= text.size()) return false;
  ++pos;
  if (pos + 1 == text.size() && text[pos] == 'V') {
    out.result = {'V', text.substr(pos)};
    return true;
  }
  return ParseType(text, pos, out.result) && pos == text.size();
}

bool ParseField(std::string_view text, JType& out) {
  std::size_t pos = 0;
  return Printable(text) && ParseType(text, pos, out) && pos == text.size();
}

const char* WantName(Want want) {
  switch (want) {
    case Want::Void: return "void";
    case Want::Bool: return "bool";
    case Want::Int: return "int32";
    case Want::Long: return "int64";
    case Want::Float: return "float";
    case Want::Double: return "double";
    case Want::String: return "text";
    case Want::Bytes: return "bytes";
    case Want::Strings: return "texts";
    case Want::Object: return "Object";
    case Want::Any: return "Value";
  }
  return "?";
}

const char* KindName(Value::Kind kind) {
  switch (kind) {
    case Value::Kind::Null: return "null";
    case Value::Kind::Bool: return "bool";
    case Value::Kind::Int: return "int32";
    case Value::Kind::Long: return "int64";
    case Value::Kind::Float: return "float";
    case Value::Kind::Double: return "double";
    case Value::Kind::String: return "text";
    case Value::Kind::Bytes: return "bytes";
    case Value::Kind::Strings: return "texts";
    case Value::Kind::Object: return "Object";
  }
  return "?";
}

bool Fits(Want want, char tag) {
  switch (want) {
    case Want::Void:
    case Want::Any: return true;
    case Want::Bool: return tag == 'Z' || IsRef(tag);
    case Want::Int: return std::strchr("BCSI", tag) != nullptr || IsRef(tag);
    case Want::Long: return std::strchr("BCSIJ", tag) != nullptr || IsRef(tag);
    case Want::Float: return tag == 'F' || IsRef(tag);
    case Want::Double: return tag == 'F' || tag == 'D' || IsRef(tag);
    default: return IsRef(tag);
  }
}

}  // namespace Runtime::Jni::detail
