#include "runtime/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime/assets/asset_types.h"
#include "runtime/render/renderer.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"

namespace Runtime {
namespace {

// The live colliders with their world bounds as of their last sync, packed
// so that a cast's first test runs over contiguous memory.
struct Slot {
  Vector3 lo, hi;
  Collider* collider;
};
std::vector<Slot>& Live() {
  static std::vector<Slot> live;
  return live;
}

// Whether the ray meets the box [lo, hi] within limit (infinite bounds pass).
inline bool MeetsBounds(const Vector3& o, const Vector3& inverse, const Vector3& lo, const Vector3& hi, float limit) {
  float enter = 0.0f, exit = limit;
  for (int i = 0; i < 3; ++i) {
    if (std::isinf(inverse[i])) {
      if (o[i] < lo[i] || o[i] > hi[i]) return false;
      continue;
    }
    float t0 = (lo[i] - o[i]) * inverse[i];
    float t1 = (hi[i] - o[i]) * inverse[i];
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    exit = std::min(exit, t1);
    if (enter > exit) return false;
  }
  return true;
}
std::uint64_t rayCasts = 0;
// RaycastAll's answer: as large as the registry, so a cast never grows it.
std::vector<RaycastHit>& AllHits() {
  static std::vector<RaycastHit> hits;
  return hits;
}

bool Hittable(const Collider* c, int layerMask) {
  return (layerMask & (1 << (c->gameObject()->layer() & 31))) != 0;
}

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// A box's world bounds as of the sync; a shape without (planes and meshes)
// gets infinite ones and goes to its exact test every cast. So a box's size
// and centre, like its pose, count as of its last sync.
static void BoundsOf(const Collider& c, const Matrix4x4& localToWorld, Vector3& lo, Vector3& hi) {
  const auto* box = dynamic_cast<const BoxCollider*>(&c);
  const Vector3 half = box ? glm::abs(box->size) * 0.5f : Vector3(0.0f);
  if (!box || !Finite(box->center) || !Finite(half)) {
    lo = Vector3(-std::numeric_limits<float>::infinity());
    hi = Vector3(std::numeric_limits<float>::infinity());
    return;
  }
  // The box around the turned and scaled local box: the centre moved, the
  // half size through the absolute linear part.
  const Vector3 centre = Vector3(localToWorld * Vector4(box->center, 1.0f));
  const glm::mat3 linear(localToWorld);
  glm::mat3 absolute;
  for (int col = 0; col < 3; ++col) absolute[col] = glm::abs(linear[col]);
  const Vector3 extent = absolute * half;
  // A little wider, so that rounding never rejects a ray the exact test takes.
  const Vector3 slack = (glm::abs(centre) + extent) * 1e-5f + Vector3(1e-5f);
  lo = centre - extent - slack;
  hi = centre + extent + slack;
}

void Collider::SyncTransform() {
  worldToLocal_ = transform()->worldToLocalMatrix();
  localToWorld_ = transform()->localToWorldMatrix();
  if (registryIndex_ < 0) return;
  Slot& slot = Live()[static_cast<std::size_t>(registryIndex_)];
  BoundsOf(*this, localToWorld_, slot.lo, slot.hi);
}

void Collider::OnEnable() {
  SyncTransform();
  Physics::Add(this);
}

void Collider::OnDisable() { Physics::Remove(this); }

bool Collider::Intersect(const Vector3& origin, const Vector3& direction, float maxDistance, float& t,
                         Vector3& point, Vector3& normal) const {
  // An affine map keeps the ray's parameter, so t found locally is the world distance.
  const Vector3 o = Vector3(worldToLocal_ * Vector4(origin, 1.0f));
  const Vector3 d = Vector3(worldToLocal_ * Vector4(direction, 0.0f));
  Vector3 local;
  Vector3 localNormal;
  if (!IntersectLocal(o, d, maxDistance, t, local, localNormal)) return false;
  point = Vector3(localToWorld_ * Vector4(local, 1.0f));
  // Normals go by the inverse transpose, so a scaled shape keeps them square to its faces.
  const Vector3 n = glm::transpose(glm::mat3(worldToLocal_)) * localNormal;
  const float len = glm::length(n);
  normal = len > 0.0f ? n / len : -direction;
  return true;
}

bool BoxCollider::IntersectLocal(const Vector3& o, const Vector3& d, float maxT, float& t, Vector3& point,
                                 Vector3& normal) const {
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
  normal = -d;
  if (face >= 0) {
    point[face] = d[face] > 0.0f ? lo[face] : hi[face];
    normal = Vector3(0.0f);
    normal[face] = d[face] > 0.0f ? -1.0f : 1.0f;
  }
  return true;
}

bool PlaneCollider::IntersectLocal(const Vector3& o, const Vector3& d, float maxT, float& t, Vector3& point,
                                   Vector3& normal) const {
  if (d.y == 0.0f) return false;
  const float hit = -o.y / d.y;
  if (hit < 0.0f || hit > maxT) return false;
  const float x = o.x + d.x * hit;
  const float z = o.z + d.z * hit;
  if (std::abs(x) > size.x * 0.5f || std::abs(z) > size.y * 0.5f) return false;
  t = hit;
  point = Vector3(x, 0.0f, z);
  normal = Vector3(0.0f, d.y < 0.0f ? 1.0f : -1.0f, 0.0f);
  return true;
}

bool MeshCollider::IntersectLocal(const Vector3& o, const Vector3& d, float maxT, float& t, Vector3& point,
                                  Vector3& normal) const {
  const Mesh* mesh = mesh_.Get();
  if (!mesh) return false;
  const std::vector<Vector3>& v = mesh->vertices_;
  const int vertexCount = static_cast<int>(v.size());
  float best = maxT;
  bool found = false;
  for (std::size_t sm = 0; sm < mesh->subMeshes_.size(); ++sm) {
    // Lines have no faces to hit.
    if (mesh->GetTopology(static_cast<int>(sm)) != MeshTopology::Triangles) continue;
    const std::vector<int>& sub = mesh->subMeshes_[sm];
    for (std::size_t i = 0; i + 2 < sub.size(); i += 3) {
      const int a = sub[i], b = sub[i + 1], c = sub[i + 2];
      if (a < 0 || b < 0 || c < 0 || a >= vertexCount || b >= vertexCount || c >= vertexCount) continue;
      // Moller-Trumbore, both sides.
      const Vector3 e1 = v[b] - v[a];
      const Vector3 e2 = v[c] - v[a];
      const Vector3 p = glm::cross(d, e2);
      const float det = glm::dot(e1, p);
      if (std::abs(det) < 1e-12f) continue;
      const float inv = 1.0f / det;
      const Vector3 s = o - v[a];
      const float u = glm::dot(s, p) * inv;
      if (u < 0.0f || u > 1.0f) continue;
      const Vector3 q = glm::cross(s, e1);
      const float w = glm::dot(d, q) * inv;
      if (w < 0.0f || u + w > 1.0f) continue;
      const float hit = glm::dot(e2, q) * inv;
      if (hit < 0.0f || hit > best) continue;
      best = hit;
      found = true;
      point = v[a] + e1 * u + e2 * w;
      const Vector3 n = glm::cross(e1, e2);
      normal = glm::dot(n, d) > 0.0f ? -n : n;
    }
  }
  if (found) t = best;
  return found;
}

void Physics::Add(Collider* c) {
  if (c->registryIndex_ >= 0) return;
  c->registryIndex_ = static_cast<int>(Live().size());
  Slot& slot = Live().emplace_back(Slot{Vector3(0.0f), Vector3(0.0f), c});
  BoundsOf(*c, c->localToWorld_, slot.lo, slot.hi);
  if (AllHits().size() < Live().size()) AllHits().resize(Live().capacity());
}

void Physics::Remove(Collider* c) {
  const int i = c->registryIndex_;
  if (i < 0) return;
  auto& live = Live();
  live[static_cast<std::size_t>(i)] = live.back();
  live[static_cast<std::size_t>(i)].collider->registryIndex_ = i;
  live.pop_back();
  c->registryIndex_ = -1;
}

void Physics::SyncTransforms() {
  for (const Slot& s : Live()) s.collider->SyncTransform();
}

int Physics::RaycastNonAlloc(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> hits,
                             float maxDistance, int layerMask) {
  ++rayCasts;
  const float length = glm::length(direction);
  if (hits.empty() || !Finite(origin) || !std::isfinite(length) || length == 0.0f || std::isnan(maxDistance))
    return 0;
  const Vector3 dir = direction / length;
  const Vector3 inverse(1.0f / dir.x, 1.0f / dir.y, 1.0f / dir.z);
  int count = 0;
  const int capacity = static_cast<int>(hits.size());
  for (const Slot& slot : Live()) {
    // Bounds first: a full buffer only takes hits nearer than its last.
    const float limit = count == capacity ? std::min(maxDistance, hits[count - 1].distance) : maxDistance;
    if (!MeetsBounds(origin, inverse, slot.lo, slot.hi, limit)) continue;
    Collider* c = slot.collider;
    if (!Hittable(c, layerMask)) continue;
    float t = 0.0f;
    Vector3 point;
    Vector3 normal;
    if (!c->Intersect(origin, dir, maxDistance, t, point, normal)) continue;
    // Sorted insertion, nearest first; a full buffer drops its farthest hit.
    if (count == capacity && t >= hits[count - 1].distance) continue;
    int at = count < capacity ? count++ : capacity - 1;
    while (at > 0 && hits[at - 1].distance > t) {
      hits[at] = hits[at - 1];
      --at;
    }
    hits[at] = RaycastHit{point, normal, t, c};
  }
  return count;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask) {
  RaycastHit nearest;
  if (RaycastNonAlloc(origin, direction, std::span<RaycastHit>(&nearest, 1), maxDistance, layerMask) == 0)
    return false;
  hit = nearest;
  return true;
}

std::span<const RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                int layerMask) {
  std::vector<RaycastHit>& all = AllHits();
  const int n = RaycastNonAlloc(origin, direction, std::span<RaycastHit>(all.data(), Live().size()), maxDistance,
                                layerMask);
  return std::span<const RaycastHit>(all.data(), static_cast<std::size_t>(n));
}

namespace {

// The box's point nearest to p (world space), measured in the box's own
// space: exact for rigid poses and uniform scale.
Vector3 NearestOnBox(const BoxCollider& box, const Matrix4x4& worldToLocal, const Matrix4x4& localToWorld,
                     const Vector3& p) {
  const Vector3 local = Vector3(worldToLocal * Vector4(p, 1.0f));
  const Vector3 half = glm::abs(box.size) * 0.5f;
  const Vector3 nearest = glm::clamp(local, box.center - half, box.center + half);
  return Vector3(localToWorld * Vector4(nearest, 1.0f));
}

}  // namespace

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, int layerMask) {
  ++rayCasts;
  const float length = glm::length(direction);
  if (!Finite(origin) || !std::isfinite(length) || length == 0.0f || !std::isfinite(radius) || radius < 0.0f ||
      std::isnan(maxDistance))
    return false;
  const Vector3 dir = direction / length;
  constexpr float kTouch = 1e-4f;
  constexpr int kMaxSteps = 128;
  bool found = false;
  float best = maxDistance;
  for (const Slot& slot : Live()) {
    Collider* c = slot.collider;
    if (!Hittable(c, layerMask)) continue;
    const auto* box = dynamic_cast<const BoxCollider*>(c);
    if (!box) continue;
    // Sphere tracing: each step moves the centre by its gap to the box,
    // which never passes through it.
    float t = 0.0f;
    Vector3 centre = origin;
    Vector3 near = NearestOnBox(*box, c->worldToLocal_, c->localToWorld_, centre);
    float gap = glm::length(centre - near) - radius;
    if (gap <= 0.0f) continue;  // overlapping at the start
    bool touched = false;
    for (int step = 0; step < kMaxSteps && t <= best; ++step) {
      if (gap <= kTouch) {
        touched = true;
        break;
      }
      t += gap;
      centre = origin + dir * t;
      near = NearestOnBox(*box, c->worldToLocal_, c->localToWorld_, centre);
      gap = glm::length(centre - near) - radius;
    }
    if (!touched || t > best) continue;
    best = t;
    found = true;
    const Vector3 away = centre - near;
    const float len = glm::length(away);
    hit = RaycastHit{near, len > 0.0f ? away / len : -dir, t, c};
  }
  return found;
}

std::uint64_t Physics::rayCastCount() { return rayCasts; }
void Physics::ResetRayCastCount() { rayCasts = 0; }
int Physics::colliderCount() { return static_cast<int>(Live().size()); }

void RegisterPhysicsComponents() {
  AssetTypes::RegisterComponent<BoxCollider>();
  AssetTypes::RegisterComponent<PlaneCollider>();
}

}  // namespace Runtime
