/*
 * Reads and writes transform placement as plain floats and searches the transform tree by name.
 * The setters pack their floats into a vector or quaternion for the engine's own setter; the
 * getters unpack the engine's value through the two Out helpers, with a default value for a null
 * transform. Two classes share the name TransformExtensions: the global one builds hierarchy
 * paths, the one in Vantor does the rest. Name searches with one to three names run through
 * FindFirst, while the list form first gathers the active transforms with CollectActive.
 */
#include "core/extensions/transform_extensions.h"

#include <cmath>
#include <initializer_list>
#include <vector>

#include "runtime/scene/game_object.h"

namespace {

using Runtime::Quaternion;
using Runtime::Transform;
using Runtime::Vector3;

void Out(const Vector3& v, float& x, float& y, float& z) {
  x = v.x, y = v.y, z = v.z;
}
void Out(const Quaternion& q, float& x, float& y, float& z, float& w) {
  x = q.x, y = q.y, z = q.z, w = q.w;
}

// Tests a node against all the names before going down, so the tree's order decides: with the
// names A and B, a parent named B wins over its child named A.
Transform* FindFirst(Transform* t, std::initializer_list<std::string_view> names) {
  for (std::string_view name : names)
    if (t->gameObject()->name() == name) return t;
  for (int i = 0; i < t->childCount(); ++i)
    if (Transform* found = FindFirst(t->GetChild(i), names)) return found;
  return nullptr;
}

void CollectActive(Transform* t, std::vector<Transform*>& out) {
  // An inactive transform ends its branch, since nothing below it can be active in the hierarchy
  // either.
  if (!t->gameObject()->activeInHierarchy()) return;
  out.push_back(t);
  for (int i = 0; i < t->childCount(); ++i) CollectActive(t->GetChild(i), out);
}

}  // namespace

std::string TransformExtensions::GetHierarchyName(const Runtime::Transform* t) {
  if (!t) return {};
  std::vector<const Transform*> chain;
  // Walks up to the root, so the chain runs from `t` to the root and has to be read backwards
  // below.
  for (const Transform* p = t; p; p = p->parent()) chain.push_back(p);
  std::string out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    // The second test matters when the root's name is empty: `out` is still empty at its child B,
    // which must give "/B" and not "B".
    if (!out.empty() || it != chain.rbegin()) out += '/';
    out += (*it)->gameObject()->name();
  }
  return out;
}

