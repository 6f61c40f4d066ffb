// The settings record "shaderwarmup.asset" of the shader bundle: which group
// each warm-up shader belongs to, and the shader variants the build found.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/assets/scriptable_object.h"
#include "runtime/field_visitor.h"

namespace SrpEngine::WebGL {

// What the shaders draw; warm-up works the groups off in this order.
enum class ShaderGroup : std::int32_t {
  RolePhong = 0,
  HeadPhong = 1,
  HairPhong = 2,
  MapPhong = 3,
  Effect = 4,
  Other = 5,
};
inline constexpr int kShaderGroupCount = 6;

class ShaderWarmupSetting final : public Runtime::ScriptableObject {
  RUNTIME_OBJECT(ShaderWarmupSetting, Runtime::ScriptableObject)
 public:
  struct MaterialGroupItem {
    ShaderGroup group = ShaderGroup::RolePhong;
    std::string name;  // shader name
    void VisitFields(Runtime::FieldVisitor& v) {
      Runtime::Visit(v, "group", group);
      Runtime::Visit(v, "name", name);
    }
  };
  struct VariantItem {
    std::string shaderName;
    std::int32_t passType = 0;  // the engine's pass type; not read at run time
    std::string keywords;       // not read at run time
    void VisitFields(Runtime::FieldVisitor& v) {
      Runtime::Visit(v, "shaderName", shaderName);
      Runtime::Visit(v, "passType", passType);
      Runtime::Visit(v, "keywords", keywords);
    }
  };

  ShaderWarmupSetting() = default;
  ShaderWarmupSetting(const ShaderWarmupSetting&) = default;

  std::vector<MaterialGroupItem> materialGroups;
  std::vector<VariantItem> shaderVariants;

  void VisitFields(Runtime::FieldVisitor& v) override {
    Runtime::Visit(v, "materialGroups", materialGroups);
    Runtime::Visit(v, "shaderVariants", shaderVariants);
  }
};

}  // namespace SrpEngine::WebGL
