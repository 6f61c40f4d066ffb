/*
 * Keeps a list of shader variants grouped by shader, and answers a warm-up request by counting the
 * matching variants, storing a record and telling one observer shared by all collections. Add
 * builds the list by hand, while a bundle fills the same list through VisitFields.
 */
#include "runtime/assets/shader_variant_collection.h"

#include "runtime/assets/asset_types.h"

namespace Runtime {
namespace {

ShaderVariantCollection::WarmUpObserver& Observer() {
  static auto* observer = new ShaderVariantCollection::WarmUpObserver();
  return *observer;
}

}  // namespace

void ShaderVariantCollection::RegisterAssetKind() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  AssetTypes::Register<ShaderVariantCollection>("ShaderVariantCollection");
}

// Variants of a listed shader join its entry, and equal variants are not merged: two for A and one
// for B give two entries, with counts 2 and 1.
void ShaderVariantCollection::Add(Shader* shader, ShaderVariant variant) {
  for (ShaderEntry& entry : shaders_) {
    if (entry.shader.Get() == shader) {
      entry.variants.push_back(std::move(variant));
      return;
    }
  }
  ShaderEntry entry;
  entry.shader = shader;
  entry.variants.push_back(std::move(variant));
  shaders_.push_back(std::move(entry));
}

int ShaderVariantCollection::VariantCount(const Shader* shader) const {
  // An entry whose shader was destroyed also reads null, so without this check a null argument
  // would match it.
  if (!shader) return 0;
  int count = 0;
  for (const ShaderEntry& entry : shaders_)
    if (entry.shader.Get() == shader) count += static_cast<int>(entry.variants.size());
  return count;
}

int ShaderVariantCollection::variantCount() const {
  int count = 0;
  for (const ShaderEntry& entry : shaders_) count += static_cast<int>(entry.variants.size());
  return count;
}

int ShaderVariantCollection::WarmUpShader(const Shader& shader,
                                          std::span<const VertexAttributeDescriptor> layout) {
  WarmUpRecord record;
  record.shaderName = shader.name();
  record.shaderId = shader.GetInstanceID();
  record.layout.assign(layout.begin(), layout.end());
  record.variantCount = VariantCount(&shader);
  warmUps_.push_back(std::move(record));
  // Read before the observer runs, because back() is undefined on a list the observer has emptied.
  const int prepared = warmUps_.back().variantCount;
  // Copies: the observer may replace itself or clear the records.
  if (WarmUpObserver observer = Observer()) {
    const WarmUpRecord copy = warmUps_.back();
    observer(*this, copy);
  }
  return prepared;
}

void ShaderVariantCollection::SetWarmUpObserver(WarmUpObserver observer) {
  Observer() = std::move(observer);
}

}  // namespace Runtime
