// The placement of a UI rectangle: anchors in the parent's rectangle, pivot,
// size. It rides on its object's transform: the anchored position is read
// from and written to the transform's local position, so moving the
// transform moves the rectangle. A parent without a RectTransform counts as
// a rectangle of size zero at its origin. Changing a parent's size does not
// move its children here. Main thread only.
#pragma once

#include <array>

#include "runtime/scene/component.h"
#include "runtime/field_visitor.h"
#include "runtime/math.h"

namespace Runtime {

class RectTransform : public Component {
  RUNTIME_OBJECT(RectTransform, Component)
 public:
  RectTransform() = default;
  RectTransform(const RectTransform&) = default;

  Vector2 anchorMin() const { return anchorMin_; }
  void SetAnchorMin(Vector2 value) { anchorMin_ = value; }
  Vector2 anchorMax() const { return anchorMax_; }
  void SetAnchorMax(Vector2 value) { anchorMax_ = value; }
  // The pivot in the rectangle, (0, 0) bottom-left to (1, 1) top-right.
  Vector2 pivot() const { return pivot_; }
  void SetPivot(Vector2 value) { pivot_ = value; }
  // The size beyond what the anchors span of the parent's rectangle.
  Vector2 sizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(Vector2 value) { sizeDelta_ = value; }
  // The pivot's offset from the anchors' reference point.
  Vector2 anchoredPosition() const;
  void SetAnchoredPosition(Vector2 value);

  // The rectangle in local space, around the pivot.
  Rect rect() const;

  // Corners in local and world space: bottom-left, top-left, top-right, bottom-right.
  std::array<Vector3, 4> GetLocalCorners() const;
  std::array<Vector3, 4> GetWorldCorners() const;
  // Overloads writing into the caller's array (no allocation).
  void GetLocalCorners(Vector3 (&corners)[4]) const;
  void GetWorldCorners(Vector3 (&corners)[4]) const;

  // The object's transform's local scale and rotation.
  Vector3 localScale() const;
  void SetLocalScale(const Vector3& value);
  Quaternion localRotation() const;
  void SetLocalRotation(const Quaternion& value);

  // Anchors, pivot and size; the position is the transform's.
  void VisitFields(FieldVisitor& v) override {
    Visit(v, "anchorMin", anchorMin_);
    Visit(v, "anchorMax", anchorMax_);
    Visit(v, "pivot", pivot_);
    Visit(v, "sizeDelta", sizeDelta_);
  }

 private:
  // The parent's rectangle, or a zero one.
  Rect ParentRect() const;
  Vector2 AnchorReference() const;

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 sizeDelta_{100, 100};
};

}  // namespace Runtime
