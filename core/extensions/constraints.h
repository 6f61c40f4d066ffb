// Small components that keep one transform aligned with another, each in
// the late per-frame callback (after every ordinary update of the frame).
// An unset or destroyed target leaves the object alone.
#pragma once

#include "runtime/scene/component.h"
#include "runtime/field_visitor.h"
#include "runtime/math.h"
#include "runtime/scene/transform.h"

namespace Vantor {

// Turns the object's forward axis to the target's position, world up as up.
// The scripts read and set `target`.
class LookTarget : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(LookTarget, Runtime::MonoBehaviour)
 public:
  LookTarget() = default;
  Runtime::Ref<Runtime::Transform> target;

  void LateUpdate() override;
  void VisitFields(Runtime::FieldVisitor& v) override { Runtime::Visit(v, "target", target); }
};

// The same turn, with the target set in the object template.
class LookAtConstraint : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(LookAtConstraint, Runtime::MonoBehaviour)
 public:
  LookAtConstraint() = default;
  Runtime::Ref<Runtime::Transform> target;

  void LateUpdate() override;
  void VisitFields(Runtime::FieldVisitor& v) override { Runtime::Visit(v, "target", target); }
};

// World rotation = target rotation * Euler(rotation) (the extra turn in the
// target's frame); world position = target position + target rotation * offset.
class FollowConstraint : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(FollowConstraint, Runtime::MonoBehaviour)
 public:
  FollowConstraint() = default;
  Runtime::Ref<Runtime::Transform> target;
  Runtime::Vector3 offset{0, 0, 0};    // in the target's space
  Runtime::Vector3 rotation{0, 0, 0};  // Euler degrees

  void LateUpdate() override;
  void VisitFields(Runtime::FieldVisitor& v) override {
    Runtime::Visit(v, "target", target);
    Runtime::Visit(v, "offset", offset);
    Runtime::Visit(v, "rotation", rotation);
  }
};

}  // namespace Vantor