namespace Vantor {

void TransformExtensions::SetPosition(Transform* t, float x, float y, float z) {
  if (t) t->SetPosition({x, y, z});
}
void TransformExtensions::SetLocalPosition(Transform* t, float x, float y, float z) {
  if (t) t->SetLocalPosition({x, y, z});
}
void TransformExtensions::SetLocalScale(Transform* t, float x, float y, float z) {
  if (t) t->SetLocalScale({x, y, z});
}
void TransformExtensions::GetPosition(const Transform* t, float& x, float& y, float& z) {
  Out(t ? t->position() : Vector3(0), x, y, z);
}
void TransformExtensions::GetLocalPosition(const Transform* t, float& x, float& y, float& z) {
  Out(t ? t->localPosition() : Vector3(0), x, y, z);
}
void TransformExtensions::GetLocalScale(const Transform* t, float& x, float& y, float& z) {
  Out(t ? t->localScale() : Vector3(0), x, y, z);
}

void TransformExtensions::SetRotation(Transform* t, float x, float y, float z, float w) {
  // Quaternion's constructor takes w first, while the parameters here end with it.
  if (t) t->SetRotation(Quaternion(w, x, y, z));
}
void TransformExtensions::SetLocalRotation(Transform* t, float x, float y, float z, float w) {
  if (t) t->SetLocalRotation(Quaternion(w, x, y, z));
}
void TransformExtensions::GetRotation(const Transform* t, float& x, float& y, float& z, float& w) {
  // Identity, again with w first; Out then gives 0, 0, 0, 1.
  Out(t ? t->rotation() : Quaternion(1, 0, 0, 0), x, y, z, w);
}
void TransformExtensions::GetLocalRotation(const Transform* t, float& x, float& y, float& z, float& w) {
  Out(t ? t->localRotation() : Quaternion(1, 0, 0, 0), x, y, z, w);
}

void TransformExtensions::SetEulerAngles(Transform* t, float x, float y, float z) {
  if (t) t->SetEulerAngles({x, y, z});
}
void TransformExtensions::SetLocalEulerAngles(Transform* t, float x, float y, float z) {
  if (t) t->SetLocalEulerAngles({x, y, z});
}
void TransformExtensions::GetEulerAngles(const Transform* t, float& x, float& y, float& z) {
  Out(t ? t->eulerAngles() : Vector3(0), x, y, z);
}
void TransformExtensions::GetLocalEulerAngles(const Transform* t, float& x, float& y, float& z) {
  Out(t ? t->localEulerAngles() : Vector3(0), x, y, z);
}

void TransformExtensions::SetLocalRotationXYZ(Transform* t, float x, float y, float z) {
  if (!t) return;
  constexpr float kDegToRad = 0.017453292f;
  // Z first, then X, then Y, as the engine applies Euler angles.
  auto axis = [](float radians, Vector3 unit) {
    // A turn about an axis is stored as the cosine and sine of half the angle: 90 degrees about Y
    // gives w = 0.707 and y = 0.707.
    const float half = radians * 0.5f;
    const float s = std::sin(half);
    return Quaternion(std::cos(half), unit.x * s, unit.y * s, unit.z * s);
  };
  // In a quaternion product the rightmost factor acts first, so swapping factors would change the
  // resulting rotation.
  t->SetLocalRotation(axis(y * kDegToRad, {0, 1, 0}) * axis(x * kDegToRad, {1, 0, 0}) *
                      axis(z * kDegToRad, {0, 0, 1}));
}

void TransformExtensions::SetRight(Transform* t, float x, float y, float z) {
  if (t) t->SetRight({x, y, z});
}
void TransformExtensions::SetUp(Transform* t, float x, float y, float z) {
  if (t) t->SetUp({x, y, z});
}
void TransformExtensions::SetForward(Transform* t, float x, float y, float z) {
  if (t) t->SetForward({x, y, z});
}
void TransformExtensions::GetRight(const Transform* t, float& x, float& y, float& z) {
  Out(t ? t->right() : Vector3(0), x, y, z);
}
void TransformExtensions::GetUp(const Transform* t, float& x, float& y, float& z) {
  Out(t ? t->up() : Vector3(0), x, y, z);
}
void TransformExtensions::GetForward(const Transform* t, float& x, float& y, float& z) {
  Out(t ? t->forward() : Vector3(0), x, y, z);
}

// Takes the first child that matches each segment and never goes back: with two children named a,
// "a/b" gives null when only the second of them has a child b.
Transform* TransformExtensions::FindHard(Transform* t, std::string_view path) {
  if (!t || path.empty()) return t;
  Transform* current = t;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = path.find('/', start);
    // After a trailing slash `start` equals the path's length, which substr accepts, and the last
    // segment is empty.
    const std::string_view segment =
        path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
    Transform* next = nullptr;
    for (int i = 0; i < current->childCount() && !next; ++i)
      if (current->GetChild(i)->gameObject()->name() == segment) next = current->GetChild(i);
    if (!next) return nullptr;
    current = next;
    if (slash == std::string_view::npos) return current;
    start = slash + 1;
  }
}

Transform* TransformExtensions::FindByName(Transform* t, std::string_view name) {
  return t ? FindFirst(t, {name}) : nullptr;
}
Transform* TransformExtensions::FindByName(Transform* t, std::string_view name1, std::string_view name2) {
  return t ? FindFirst(t, {name1, name2}) : nullptr;
}
Transform* TransformExtensions::FindByName(Transform* t, std::string_view name1, std::string_view name2,
                                           std::string_view name3) {
  return t ? FindFirst(t, {name1, name2, name3}) : nullptr;
}

Transform* TransformExtensions::FindByName(Transform* t, std::span<const std::string> nameList) {
  if (!t) return nullptr;
  std::vector<Transform*> all;
  CollectActive(t, all);
  // Names form the outer loop, so for the list A, B a deep A wins over a shallow B.
  for (const std::string& name : nameList)
    for (Transform* candidate : all)
      if (candidate->gameObject()->name() == name) return candidate;
  return nullptr;
}

}  // namespace Vantor
