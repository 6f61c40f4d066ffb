// Screen points against UI rectangles. A null camera is a screen-space
// overlay canvas: the screen point itself, looking straight into the screen.
#pragma once

#include "runtime/math.h"

namespace Runtime {
class Camera;
class RectTransform;
}

namespace Runtime::UI::RectTransformUtility {

// The ray a camera (or the overlay) casts through a screen point.
Ray ScreenPointToRay(const Camera* camera, Vector2 screenPoint);
// Where that ray meets the rectangle's plane, in world space; false when it
// runs parallel or the plane is behind.
bool ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 screenPoint, const Camera* camera,
                                        Vector3& worldPoint);
// The same point in the rectangle's local space (x and y).
bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint, const Camera* camera,
                                        Vector2& localPoint);
bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint, const Camera* camera);
Vector2 WorldToScreenPoint(const Camera* camera, const Vector3& world);

}  // namespace Runtime::UI::RectTransformUtility
