/*
 * Parses JSON text under a nesting limit and feeds the values to an object's fields.
 * JsonFieldReader keeps a stack of frames whose top is the object or array being read; Take
 * fetches a value from it and the Field overloads convert that value. Begin calls push a frame for
 * a nested list or record, and the matching End calls pop it. An absent member leaves its field
 * alone; a value of the wrong JSON type does too, but adds a line to problems().
 */
#include "runtime/assets/json_field_reader.h"

#include <cfloat>
#include <cstdint>
#include <limits>

namespace Runtime {

std::optional<nlohmann::json> ParseJsonBounded(std::string_view text, std::string& error) {
  // The parser itself copes with deep input, but everything that walks the
  // result recurses, so refuse deep nesting before parsing.
  int depth = 0;
  // Brackets inside strings don't nest, so strings and their escapes are followed: in "a\"[" the
  // escaped quote doesn't end the string and the bracket isn't counted.
  bool inString = false;
  bool escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // 64 open levels pass; the 65th is refused.
      if (++depth > kMaxJsonDepth) {
        error = "JSON nested too deeply";
        return std::nullopt;
      }
    } else if ((c == ']' || c == '}') && depth > 0) {
      // Closers at depth zero aren't counted, since a negative depth would let later text nest
      // past the limit. The parser rejects such text below.
      --depth;
    }
  }
  try {
    // The final false makes a syntax error come back as a discarded value instead of an exception.
    nlohmann::json value = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded()) {
      error = "invalid JSON";
      return std::nullopt;
    }
    return value;
  } catch (const nlohmann::json::exception&) {
    error = "invalid JSON";
    return std::nullopt;
  }
}

JsonFieldReader::JsonFieldReader(const nlohmann::json& record, Resolver* resolver) : resolver_(resolver) {
  // A record that isn't an object gets a null node, so every Take on it returns null and the
  // fields keep their values. This bottom frame is never popped, which keeps stack_.back() valid.
  stack_.push_back({record.is_object() ? &record : nullptr, 0});
}

// In an array the name is ignored and each call uses up one element, even if its conversion then
// fails, so a bad element doesn't shift those after it. In an object the lookup is by name and
// order doesn't matter. The pointer leads into the caller's record.
const nlohmann::json* JsonFieldReader::Take(const char* name) {
  Frame& top = stack_.back();
  if (!top.node) return nullptr;
  if (top.node->is_array()) {
    if (top.next >= top.node->size()) return nullptr;
    return &(*top.node)[top.next++];
  }
  if (!name || !top.node->is_object()) return nullptr;
  auto it = top.node->find(name);
  return it == top.node->end() ? nullptr : &*it;
}

void JsonFieldReader::Problem(const char* name, const char* expected) {
  problems_.push_back(std::string("field '") + (name ? name : "[element]") + "': expected " + expected);
}

namespace {

bool ToFloat(const nlohmann::json& node, float& out) {
  if (!node.is_number()) return false;
  double d = node.get<double>();
  // Converting a double outside float's range is undefined.
  if (!(d >= -FLT_MAX && d <= FLT_MAX)) return false;
  // The negated range test above also turns away NaN, and 1e39 is refused instead of becoming
  // infinity.
  out = static_cast<float>(d);
  return true;
}

bool ToInt64(const nlohmann::json& node, std::int64_t& out) {
  // Must come before the integer test, which is true for unsigned values as well:
  // 9223372036854775808 would otherwise turn negative. A number written as 3.0 is a float and
  // fails both tests.
  if (node.is_number_unsigned()) {
    auto u = node.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
    out = static_cast<std::int64_t>(u);
    return true;
  }
  if (node.is_number_integer()) {
    out = node.get<std::int64_t>();
    return true;
  }
  return false;
}

}  // namespace

void JsonFieldReader::Field(const char* name, bool& value) {
  const nlohmann::json* node = Take(name);
  if (!node) return;
  if (node->is_boolean()) {
    value = node->get<bool>();
  } else {
    Problem(name, "true or false");
  }
}

void JsonFieldReader::Field(const char* name, std::int32_t& value) {
  const nlohmann::json* node = Take(name);
  if (!node) return;
  std::int64_t v = 0;
  // Read in 64 bits and then narrowed, so 2147483648 is noted as a problem instead of wrapping.
  if (ToInt64(*node, v) && v >= std::numeric_limits<std::int32_t>::min() &&
      v <= std::numeric_limits<std::int32_t>::max()) {
    value = static_cast<std::int32_t>(v);
  } else {
    Problem(name, "a 32-bit integer");
  }
}

void JsonFieldReader::Field(const char* name, std::int64_t& value) {
  const nlohmann::json* node = Take(name);
  if (!node) return;
  // ToInt64 writes only on success, so converting straight into the field can't spoil it.
  if (!ToInt64(*node, value)) Problem(name, "a 64-bit integer");
}

