// Colliders and ray casts. Boxes, bounded planes and meshes sit on their
// scene object's layer; a cast sees only enabled colliders on active objects
// and their poses as of the last sync (a collider takes its pose when
// enabled). Brute force over the live colliders; casts never allocate (the
// buffer RaycastAll answers in grows when colliders are added). Main thread only.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "runtime/field_visitor.h"
#include "runtime/math.h"
#include "runtime/scene/component.h"

namespace Runtime {

class Collider;

struct RaycastHit {
  Vector3 point{0.0f};
  // Unit length, on the side the cast came from.
  Vector3 normal{0.0f};
  float distance = 0.0f;
  Collider* collider = nullptr;
};

class Collider : public Behaviour {
  RUNTIME_TYPE(Collider, Behaviour)
 public:
  // Takes the object's current world pose for later casts.
  void SyncTransform();
  // Where a ray with a unit direction first meets the shape within
  // maxDistance: its distance t, the point and the world normal; false when
  // it misses.
  bool Intersect(const Vector3& origin, const Vector3& direction, float maxDistance, float& t, Vector3& point,
                 Vector3& normal) const;

 protected:
  Collider() = default;
  Collider(const Collider& other) : Behaviour(other) {}
  void OnEnable() override;
  void OnDisable() override;
  // In the collider's local space: the shape's test against a ray whose
  // direction is not unit length (t is the world distance along the ray).
  // The point is found on the shape itself, not as origin + t x direction,
  // so a ray from far away still lands exactly on a face.
  virtual bool IntersectLocal(const Vector3& origin, const Vector3& direction, float maxT, float& t,
                              Vector3& point, Vector3& normal) const = 0;

 private:
  Matrix4x4 worldToLocal_{1.0f};
  Matrix4x4 localToWorld_{1.0f};
  int registryIndex_ = -1;
  friend class Physics;
};

// An axis-aligned box in the object's local space.
class BoxCollider final : public Collider {
  RUNTIME_OBJECT(BoxCollider, Collider)
 public:
  Vector3 center{0.0f};
  Vector3 size{1.0f};
  void VisitFields(FieldVisitor& v) override {
    Visit(v, "center", center);
    Visit(v, "size", size);
  }

 protected:
  bool IntersectLocal(const Vector3& origin, const Vector3& direction, float maxT, float& t,
                      Vector3& point, Vector3& normal) const override;
  friend class Physics;  // the sphere cast measures the box itself
};

// A bounded plane through the object's origin with the object's up as its
// normal, size.x by size.y along local x and z. Hit from either side.
class PlaneCollider final : public Collider {
  RUNTIME_OBJECT(PlaneCollider, Collider)
 public:
  Vector2 size{10.0f, 10.0f};
  void VisitFields(FieldVisitor& v) override { Visit(v, "size", size); }

 protected:
  bool IntersectLocal(const Vector3& origin, const Vector3& direction, float maxT, float& t,
                      Vector3& point, Vector3& normal) const override;
};

class Physics {
 public:
  // Every layer but the engine's "Ignore Raycast" (2).
  static constexpr int kDefaultRaycastLayers = ~(1 << 2);

  // Every live collider takes its object's current pose.
  static void SyncTransforms();
  // Casts into the caller's buffer against the layers in layerMask and
  // returns the number of hits written, nearest first. When more colliders
  // are hit than the buffer holds, the nearest ones are kept. A direction of
  // zero length or a non-finite input hits nothing.
  static int RaycastNonAlloc(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> hits,
                             float maxDistance, int layerMask);
  // The nearest hit within maxDistance; false (hit untouched) when none.
  static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                      float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers);
  // Every hit, nearest first, in a buffer owned by the physics scene: valid
  // until the next RaycastAll or until colliders are added.
  static std::span<const RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                                float maxDistance = kInfinity,
                                                int layerMask = kDefaultRaycastLayers);
  // A sphere of `radius` swept from origin along direction: the nearest box
  // it touches within maxDistance (point on the box, normal from it towards
  // the sphere's centre). Boxes only: planes and meshes are not swept, and a
  // box the sphere already overlaps at the origin is not reported. Exact for
  // boxes scaled alike on every axis.
  static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers);
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();
  // Casts since start-up or the last reset; benchmarks and tests count them.
  static std::uint64_t rayCastCount();
  static void ResetRayCastCount();
  // The live (enabled, active) colliders.
  static int colliderCount();

 private:
  friend class Collider;
  static void Add(Collider* c);
  static void Remove(Collider* c);
};

// Lets scene and template files name "BoxCollider" and "PlaneCollider"
// (the mesh collider registers with the renderers).
void RegisterPhysicsComponents();

}  // namespace Runtime
