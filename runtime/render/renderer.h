// Renderers and the components that feed them: the kinds of renderer with
// their shared and per-renderer materials and the draw-suppression switch,
// mesh filters and mesh colliders, and animators with their avatars.
// Templates name them by class. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "runtime/anim/animator.h"
#include "runtime/assets/animation_assets.h"
#include "runtime/assets/sprite.h"
#include "runtime/scene/component.h"
#include "runtime/field_visitor.h"
#include "runtime/render/mesh.h"
#include "runtime/render/material.h"
#include "runtime/physics/physics.h"
#include "runtime/scene/transform.h"

namespace Runtime {

enum class ShadowCastingMode : int { Off = 0, On = 1, TwoSided = 2, ShadowsOnly = 3 };

class Renderer : public Component {
  RUNTIME_TYPE(Renderer, Component)
 public:
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool IsEnabledSelf() const override { return enabled_; }

  // Kept out of every draw while set, whatever else says.
  bool forceRenderingOff() const { return forceRenderingOff_; }
  void SetForceRenderingOff(bool off) { forceRenderingOff_ = off; }
  int sortingOrder() const { return sortingOrder_; }
  // Clamped to the engine's range, -32768..32767.
  void SetSortingOrder(int order);

  // Bits a draw's rendering-layer mask must share with the renderer's.
  std::uint32_t renderingLayerMask() const { return renderingLayerMask_; }
  void SetRenderingLayerMask(std::uint32_t mask) { renderingLayerMask_ = mask; }
  ShadowCastingMode shadowCastingMode() const { return shadowCasting_; }
  void SetShadowCastingMode(ShadowCastingMode mode) { shadowCasting_ = mode; }
  bool receiveShadows() const { return receiveShadows_; }
  void SetReceiveShadows(bool receive) { receiveShadows_ = receive; }
  // The scene object's layer; a transient renderer of Graphics::DrawMesh keeps its own.
  int layer() const;
  // World-space box: the set one while SetBounds holds, else the mesh's
  // local box (MeshFilter or skinned mesh) through the transform, else an
  // empty box at the object's position.
  Bounds bounds() const;
  void SetBounds(const Bounds& worldBounds) {
    customBounds_ = worldBounds;
    hasCustomBounds_ = true;
    boundsFrame_ = 0;
  }
  void ResetBounds() {
    hasCustomBounds_ = false;
    boundsFrame_ = 0;
  }
  // Whether any camera of the last rendered frame saw it. Listeners hear
  // `true` when it enters the frame's visible set and `false` when it
  // leaves, after the frame's last camera; one may remove itself while called.
  bool isVisible() const { return isVisible_; }
  using VisibilityListener = std::function<void(Renderer*, bool visible)>;
  int AddVisibilityListener(VisibilityListener listener);
  void RemoveVisibilityListener(int id);

  // Every live renderer (order is not meaningful; draw lists sort).
  static std::span<Renderer* const> allRenderers();

  // The materials it draws with (dead ones read null).
  std::vector<Material*> sharedMaterials() const;
  Material* sharedMaterial() const;
  void SetSharedMaterials(std::span<Material* const> materials);
  void SetSharedMaterial(Material* material);
  int materialCount() const { return static_cast<int>(materials_.size()); }

  // The renderer's own copies: on the first call each shared material is
  // copied once ("<name> (Instance)") and the copies become its materials;
  // later calls hand out the same copies until the shared materials are set
  // again. The copies are not destroyed with the renderer.
  std::vector<Material*> materials();
  Material* material();
  // Copies made by materials() so far, in this process.
  static int instancedMaterialCount();

  void VisitFields(FieldVisitor& v) override;

 protected:
  Renderer();
  // A copy draws with the same materials, which it does not own.
  Renderer(const Renderer& other);
  ~Renderer() override;

 private:
  friend class Culling;
  friend class Graphics;
  friend class RenderContext;
  void SetVisible(bool visible);

  std::vector<Ref<Material>> materials_;
  bool ownsMaterials_ = false;  // materials_ are copies made by materials()
  bool enabled_ = true;
  bool forceRenderingOff_ = false;
  int sortingOrder_ = 0;
  std::uint32_t renderingLayerMask_ = 1;
  ShadowCastingMode shadowCasting_ = ShadowCastingMode::On;
  bool receiveShadows_ = true;
  bool hasCustomBounds_ = false;
  Bounds customBounds_;
  bool isVisible_ = false;
  std::uint32_t seenInFrame_ = 0;  // Culling's frame serial when a camera last saw it
  Bounds frameBounds_;             // bounds() as of Culling's frame serial boundsFrame_
  std::uint32_t boundsFrame_ = 0;
  int transientLayer_ = -1;        // >= 0 for Graphics::DrawMesh renderers
  std::size_t registryIndex_ = 0;
  std::vector<std::pair<int, VisibilityListener>> visibilityListeners_;
  int nextListenerId_ = 1;
};

class MeshRenderer : public Renderer {
  RUNTIME_OBJECT(MeshRenderer, Renderer)
 public:
  MeshRenderer() = default;
  MeshRenderer(const MeshRenderer&) = default;
};

class SkinnedMeshRenderer : public Renderer {
  RUNTIME_OBJECT(SkinnedMeshRenderer, Renderer)
 public:
  SkinnedMeshRenderer() = default;
  SkinnedMeshRenderer(const SkinnedMeshRenderer&) = default;
  Mesh* sharedMesh() const { return mesh_.Get(); }
  void SetSharedMesh(Mesh* mesh) { mesh_ = mesh; }
  Transform* rootBone() const { return rootBone_.Get(); }
  void SetRootBone(Transform* bone) { rootBone_ = bone; }
  // The current pose into `mesh`. Headless there is no skinning: the pose is
  // the shared mesh as it is at the call, copied into the given mesh's own
  // storage (Mesh::CopyGeometryFrom), so a steady bake of the same mesh
  // allocates nothing. Without a shared mesh `mesh` is cleared; a null
  // `mesh` does nothing.
  void BakeMesh(Mesh* mesh) const;
  void VisitFields(FieldVisitor& v) override {
    Renderer::VisitFields(v);
    Visit(v, "sharedMesh", mesh_);
    Visit(v, "rootBone", rootBone_);
  }

