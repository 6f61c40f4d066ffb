// Attach points on an actor model, and the mount it may ride; and the
// attached-object component that follows an attach point with an offset
// chosen by the actor's profession. Both act in the late frame step.
// Main thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "runtime/field_visitor.h"
#include "runtime/math.h"
#include "runtime/scene/component.h"

namespace Runtime {
class Animator;
class GameObject;
}  // namespace Runtime

class ActorAttachment final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(ActorAttachment, Runtime::MonoBehaviour)
 public:
  static constexpr int ATTACH_POINT_COUNT = 26;
  static constexpr int kMountSlot = 8;
  static int AnimationIDStatus();
  static int AnimationIDSpeed();
  static int AnimationIDMount();

  ActorAttachment() = default;
  ActorAttachment(const ActorAttachment& other)
      : MonoBehaviour(other), prof(other.prof), attachPoints(other.attachPoints) {}

  int prof = 0;
  std::vector<Runtime::Ref<Runtime::Transform>> attachPoints;

  int Prof() const { return prof; }
  // The entry at `index` (may be none); the own transform outside the table.
  Runtime::Transform* GetAttachPoint(int index) const;
  bool HasMount() const { return mount_.Get() != nullptr; }
  Runtime::GameObject* GetMount() const { return mount_.Get(); }
  void AddMount(Runtime::GameObject* mount);
  void RemoveMount();
  // Fills the table from slot → node name, or from each slot's candidate
  // names when `dictAttach` is null.
  void AutoPick(const std::map<int, std::string>* dictAttach);

  Runtime::Transform* mountPoint() const { return mountPoint_.Get(); }
  Runtime::Transform* mountAttach() const { return mountAttach_.Get(); }

  void Awake() override;
  void LateUpdate() override;
  void OnDisable() override;
  void VisitFields(Runtime::FieldVisitor& v) override;

  // How many riders sat on a mount's "mount_point" when seated (for the
  // run summary).
  static int seatedOnMountPoint();

 private:
  Runtime::Ref<Runtime::Animator> animator_;
  Runtime::Ref<Runtime::GameObject> mount_;
  Runtime::Ref<Runtime::Animator> mountAnimator_;
  Runtime::Ref<Runtime::Transform> mountAttach_;
  Runtime::Ref<Runtime::Transform> mountPoint_;
};

// Follows a transform with a recorded offset; the profession picks the
// offset from the authored table.
class AttachObject final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(AttachObject, Runtime::MonoBehaviour)
 public:
  struct PhysiqueConfig {
    int Prof = 0;
    Runtime::Vector3 Position{0, 0, 0};
    Runtime::Vector3 Rotation{0, 0, 0};  // Euler degrees
    Runtime::Vector3 Scale{1, 1, 1};
    void VisitFields(Runtime::FieldVisitor& v);
  };

  AttachObject() = default;
  AttachObject(const AttachObject& other)
      : MonoBehaviour(other), physiqueConfig(other.physiqueConfig), stopRotate(other.stopRotate) {}

  std::vector<PhysiqueConfig> physiqueConfig;
  bool stopRotate = false;

  void SetAttached(Runtime::Transform* attached) { attached_ = attached; }
  void CleanAttached() { attached_ = nullptr; }
  void SetStopRotate(bool value) { stopRotate = value; }
  void SetTransform(int prof);
  Runtime::Transform* attached() const { return attached_.Get(); }
  Runtime::Vector3 localPosition() const { return localPosition_; }
  Runtime::Quaternion localRotation() const { return localRotation_; }
  Runtime::Vector3 localScale() const { return localScale_; }

  void Awake() override;
  void LateUpdate() override;
  void VisitFields(Runtime::FieldVisitor& v) override;

 private:
  Runtime::Ref<Runtime::Transform> attached_;
  Runtime::Vector3 localPosition_{0, 0, 0};
  Runtime::Quaternion localRotation_{1, 0, 0, 0};
  Runtime::Vector3 localScale_{1, 1, 1};
};

void RegisterAttachmentTypes();