void JsonFieldReader::Field(const char* name, float& value) {
  const nlohmann::json* node = Take(name);
  if (!node) return;
  if (!ToFloat(*node, value)) Problem(name, "a number");
}

void JsonFieldReader::Field(const char* name, double& value) {
  const nlohmann::json* node = Take(name);
  if (!node) return;
  if (node->is_number()) {
    value = node->get<double>();
  } else {
    Problem(name, "a number");
  }
}

void JsonFieldReader::Field(const char* name, std::string& value) {
  const nlohmann::json* node = Take(name);
  if (!node) return;
  if (node->is_string()) {
    value = node->get<std::string>();
  } else {
    Problem(name, "a string");
  }
}

// On failure out may be partly filled, which is why the callers pass a local array and assign the
// field only on true.
template <int N>
bool JsonFieldReader::ReadFloats(const char* name, float (&out)[N]) {
  const nlohmann::json* node = Take(name);
  if (!node) return false;
  bool ok = node->is_array() && node->size() == N;
  for (int i = 0; ok && i < N; ++i) ok = ToFloat((*node)[i], out[i]);
  if (!ok) {
    // Indexed by N; the callers use 2, 3 and 4.
    static const char* const kExpected[] = {"", "", "2 numbers", "3 numbers", "4 numbers"};
    Problem(name, kExpected[N]);
  }
  return ok;
}

void JsonFieldReader::Field(const char* name, glm::vec2& value) {
  float f[2];
  if (ReadFloats(name, f)) value = {f[0], f[1]};
}

void JsonFieldReader::Field(const char* name, glm::vec3& value) {
  float f[3];
  if (ReadFloats(name, f)) value = {f[0], f[1], f[2]};
}

void JsonFieldReader::Field(const char* name, glm::vec4& value) {
  float f[4];
  if (ReadFloats(name, f)) value = {f[0], f[1], f[2], f[3]};
}

void JsonFieldReader::Field(const char* name, glm::quat& value) {
  float f[4];
  // glm's constructor takes w first while the record has it last: [0, 0, 0, 1] becomes quat(1, 0,
  // 0, 0), the identity.
  if (ReadFloats(name, f)) value = glm::quat(f[3], f[0], f[1], f[2]);
}

void JsonFieldReader::Field(const char* name, RefBase& ref, const Type& type) {
  const nlohmann::json* node = Take(name);
  if (!node) return;
  if (node->is_null()) {
    ref.Reset();
    return;
  }
  if (!node->is_object()) {
    Problem(name, "a reference record or null");
    return;
  }
  // A record that resolves to nothing clears the handle without a problem being noted here, unlike
  // a value that isn't a record, which leaves the handle as it was.
  Object* target = resolver_ ? resolver_->Resolve(*node, type) : nullptr;
  if (target && !target->GetType().IsA(type)) {
    problems_.push_back(std::string("field '") + (name ? name : "[element]") +
                        "': " + target->GetType().Name() + " is not a " + type.Name());
    target = nullptr;
  }
  ref.Reset(target);
}

// Returns how many elements the caller should visit.
std::size_t JsonFieldReader::BeginList(const char* name, std::size_t current) {
  const nlohmann::json* node = Take(name);
  if (node && node->is_array()) {
    if (node->size() <= kMaxJsonListLength) {
      stack_.push_back({node, 0});
      return node->size();
    }
    Problem(name, "a shorter list");
  } else if (node) {
    Problem(name, "a list");
  }
  // Pushed even when there is no usable list, so that EndList has a frame to pop. Its null node
  // makes element reads find nothing, and the current elements keep their values.
  stack_.push_back({nullptr, 0});
  return current;
}

void JsonFieldReader::EndList() {
  if (stack_.size() > 1) stack_.pop_back();
}

// Unlike BeginList, pushes nothing when it returns false, so EndRecord may follow only a true
// result; an extra call would pop the enclosing frame.
bool JsonFieldReader::BeginRecord(const char* name) {
  const nlohmann::json* node = Take(name);
  if (!node) return false;
  if (!node->is_object()) {
    Problem(name, "a record");
    return false;
  }
  stack_.push_back({node, 0});
  return true;
}

// Looks without consuming anything, so BeginRecord can still take the same member. Inside an array
// there is no name to look up and the answer is held.
bool JsonFieldReader::HasRecord(const char* name, bool held) {
  const Frame& top = stack_.back();
  if (!name || !top.node || !top.node->is_object()) return held;
  auto it = top.node->find(name);
  if (it == top.node->end()) return held;
  return !it->is_null();
}

void JsonFieldReader::EndRecord() {
  if (stack_.size() > 1) stack_.pop_back();
}

}  // namespace Runtime