 private:
  Ref<Mesh> mesh_;
  Ref<Transform> rootBone_;
};

enum class ParticleSystemRenderMode : std::int32_t { Billboard = 0, Stretch = 1, HorizontalBillboard = 2,
                                                     VerticalBillboard = 3, Mesh = 4, None = 5 };

class ParticleSystemRenderer final : public Renderer {
  RUNTIME_OBJECT(ParticleSystemRenderer, Renderer)
 public:
  ParticleSystemRenderer() = default;
  ParticleSystemRenderer(const ParticleSystemRenderer&) = default;
  Mesh* mesh() const { return mesh_.Get(); }
  void SetMesh(Mesh* mesh) { mesh_ = mesh; }
  ParticleSystemRenderMode renderMode() const { return renderMode_; }
  void SetRenderMode(ParticleSystemRenderMode mode) { renderMode_ = mode; }
  // The meshes a mesh-mode system picks from (dead ones read null).
  std::vector<Mesh*> meshes() const;
  void SetMeshes(std::span<Mesh* const> meshes);
  void VisitFields(FieldVisitor& v) override {
    Renderer::VisitFields(v);
    Visit(v, "mesh", mesh_);
    Visit(v, "renderMode", renderMode_);
    Visit(v, "meshes", meshes_);
  }

 private:
  Ref<Mesh> mesh_;
  ParticleSystemRenderMode renderMode_ = ParticleSystemRenderMode::Billboard;
  std::vector<Ref<Mesh>> meshes_;
};

// Draws the trail a moving object leaves. Headless no trail is built; the
// settings and clears are kept for callers.
class TrailRenderer final : public Renderer {
  RUNTIME_OBJECT(TrailRenderer, Renderer)
 public:
  TrailRenderer() = default;
  TrailRenderer(const TrailRenderer&) = default;
  // How long a trail point lives, in seconds.
  float time() const { return time_; }
  void SetTime(float seconds) { time_ = seconds; }
  bool emitting() const { return emitting_; }
  void SetEmitting(bool value) { emitting_ = value; }
  // Drops every trail point.
  void Clear() { ++clears_; }
  int clearCount() const { return clears_; }
  void VisitFields(FieldVisitor& v) override {
    Renderer::VisitFields(v);
    Visit(v, "time", time_);
    Visit(v, "emitting", emitting_);
  }

 private:
  float time_ = 5.0f;
  bool emitting_ = true;
  int clears_ = 0;
};

// Draws one sprite in the world.
class SpriteRenderer final : public Renderer {
  RUNTIME_OBJECT(SpriteRenderer, Renderer)
 public:
  SpriteRenderer() = default;
  SpriteRenderer(const SpriteRenderer&) = default;
  Sprite* sprite() const { return sprite_.Get(); }
  void SetSprite(Sprite* sprite) { sprite_ = sprite; }
  void VisitFields(FieldVisitor& v) override {
    Renderer::VisitFields(v);
    Visit(v, "sprite", sprite_);
  }

 private:
  Ref<Sprite> sprite_;
};

// The mesh a mesh renderer on the same object draws.
class MeshFilter final : public Component {
  RUNTIME_OBJECT(MeshFilter, Component)
 public:
  MeshFilter() = default;
  MeshFilter(const MeshFilter& other) : Component(other), mesh_(other.mesh_) {}
  Mesh* sharedMesh() const { return mesh_.Get(); }
  void SetSharedMesh(Mesh* mesh) { mesh_ = mesh; }
  void VisitFields(FieldVisitor& v) override { Visit(v, "sharedMesh", mesh_); }

 private:
  Ref<Mesh> mesh_;
};

// Ray casts meet the shared mesh's triangles from either side; the mesh
// is read at cast time, so a changed mesh is seen at once.
class MeshCollider final : public Collider {
  RUNTIME_OBJECT(MeshCollider, Collider)
 public:
  MeshCollider() = default;
  MeshCollider(const MeshCollider& other) : Collider(other), mesh_(other.mesh_) {}
  Mesh* sharedMesh() const { return mesh_.Get(); }
  void SetSharedMesh(Mesh* mesh) { mesh_ = mesh; }
  void VisitFields(FieldVisitor& v) override { Visit(v, "sharedMesh", mesh_); }

 protected:
  bool IntersectLocal(const Vector3& origin, const Vector3& direction, float maxT, float& t, Vector3& point,
                      Vector3& normal) const override;

 private:
  Ref<Mesh> mesh_;
};

// Makes the components above nameable by templates (done once with the
// built-in asset kinds).
void RegisterRenderComponents();

}  // namespace Runtime
