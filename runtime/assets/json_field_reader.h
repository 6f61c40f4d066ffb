// Fills objects from JSON records through their VisitFields, without
// reflection: the reader side of the field schema in field_visitor.h.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/field_visitor.h"

namespace Runtime {

// Deepest nesting of arrays and objects accepted in a JSON payload.
inline constexpr int kMaxJsonDepth = 64;
// Longest list a reader fills; a longer one is skipped as a problem.
inline constexpr std::size_t kMaxJsonListLength = 1u << 20;

// Parses JSON text, refusing nesting deeper than kMaxJsonDepth. Never throws;
// on failure returns nothing and sets `error`.
std::optional<nlohmann::json> ParseJsonBounded(std::string_view text, std::string& error);

class JsonFieldReader final : public FieldVisitor {
 public:
  // Turns a reference record ({"asset": ...}) into an object.
  class Resolver {
   public:
    virtual ~Resolver() = default;
    // The object the record names, or null when it is missing. `type` is
    // what the field may hold; the reader checks the result against it.
    virtual Object* Resolve(const nlohmann::json& reference, const Type& type) = 0;
  };

  // Reads the members of `record` (a JSON object; the reader keeps a pointer
  // to it). Fields absent from the record keep their values. Without a
  // resolver every reference reads as null.
  explicit JsonFieldReader(const nlohmann::json& record, Resolver* resolver = nullptr);

  // One text per member of the wrong type ("field 'count': expected an integer").
  const std::vector<std::string>& problems() const { return problems_; }

  void Field(const char* name, bool& value) override;
  void Field(const char* name, std::int32_t& value) override;
  void Field(const char* name, std::int64_t& value) override;
  void Field(const char* name, float& value) override;
  void Field(const char* name, double& value) override;
  void Field(const char* name, std::string& value) override;
  void Field(const char* name, glm::vec2& value) override;
  void Field(const char* name, glm::vec3& value) override;
  void Field(const char* name, glm::vec4& value) override;
  // [x, y, z, w].
  void Field(const char* name, glm::quat& value) override;
  // null clears the handle; a record goes to the resolver.
  void Field(const char* name, RefBase& ref, const Type& type) override;
  std::size_t BeginList(const char* name, std::size_t current) override;
  void EndList() override;
  bool BeginRecord(const char* name) override;
  void EndRecord() override;
  // An absent member keeps what is held; null drops it.
  bool HasRecord(const char* name, bool held) override;

 private:
  struct Frame {
    const nlohmann::json* node;  // null: nothing to read at this level
    std::size_t next;            // next element of an array
  };
  const nlohmann::json* Take(const char* name);
  void Problem(const char* name, const char* expected);
  template <int N>
  bool ReadFloats(const char* name, float (&out)[N]);

  std::vector<Frame> stack_;
  Resolver* resolver_;
  std::vector<std::string> problems_;
};

}  // namespace Runtime
