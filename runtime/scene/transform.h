// Transforms: the hierarchy of scene objects and their placement. The engine
// is left-handed with +Z forward and +Y up; Euler angles are in degrees.
#pragma once

#include <string_view>
#include <vector>

#include "runtime/scene/component.h"
#include "runtime/math.h"

namespace Runtime {

class Transform final : public Component {
  RUNTIME_TYPE(Transform, Component)
 public:
  Transform() = default;

  Transform* parent() const { return parent_; }
  // Re-parents (null: to the top level). With worldPositionStays the world
  // placement is kept, else the local values are. Moving under an inactive
  // parent fires disable callbacks down the tree, and back enable callbacks.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform* root();
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  bool IsChildOf(const Transform* ancestor) const;
  // Finds a descendant by name or slash path ("a/b"), inactive ones included.
  Transform* Find(std::string_view path) const;

  Vector3 localPosition() const { return localPosition_; }
  void SetLocalPosition(const Vector3& value) { localPosition_ = value; }
  Quaternion localRotation() const { return localRotation_; }
  void SetLocalRotation(const Quaternion& value) { localRotation_ = value; }
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(const Vector3& value) { localScale_ = value; }
  Vector3 localEulerAngles() const { return QuaternionToEuler(localRotation_); }
  void SetLocalEulerAngles(const Vector3& degrees) { localRotation_ = EulerToQuaternion(degrees); }

  Vector3 position() const;
  void SetPosition(const Vector3& value);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& value);
  Vector3 eulerAngles() const { return QuaternionToEuler(rotation()); }
  void SetEulerAngles(const Vector3& degrees) { SetRotation(EulerToQuaternion(degrees)); }
  // World scale, approximate under skewed parents.
  Vector3 lossyScale() const;

  Vector3 right() const;
  Vector3 up() const;
  Vector3 forward() const;
  void SetRight(const Vector3& direction);
  void SetUp(const Vector3& direction);
  void SetForward(const Vector3& direction);

  void LookAt(const Vector3& target, const Vector3& worldUp = Vector3(0, 1, 0));
  void LookAt(const Transform* target, const Vector3& worldUp = Vector3(0, 1, 0));
  void Translate(const Vector3& delta) { localPosition_ += delta; }
  void Rotate(const Vector3& eulerDegrees);

  Matrix4x4 localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const;
  Vector3 TransformPoint(const Vector3& point) const;
  Vector3 InverseTransformPoint(const Vector3& point) const;
  Vector3 TransformDirection(const Vector3& direction) const { return rotation() * direction; }
  Vector3 InverseTransformDirection(const Vector3& direction) const;

 protected:
  void OnObjectDestroy() override;

 private:
  friend class GameObject;
  friend GameObject* Instantiate(const GameObject*, Transform*, bool);
  // Links without touching placement or firing callbacks.
  void LinkParent(Transform* parent);
  static void NotifyParentChanged(Transform* t);

  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 localPosition_{0, 0, 0};
  Quaternion localRotation_{1, 0, 0, 0};
  Vector3 localScale_{1, 1, 1};
};

}  // namespace Runtime
