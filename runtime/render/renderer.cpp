/*
 * Implements what the renderer kinds share: a registry of live renderers, world bounds, visibility
 * events and per-renderer material copies. Construction adds a renderer to the registry and
 * destruction takes it out, so a span from allRenderers must not be kept across either. Setting
 * shared materials clears ownsMaterials_, which makes the next materials() call copy them afresh.
 */
#include "runtime/render/renderer.h"
#include "runtime/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "runtime/assets/asset_types.h"
#include "runtime/scene/game_object.h"
#include "runtime/render/draw_list.h"
#include "runtime/render/light.h"
#include "runtime/render/projector.h"
#include "runtime/scene/transform.h"

namespace Runtime {

namespace {
int& InstancedMaterials() {
  static int count = 0;
  return count;
}

// Never destroyed: a renderer outliving static destruction still finds it.
std::vector<Renderer*>& Registry() {
  static auto* all = new std::vector<Renderer*>();
  return *all;
}

}  // namespace

Bounds detail::TransformBounds(const Bounds& local, const Matrix4x4& m) {
  const Vector3 center = Vector3(m * Vector4(local.center, 1.0f));
  Vector3 extents(0.0f);
  // Each world extent sums the local extents weighted by the absolute matrix entries, giving a box
  // that encloses the rotated one. Matrices index column first: a 90 degree turn about z takes
  // extents (2, 1, 0.5) to (1, 2, 0.5).
  for (int axis = 0; axis < 3; ++axis)
    for (int col = 0; col < 3; ++col) extents[axis] += std::abs(m[col][axis]) * local.extents[col];
  return {center, extents};
}

Renderer::Renderer() {
  registryIndex_ = Registry().size();
  Registry().push_back(this);
}

// Visibility, listeners, the transient layer and ownsMaterials_ keep their defaults. If the source
// held its own copies, this renderer treats them as shared and materials() copies them again.
Renderer::Renderer(const Renderer& other)
    : Component(other),
      materials_(other.materials_),
      enabled_(other.enabled_),
      forceRenderingOff_(other.forceRenderingOff_),
      sortingOrder_(other.sortingOrder_),
      renderingLayerMask_(other.renderingLayerMask_),
      shadowCasting_(other.shadowCasting_),
      receiveShadows_(other.receiveShadows_),
      hasCustomBounds_(other.hasCustomBounds_),
      customBounds_(other.customBounds_) {
  registryIndex_ = Registry().size();
  Registry().push_back(this);
}

Renderer::~Renderer() {
  Culling::Forget(*this);
  std::vector<Renderer*>& all = Registry();
  // Swap-remove in constant time: with [A, B, C], destroying A moves C into slot 0 and updates its
  // index before the last slot is dropped. When this renderer is the last, the writes only touch
  // itself.
  Renderer* last = all.back();
  all[registryIndex_] = last;
  last->registryIndex_ = registryIndex_;
  all.pop_back();
}

std::span<Renderer* const> Renderer::allRenderers() { return Registry(); }

int Renderer::layer() const {
  if (transientLayer_ >= 0) return transientLayer_;
  const GameObject* go = gameObject();
  return go ? go->layer() : 0;
}

// Set bounds are already in world space and return untouched. Only a skinned mesh or a MeshFilter
// supplies geometry here, so a sprite or particle renderer without a filter gets an empty box at
// its position. Without a transform the mesh's local box is returned as it is.
Bounds Renderer::bounds() const {
  if (hasCustomBounds_) return customBounds_;
  const Transform* t = transform();
  const Mesh* mesh = nullptr;
  if (const auto* skinned = dynamic_cast<const SkinnedMeshRenderer*>(this)) {
    mesh = skinned->sharedMesh();
  } else if (const GameObject* go = gameObject()) {
    if (const auto* filter = go->GetComponent<MeshFilter>()) mesh = filter->sharedMesh();
  }
  if (!t) return mesh ? mesh->bounds() : Bounds{};
  if (!mesh) return {t->position(), Vector3(0.0f)};
  return detail::TransformBounds(mesh->bounds(), t->localToWorldMatrix());
}

int Renderer::AddVisibilityListener(VisibilityListener listener) {
  const int id = nextListenerId_++;
  visibilityListeners_.emplace_back(id, std::move(listener));
  return id;
}

void Renderer::RemoveVisibilityListener(int id) {
  std::erase_if(visibilityListeners_, [id](const auto& l) { return l.first == id; });
}

void Renderer::SetVisible(bool visible) {
  if (isVisible_ == visible) return;
  isVisible_ = visible;
  if (visibilityListeners_.empty()) return;
  // Listeners may change the list or destroy this renderer. The loop runs over a copy, stops once
  // self reads null, and skips entries removed meanwhile; ones added during the calls wait for the
  // next change.
  Ref<Renderer> self(this);
  const auto snapshot = visibilityListeners_;
  for (const auto& entry : snapshot) {
    if (!self) return;
    const int id = entry.first;
    const bool present = std::any_of(visibilityListeners_.begin(), visibilityListeners_.end(),
                                     [id](const auto& l) { return l.first == id; });
    if (present) entry.second(this, visible);
  }
}

void Renderer::SetSortingOrder(int order) { sortingOrder_ = std::clamp(order, -32768, 32767); }

std::vector<Material*> Renderer::sharedMaterials() const {
  std::vector<Material*> out;
  out.reserve(materials_.size());
  for (const Ref<Material>& m : materials_) out.push_back(m.Get());
  return out;
}

// Null means either no slots or a dead first material; materialCount tells them apart.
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
      // Copies are made per slot, so [M, M] yields two separate copies. Null slots stay null and
      // are not counted.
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
  // Widened to 64 bits so a mask with all bits set is visited as 4294967295, not as a negative
  // number, then stored back in case the visitor changed it.
  std::int64_t mask = renderingLayerMask_;
  Visit(v, "renderingLayerMask", mask);
  renderingLayerMask_ = static_cast<std::uint32_t>(mask);
  Visit(v, "shadowCastingMode", shadowCasting_);
  Visit(v, "receiveShadows", receiveShadows_);
}

void SkinnedMeshRenderer::BakeMesh(Mesh* mesh) const {
  if (!mesh) return;
  if (const Mesh* shared = mesh_.Get()) {
    mesh->CopyGeometryFrom(*shared);
  } else {
    // Clearing keeps geometry from an earlier bake from surviving.
    mesh->Clear();
  }
}

void RegisterRenderComponents() {
  AssetTypes::RegisterComponent<MeshRenderer>();
  AssetTypes::RegisterComponent<SkinnedMeshRenderer>();
  AssetTypes::RegisterComponent<ParticleSystemRenderer>();
  AssetTypes::RegisterComponent<SpriteRenderer>();
  AssetTypes::RegisterComponent<MeshFilter>();
  AssetTypes::RegisterComponent<MeshCollider>();
  AssetTypes::RegisterComponent<Animator>();
  AssetTypes::RegisterComponent<Light>();
  AssetTypes::RegisterComponent<Projector>();
  AssetTypes::RegisterComponent<ParticleSystem>();
}

std::vector<Mesh*> ParticleSystemRenderer::meshes() const {
  std::vector<Mesh*> out;
  out.reserve(meshes_.size());
  for (const auto& m : meshes_) out.push_back(m.Get());
  return out;
}

// Replaces the whole list; the single mesh() is separate and stays as it was.
void ParticleSystemRenderer::SetMeshes(std::span<Mesh* const> meshes) {
  meshes_.assign(meshes.begin(), meshes.end());
}

}  // namespace Runtime
