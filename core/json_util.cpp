#include "core/json_util.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "runtime/log.h"

namespace {

// Objects keep their fields in declaration order.
using json = nlohmann::ordered_json;

// The shortest decimal text of a float, as a double, so 0.1f writes as 0.1.
double ShortestDouble(float value) {
  if (!std::isfinite(value)) return static_cast<double>(value);
  char text[32];
  auto end = std::to_chars(text, text + sizeof text, value).ptr;
  double result = 0.0;
  std::from_chars(text, end, result);
  return result;
}

class Reader final : public Runtime::FieldVisitor {
 public:
  explicit Reader(const json& root) { frames_.push_back({&root, 0}); }

  void Field(const char* name, bool& value) override {
    if (const json* j = Take(name); j && j->is_boolean()) value = j->get<bool>();
  }
  void Field(const char* name, std::int32_t& value) override {
    std::int64_t wide = 0;
    if (Integer(Take(name), wide) && wide >= std::numeric_limits<std::int32_t>::min() &&
        wide <= std::numeric_limits<std::int32_t>::max())
      value = static_cast<std::int32_t>(wide);
  }
  void Field(const char* name, std::int64_t& value) override {
    std::int64_t wide = 0;
    if (Integer(Take(name), wide)) value = wide;
  }
  void Field(const char* name, float& value) override {
    if (const json* j = Take(name); j && j->is_number()) value = static_cast<float>(j->get<double>());
  }
  void Field(const char* name, double& value) override {
    if (const json* j = Take(name); j && j->is_number()) value = j->get<double>();
  }
  void Field(const char* name, std::string& value) override {
    if (const json* j = Take(name); j && j->is_string()) value = j->get<std::string>();
  }
  void Field(const char* name, glm::vec2& value) override { Components(Take(name), &value.x, 2); }
  void Field(const char* name, glm::vec3& value) override { Components(Take(name), &value.x, 3); }
  void Field(const char* name, glm::vec4& value) override { Components(Take(name), &value.x, 4); }
  void Field(const char* name, glm::quat& value) override {
    const json* j = Take(name);
    float xyzw[4] = {value.x, value.y, value.z, value.w};
    Components(j, xyzw, 4);
    value = glm::quat(xyzw[3], xyzw[0], xyzw[1], xyzw[2]);
  }
  // Object references cannot be resolved from text; they keep their value.
  void Field(const char* name, Runtime::RefBase&, const Runtime::Type&) override { Take(name); }

  std::size_t BeginList(const char* name, std::size_t current) override {
    const json* j = Take(name);
    if (j && j->is_array()) {
      frames_.push_back({j, 0});
      return j->size();
    }
    frames_.push_back({nullptr, 0});
    return current;
  }
  void EndList() override { frames_.pop_back(); }
  bool BeginRecord(const char* name) override {
    const json* j = Take(name);
    if (!j || !j->is_object()) return false;
    frames_.push_back({j, 0});
    return true;
  }
  void EndRecord() override { frames_.pop_back(); }

 private:
  struct Frame {
    const json* node;
    std::size_t next;
  };

  // The value for the next field: by name in an object, in order in an array.
  const json* Take(const char* name) {
    Frame& frame = frames_.back();
    if (!frame.node) return nullptr;
    if (frame.node->is_array())
      return frame.next < frame.node->size() ? &(*frame.node)[frame.next++] : nullptr;
    if (!name || !frame.node->is_object()) return nullptr;
    auto it = frame.node->find(name);
    return it == frame.node->end() ? nullptr : &*it;
  }

  static bool Integer(const json* j, std::int64_t& out) {
    if (!j || !j->is_number_integer()) return false;
    if (j->is_number_unsigned()) {
      auto u = j->get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
      out = static_cast<std::int64_t>(u);
      return true;
    }
    out = j->get<std::int64_t>();
    return true;
  }

  static void Components(const json* j, float* values, int count) {
    if (!j || !j->is_object()) return;
    static const char* const names[] = {"x", "y", "z", "w"};
    for (int i = 0; i < count; ++i) {
      auto it = j->find(names[i]);
      if (it != j->end() && it->is_number()) values[i] = static_cast<float>(it->get<double>());
    }
  }

  std::vector<Frame> frames_;
};

class Writer final : public Runtime::FieldVisitor {
 public:
  explicit Writer(json& root) { frames_.push_back(&root); }

  void Field(const char* name, bool& value) override { Slot(name) = value; }
  void Field(const char* name, std::int32_t& value) override { Slot(name) = value; }
  void Field(const char* name, std::int64_t& value) override { Slot(name) = value; }
  void Field(const char* name, float& value) override { Slot(name) = ShortestDouble(value); }
  void Field(const char* name, double& value) override { Slot(name) = value; }
  void Field(const char* name, std::string& value) override { Slot(name) = value; }
  void Field(const char* name, glm::vec2& value) override { Components(Slot(name), &value.x, 2); }
  void Field(const char* name, glm::vec3& value) override { Components(Slot(name), &value.x, 3); }
  void Field(const char* name, glm::vec4& value) override { Components(Slot(name), &value.x, 4); }
  void Field(const char* name, glm::quat& value) override {
    const float xyzw[4] = {value.x, value.y, value.z, value.w};
    Components(Slot(name), xyzw, 4);
  }
  void Field(const char* name, Runtime::RefBase& ref, const Runtime::Type&) override {
    Runtime::Object* object = ref.GetObject();
    Slot(name) = json{{"instanceID", object ? object->GetInstanceID() : 0}};
  }

  std::size_t BeginList(const char* name, std::size_t current) override {
    json& list = Slot(name);
    list = json::array();
    frames_.push_back(&list);
    return current;
  }
  void EndList() override { frames_.pop_back(); }
  bool BeginRecord(const char* name) override {
    json& record = Slot(name);
    record = json::object();
    frames_.push_back(&record);
    return true;
  }
  void EndRecord() override { frames_.pop_back(); }

 private:
  json& Slot(const char* name) {
    json& frame = *frames_.back();
    if (frame.is_array()) {
      frame.push_back(nullptr);
      return frame.back();
    }
    return frame[name ? name : ""];
  }

  static void Components(json& slot, const float* values, int count) {
    static const char* const names[] = {"x", "y", "z", "w"};
    slot = json::object();
    for (int i = 0; i < count; ++i) slot[names[i]] = ShortestDouble(values[i]);
  }

  std::vector<json*> frames_;
};

}  // namespace

std::string JsonUtil::WrapList(std::string_view json) {
  static constexpr std::string_view kTemplate = "{\"data\":{data}}";
  std::string text(kTemplate);
  text.replace(text.find("{data}"), 6, json);
  return text;
}

bool JsonUtil::Read(std::string_view text, const FieldWalk& walk) {
  json root = json::parse(text.begin(), text.end(), nullptr, false);
  if (root.is_discarded()) {
    Runtime::Debug::LogError("[JsonUtil] FromJson: the text is not valid JSON");
    return false;
  }
  if (!root.is_object()) {
    Runtime::Debug::LogError("[JsonUtil] FromJson: JSON must represent an object type");
    return false;
  }
  Reader reader(root);
  walk(reader);
  return true;
}

std::string JsonUtil::Write(const FieldWalk& walk) {
  json root = json::object();
  Writer writer(root);
  walk(writer);
  return root.dump(-1, ' ', false, json::error_handler_t::replace);
}
