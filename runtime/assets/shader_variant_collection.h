// Shader-variant collections: a bundle asset listing, per shader, the pass
// and keyword combinations a game uses, and the engine call that prepares a
// shader's variants from a collection for one vertex layout. Nothing is
// compiled here: the collection records every preparation it was asked for,
// so callers can be checked. Main thread only.
//
// Bundle kind "ShaderVariantCollection" (registered by RegisterAssetKind):
//   {"shaders": [{"shader": <reference>, "variants": [{"passType": 0, "keywords": ["A", "B"]}]}]}
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "runtime/render/material.h"
#include "runtime/field_visitor.h"
#include "runtime/scene/object.h"

namespace Runtime {

enum class VertexAttribute : std::int32_t {
  Position = 0,
  Normal = 1,
  Tangent = 2,
  Color = 3,
  TexCoord0 = 4,
  TexCoord1 = 5,
  TexCoord2 = 6,
  TexCoord3 = 7,
};

enum class VertexAttributeFormat : std::int32_t {
  Float32 = 0,
  Float16 = 1,
  UNorm8 = 2,
  SNorm8 = 3,
  UNorm16 = 4,
  SNorm16 = 5,
  UInt8 = 6,
  SInt8 = 7,
};

// One attribute of a vertex layout: what, how it is stored, how many
// components, and which vertex stream carries it.
struct VertexAttributeDescriptor {
  VertexAttribute attribute = VertexAttribute::Position;
  VertexAttributeFormat format = VertexAttributeFormat::Float32;
  std::int32_t dimension = 3;
  std::int32_t stream = 0;
  bool operator==(const VertexAttributeDescriptor&) const = default;
};

class ShaderVariantCollection final : public Object {
  RUNTIME_OBJECT(ShaderVariantCollection, Object)
 public:
  struct ShaderVariant {
    std::int32_t passType = 0;
    std::vector<std::string> keywords;
    void VisitFields(FieldVisitor& v) {
      Visit(v, "passType", passType);
      Visit(v, "keywords", keywords);
    }
  };
  struct ShaderEntry {
    Ref<Shader> shader;
    std::vector<ShaderVariant> variants;
    void VisitFields(FieldVisitor& v) {
      Visit(v, "shader", shader);
      Visit(v, "variants", variants);
    }
  };
  // One preparation this collection was asked for.
  struct WarmUpRecord {
    std::string shaderName;
    InstanceId shaderId = 0;
    std::vector<VertexAttributeDescriptor> layout;
    // Variants of that shader the collection lists (0: none were prepared).
    int variantCount = 0;
  };
  using WarmUpObserver = std::function<void(const ShaderVariantCollection&, const WarmUpRecord&)>;

  ShaderVariantCollection() = default;
  ShaderVariantCollection(const ShaderVariantCollection&) = default;

  // Makes bundles able to carry collections; repeated calls do nothing more.
  static void RegisterAssetKind();

  const std::vector<ShaderEntry>& shaders() const { return shaders_; }
  void Add(Shader* shader, ShaderVariant variant);
  // Listed variants of `shader` (by object); 0 for a shader not listed.
  int VariantCount(const Shader* shader) const;
  // Total listed variants.
  int variantCount() const;

  // Prepares the listed variants of `shader` for `layout` and records the
  // call (also for a shader the collection does not list). Returns the
  // number of variants prepared.
  int WarmUpShader(const Shader& shader, std::span<const VertexAttributeDescriptor> layout);
  // Every preparation so far, in call order; ClearWarmUps forgets them.
  const std::vector<WarmUpRecord>& warmUps() const { return warmUps_; }
  void ClearWarmUps() { warmUps_.clear(); }

  // Runs after every recorded preparation of any collection (tests use it to
  // let time pass while the engine works). Empty to remove.
  static void SetWarmUpObserver(WarmUpObserver observer);

  void VisitFields(FieldVisitor& v) override { Visit(v, "shaders", shaders_); }

 private:
  std::vector<ShaderEntry> shaders_;
  std::vector<WarmUpRecord> warmUps_;
};

}  // namespace Runtime
