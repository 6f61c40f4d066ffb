/*
 * Shows a texture on the object's mesh and, with autoToGronud set, keeps the object on the
 * walkable ground. OnEnable places it first, and Update places it again once it has moved far
 * enough from oldPos_.
 */
#include "world/decal_texture.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/layer/game_layers.h"
#include "runtime/render/material.h"
#include "runtime/render/renderer.h"
#include "runtime/render/texture.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"

void DecalTexture::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "mainTexture", mainTexture_);
  Runtime::Visit(v, "autoToGronud", autoToGronud);
}

Runtime::MeshRenderer* DecalTexture::Renderer() {
  // Looked up on first use and again whenever the reference is empty.
  if (!renderer_) renderer_ = gameObject()->GetComponent<Runtime::MeshRenderer>();
  return renderer_.Get();
}

void DecalTexture::Start() {
  Runtime::MeshRenderer* renderer = Renderer();
  if (renderer && renderer->sharedMaterial()) renderer->material()->SetMainTexture(mainTexture_.Get());
}

void DecalTexture::SetMainTexture(Runtime::Texture* texture) {
  if (mainTexture_.Get() == texture) return;
  if (Runtime::MeshRenderer* renderer = Renderer(); renderer && renderer->sharedMaterial())
    renderer->material()->SetMainTexture(texture);
  mainTexture_ = texture;
}

// Casts down from 10000 above and returns the highest hit, or minus infinity for none. A position
// at the origin stands for the object's own.
float DecalTexture::GroundHeight(int layerMask, const Runtime::Vector3& position) {
  Runtime::Vector3 p = position;
  if (glm::length(p) < 0.00001f) p = transform()->position();
  const int n = Runtime::Physics::RaycastNonAlloc(p + Runtime::Vector3(0, 10000, 0), Runtime::Vector3(0, -1, 0),
                                                  hits_, Runtime::Physics::kInfinity, layerMask);
  float best = -std::numeric_limits<float>::infinity();
  for (int i = 0; i < n; ++i) best = std::max(best, hits_[i].point.y);
  return best;
}

void DecalTexture::PlaceOnGround() {
  Runtime::Transform* t = transform();
  Runtime::Vector3 p = t->position();
  // The & 31 keeps the shift within an int's bits; layer 8 gives mask 256.
  const float h = GroundHeight(1 << (GameLayers::Walkable() & 31), p);
  if (h > -std::numeric_limits<float>::infinity()) {
    p.y = h;
    t->SetPosition(p);
  }
  // Stored even without ground, so Update doesn't cast again until the object moves.
  oldPos_ = p;
}

void DecalTexture::OnEnable() {
  if (autoToGronud) PlaceOnGround();
}

void DecalTexture::Update() {
  if (!autoToGronud) return;
  const Runtime::Vector3 d = transform()->position() - oldPos_;
  // Squared distance: 0.01 means 0.1 units. Small steps add up, since oldPos_ changes only on
  // placement.
  if (glm::dot(d, d) > 0.01f) PlaceOnGround();
}
