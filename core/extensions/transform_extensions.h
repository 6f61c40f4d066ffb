// Transform helpers for the scripts: placement as plain numbers through
// output parameters (no vector objects), and the name searches. A null
// transform changes nothing, reads as zeros (identity for rotations) and
// finds nothing. Name comparisons are exact and case-sensitive.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "runtime/scene/transform.h"

class TransformExtensions {
 public:
  // The names from the root down to `t` joined by "/" ("A/B/C"); a root's own name.
  static std::string GetHierarchyName(const Runtime::Transform* t);
};

namespace Vantor {

class TransformExtensions {
 public:
  static void SetPosition(Runtime::Transform* t, float x, float y, float z);
  static void SetLocalPosition(Runtime::Transform* t, float x, float y, float z);
  static void SetLocalScale(Runtime::Transform* t, float x, float y, float z);
  static void GetPosition(const Runtime::Transform* t, float& x, float& y, float& z);
  static void GetLocalPosition(const Runtime::Transform* t, float& x, float& y, float& z);
  static void GetLocalScale(const Runtime::Transform* t, float& x, float& y, float& z);

  // Quaternions as x, y, z, w.
  static void SetRotation(Runtime::Transform* t, float x, float y, float z, float w);
  static void SetLocalRotation(Runtime::Transform* t, float x, float y, float z, float w);
  static void GetRotation(const Runtime::Transform* t, float& x, float& y, float& z, float& w);
  static void GetLocalRotation(const Runtime::Transform* t, float& x, float& y, float& z, float& w);

  // Euler angles in degrees.
  static void SetEulerAngles(Runtime::Transform* t, float x, float y, float z);
  static void SetLocalEulerAngles(Runtime::Transform* t, float x, float y, float z);
  static void GetEulerAngles(const Runtime::Transform* t, float& x, float& y, float& z);
  static void GetLocalEulerAngles(const Runtime::Transform* t, float& x, float& y, float& z);
  // Local rotation from Euler degrees, converted with 0.017453292 per degree.
  static void SetLocalRotationXYZ(Runtime::Transform* t, float x, float y, float z);

  // World axes.
  static void SetRight(Runtime::Transform* t, float x, float y, float z);
  static void SetUp(Runtime::Transform* t, float x, float y, float z);
  static void SetForward(Runtime::Transform* t, float x, float y, float z);
  static void GetRight(const Runtime::Transform* t, float& x, float& y, float& z);
  static void GetUp(const Runtime::Transform* t, float& x, float& y, float& z);
  static void GetForward(const Runtime::Transform* t, float& x, float& y, float& z);

  // Follows `path` ("a/b") one segment at a time through direct children, in
  // child order; an empty path gives `t`; an empty segment matches only a
  // child with an empty name.
  static Runtime::Transform* FindHard(Runtime::Transform* t, std::string_view path);
  // Depth first, `t` before its children, inactive ones included: the first
  // transform named any of the names.
  static Runtime::Transform* FindByName(Runtime::Transform* t, std::string_view name);
  static Runtime::Transform* FindByName(Runtime::Transform* t, std::string_view name1,
                                        std::string_view name2);
  static Runtime::Transform* FindByName(Runtime::Transform* t, std::string_view name1, std::string_view name2,
                                        std::string_view name3);
  // Among `t` and its active descendants (none when `t` itself is inactive),
  // depth first: the first transform with the first name of the list that
  // any of them has. The list's order decides, not the tree's.
  static Runtime::Transform* FindByName(Runtime::Transform* t, std::span<const std::string> nameList);
};

// The second family offers the same members.
using TransformExtensionsEx = TransformExtensions;

}  // namespace Vantor
