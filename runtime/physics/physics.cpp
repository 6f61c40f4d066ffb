#include "runtime/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime/assets/asset_types.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"

namespace Runtime {
namespace {

std::vector<Collider*>& Live() {
  static std::vector<Collider*> live;
  return live;
}
std::uint64_t rayCasts = 0;

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

void Collider::SyncTransform() {
  worldToLocal_ = transform()->worldToLocalMatrix();
  localToWorld_ = transform()->localToWorldMatrix();
}

void Collider::OnEnable() {
  SyncTransform();
  Physics::Add(this);
}

void Collider::OnDisable() { Physics::Remove(this); }

bool Collider::Intersect(const Vector3& origin, const Vector3& direction, float maxDistance, float& t,
                         Vector3& point) const {
  // An affine map keeps the ray's parameter, so t found locally is the world distance.
  const Vector3 o = Vector3(worldToLocal_ * Vector4(origin, 1.0f));
  const Vector3 d = Vector3(worldToLocal_ * Vector4(direction, 0.0f));
  Vector3 local;
  if (!IntersectLocal(o, d, maxDistance, t, local)) return false;
  point = Vector3(localToWorld_ * Vector4(local, 1.0f));
  return true;
}

bool BoxCollider::IntersectLocal(const Vector3& o, const Vector3& d, float maxT, float& t, Vector3& point) const {
  const Vector3 half = glm::abs(size) * 0.5f;
  const Vector3 lo = center - half;
  const Vector3 hi = center + half;
  float enter = 0.0f;
  float exit = maxT;
  int face = -1;  // the axis whose face the ray enters by; -1: starts inside
  for (int i = 0; i < 3; ++i) {
    if (d[i] == 0.0f) {
      if (o[i] < lo[i] || o[i] > hi[i]) return false;
      continue;
    }
    float t0 = (lo[i] - o[i]) / d[i];
    float t1 = (hi[i] - o[i]) / d[i];
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > enter) {
      enter = t0;
      face = i;
    }
    exit = std::min(exit, t1);
    if (enter > exit) return false;
  }
  t = enter;
  point = o + d * enter;
  if (face >= 0) point[face] = d[face] > 0.0f ? lo[face] : hi[face];
  return true;
}

bool PlaneCollider::IntersectLocal(const Vector3& o, const Vector3& d, float maxT, float& t, Vector3& point) const {
  if (d.y == 0.0f) return false;
  const float hit = -o.y / d.y;
  if (hit < 0.0f || hit > maxT) return false;
  const float x = o.x + d.x * hit;
  const float z = o.z + d.z * hit;
  if (std::abs(x) > size.x * 0.5f || std::abs(z) > size.y * 0.5f) return false;
  t = hit;
  point = Vector3(x, 0.0f, z);
  return true;
}

void Physics::Add(Collider* c) {
  if (c->registryIndex_ >= 0) return;
  c->registryIndex_ = static_cast<int>(Live().size());
  Live().push_back(c);
}

void Physics::Remove(Collider* c) {
  const int i = c->registryIndex_;
  if (i < 0) return;
  auto& live = Live();
  live[i] = live.back();
  live[i]->registryIndex_ = i;
  live.pop_back();
  c->registryIndex_ = -1;
}

void Physics::SyncTransforms() {
  for (Collider* c : Live()) c->SyncTransform();
}

int Physics::RaycastNonAlloc(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> hits,
                             float maxDistance, int layerMask) {
  ++rayCasts;
  const float length = glm::length(direction);
  if (hits.empty() || !Finite(origin) || !std::isfinite(length) || length == 0.0f || std::isnan(maxDistance))
    return 0;
  const Vector3 dir = direction / length;
  int count = 0;
  const int capacity = static_cast<int>(hits.size());
  for (Collider* c : Live()) {
    const int layer = c->gameObject()->layer();
    if ((layerMask & (1 << (layer & 31))) == 0) continue;
    float t = 0.0f;
    Vector3 point;
    if (!c->Intersect(origin, dir, maxDistance, t, point)) continue;
    // Sorted insertion, nearest first; a full buffer drops its farthest hit.
    if (count == capacity && t >= hits[count - 1].distance) continue;
    int at = count < capacity ? count++ : capacity - 1;
    while (at > 0 && hits[at - 1].distance > t) {
      hits[at] = hits[at - 1];
      --at;
    }
    hits[at] = RaycastHit{point, t, c};
  }
  return count;
}

std::uint64_t Physics::rayCastCount() { return rayCasts; }
void Physics::ResetRayCastCount() { rayCasts = 0; }
int Physics::colliderCount() { return static_cast<int>(Live().size()); }

void RegisterPhysicsComponents() {
  AssetTypes::RegisterComponent<BoxCollider>();
  AssetTypes::RegisterComponent<PlaneCollider>();
}

}  // namespace Runtime
