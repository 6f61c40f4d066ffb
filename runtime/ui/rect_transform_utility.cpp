/*
 * Turns a screen point into a ray, meets it with the rectangle's plane and brings the hit into
 * local space, each step building on the one before. The point functions zero their output first,
 * so a false result leaves zero there.
 */
#include "runtime/ui/rect_transform_utility.h"

#include "runtime/render/camera.h"
#include "runtime/scene/transform.h"
#include "runtime/ui/rect_transform.h"

namespace Runtime::UI::RectTransformUtility {

Ray ScreenPointToRay(const Camera* camera, Vector2 screenPoint) {
  if (camera) return camera->ScreenPointToRay({screenPoint.x, screenPoint.y, 0});
  // The overlay ray starts at z = -100 and runs along +z, so a rectangle at z = 0 is hit at
  // distance 100 and one nearer than -100 lies behind it.
  return Ray::Make({screenPoint.x, screenPoint.y, -100.0f}, {0, 0, 1});
}

bool ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 screenPoint, const Camera* camera,
                                        Vector3& worldPoint) {
  worldPoint = Vector3(0);
  if (!rect) return false;
  const Ray ray = ScreenPointToRay(camera, screenPoint);
  const Transform* t = rect->transform();
  // The normal is the rectangle's own -z axis turned by its world rotation, so a tilted rectangle
  // is met on its tilted plane.
  const Plane plane = Plane::FromNormalAndPoint(t->rotation() * Vector3(0, 0, -1), t->position());
  float distance = 0;
  if (!RaycastPlane(plane, ray, distance)) return false;
  worldPoint = ray.GetPoint(distance);
  return true;
}

bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint, const Camera* camera,
                                        Vector2& localPoint) {
  localPoint = Vector2(0);
  Vector3 world;
  if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world)) return false;
  // The hit lies on the plane through the pivot, where local z is zero, so dropping z loses
  // nothing.
  localPoint = Vector2(rect->transform()->InverseTransformPoint(world));
  return true;
}

bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint, const Camera* camera) {
  Vector2 local;
  if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local)) return false;
  const Rect r = rect->rect();
  // Edges count as inside.
  return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

Vector2 WorldToScreenPoint(const Camera* camera, const Vector3& world) {
  if (!camera) return Vector2(world);
  return Vector2(camera->WorldToScreenPoint(world));
}

}  // namespace Runtime::UI::RectTransformUtility
