/*
 * Applies each constraint once per late update by reading the target's current transform and
 * writing the component's own.
 */
#include "core/extensions/constraints.h"

namespace Vantor {

void LookTarget::LateUpdate() {
  if (Runtime::Transform* t = target.Get()) transform()->LookAt(t->position(), Runtime::Vector3(0, 1, 0));
}

void LookAtConstraint::LateUpdate() {
  if (Runtime::Transform* t = target.Get()) transform()->LookAt(t->position(), Runtime::Vector3(0, 1, 0));
}

void FollowConstraint::LateUpdate() {
  Runtime::Transform* t = target.Get();
  if (!t) return;
  const Runtime::Quaternion targetRotation = t->rotation();
  transform()->SetRotation(targetRotation * Runtime::EulerToQuaternion(rotation));
  // The offset turns with the target's rotation alone; the extra Euler turn affects orientation,
  // not position.
  transform()->SetPosition(t->position() + targetRotation * offset);
}

}  // namespace Vantor
