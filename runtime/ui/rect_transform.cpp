/*
 * Computes a rectangle from its anchors, pivot and size delta, and places it through the object's
 * transform. Sizes come down the hierarchy: rect() asks ParentRect(), which calls the parent's
 * rect() in turn. Nothing is cached, so a changed ancestor shows in the next call.
 */
#include "runtime/ui/rect_transform.h"

#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"

namespace Runtime {

Rect RectTransform::ParentRect() const {
  Transform* t = transform();
  Transform* parent = t ? t->parent() : nullptr;
  const RectTransform* rt = parent ? parent->gameObject()->GetComponent<RectTransform>() : nullptr;
  return rt ? rt->rect() : Rect{};
}

// The point in the parent's space that the anchored position is measured from. In a centred parent
// of 1000 by 1000, anchors (0, 0) to (1, 0) with a centre pivot give the anchor (0.5, 0), so the
// point (0, -500).
Vector2 RectTransform::AnchorReference() const {
  const Rect parent = ParentRect();
  const Vector2 anchor = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
  return parent.position() + parent.size() * anchor;
}

Vector2 RectTransform::anchoredPosition() const {
  Transform* t = transform();
  const Vector3 local = t ? t->localPosition() : Vector3(0);
  return Vector2(local.x, local.y) - AnchorReference();
}

void RectTransform::SetAnchoredPosition(Vector2 value) {
  Transform* t = transform();
  if (!t) return;
  const Vector2 xy = AnchorReference() + value;
  // Only x and y are placed by anchors; the depth is kept.
  t->SetLocalPosition({xy.x, xy.y, t->localPosition().z});
}

Rect RectTransform::rect() const {
  // With anchors 0 to 1, a parent 200 wide and a size delta of -20, the width is 180.
  const Vector2 size = sizeDelta_ + (anchorMax_ - anchorMin_) * ParentRect().size();
  return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

void RectTransform::GetLocalCorners(Vector3 (&corners)[4]) const {
  const Rect r = rect();
  corners[0] = {r.xMin(), r.yMin(), 0};
  corners[1] = {r.xMin(), r.yMax(), 0};
  corners[2] = {r.xMax(), r.yMax(), 0};
  corners[3] = {r.xMax(), r.yMin(), 0};
}

void RectTransform::GetWorldCorners(Vector3 (&corners)[4]) const {
  GetLocalCorners(corners);
  Transform* t = transform();
  // Without a transform the corners stay in local space.
  if (!t) return;
  const Matrix4x4 m = t->localToWorldMatrix();
  for (Vector3& c : corners) c = Vector3(m * Vector4(c, 1.0f));
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
  Vector3 c[4];
  GetLocalCorners(c);
  return {c[0], c[1], c[2], c[3]};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
  Vector3 c[4];
  GetWorldCorners(c);
  return {c[0], c[1], c[2], c[3]};
}

Vector3 RectTransform::localScale() const {
  Transform* t = transform();
  return t ? t->localScale() : Vector3(1);
}
void RectTransform::SetLocalScale(const Vector3& value) {
  if (Transform* t = transform()) t->SetLocalScale(value);
}
Quaternion RectTransform::localRotation() const {
  Transform* t = transform();
  return t ? t->localRotation() : Quaternion(1, 0, 0, 0);
}
void RectTransform::SetLocalRotation(const Quaternion& value) {
  if (Transform* t = transform()) t->SetLocalRotation(value);
}

}  // namespace Runtime
