#include "runtime/render/renderer.h"

#include <algorithm>

#include "runtime/assets/asset_types.h"

namespace Runtime {

namespace {
int& InstancedMaterials() {
  static int count = 0;
  return count;
}
}  // namespace

Renderer::Renderer(const Renderer& other)
    : Component(other),
      materials_(other.materials_),
      enabled_(other.enabled_),
      forceRenderingOff_(other.forceRenderingOff_),
      sortingOrder_(other.sortingOrder_) {}

void Renderer::SetSortingOrder(int order) { sortingOrder_ = std::clamp(order, -32768, 32767); }

std::vector<Material*> Renderer::sharedMaterials() const {
  std::vector<Material*> out;
  out.reserve(materials_.size());
  for (const Ref<Material>& m : materials_) out.push_back(m.Get());
  return out;
}

Material* Renderer::sharedMaterial() const { return materials_.empty() ? nullptr : materials_.front().Get(); }

void Renderer::SetSharedMaterials(std::span<Material* const> materials) {
  materials_.assign(materials.begin(), materials.end());
  ownsMaterials_ = false;
}

void Renderer::SetSharedMaterial(Material* material) {
  if (materials_.empty()) {
    materials_.emplace_back(material);
  } else {
    materials_.front() = material;
  }
  ownsMaterials_ = false;
}

std::vector<Material*> Renderer::materials() {
  if (!ownsMaterials_) {
    for (Ref<Material>& slot : materials_) {
      Material* shared = slot.Get();
      if (!shared) continue;
      auto* copy = static_cast<Material*>(CloneAsset(shared));
      copy->SetName(shared->name() + " (Instance)");
      slot = copy;
      ++InstancedMaterials();
    }
    ownsMaterials_ = true;
  }
  return sharedMaterials();
}

Material* Renderer::material() {
  std::vector<Material*> all = materials();
  return all.empty() ? nullptr : all.front();
}

int Renderer::instancedMaterialCount() { return InstancedMaterials(); }

void Renderer::VisitFields(FieldVisitor& v) {
  Visit(v, "materials", materials_);
  Visit(v, "enabled", enabled_);
  Visit(v, "forceRenderingOff", forceRenderingOff_);
  Visit(v, "sortingOrder", sortingOrder_);
}

void RegisterRenderComponents() {
  AssetTypes::RegisterComponent<MeshRenderer>();
  AssetTypes::RegisterComponent<SkinnedMeshRenderer>();
  AssetTypes::RegisterComponent<ParticleSystemRenderer>();
  AssetTypes::RegisterComponent<SpriteRenderer>();
  AssetTypes::RegisterComponent<MeshFilter>();
  AssetTypes::RegisterComponent<MeshCollider>();
  AssetTypes::RegisterComponent<Animator>();
}

std::vector<Mesh*> ParticleSystemRenderer::meshes() const {
  std::vector<Mesh*> out;
  out.reserve(meshes_.size());
  for (const auto& m : meshes_) out.push_back(m.Get());
  return out;
}

void ParticleSystemRenderer::SetMeshes(std::span<Mesh* const> meshes) {
  meshes_.assign(meshes.begin(), meshes.end());
}

}  // namespace Runtime
