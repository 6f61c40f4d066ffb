/*
 * Stores a transform's placement relative to its parent and works out world values on demand by
 * walking up parent_. No world value is cached, so a change to an ancestor shows at once and a
 * query costs the depth of the hierarchy. World setters convert the value back into the parent's
 * space. Links run both ways, parent_ up and children_ down, and SetParent relinks through
 * LinkParent, then updates scene and active state before it sends the callbacks.
 */
#include "runtime/scene/transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "runtime/scene/game_object.h"
#include "runtime/log.h"

namespace Runtime {

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

// Changes both sides of the link together. The transform goes to the end of the new parent's list,
// so its old sibling position is lost.
void Transform::LinkParent(Transform* parent) {
  if (parent_) {
    // A child is listed once: one search, one shift of the later siblings.
    auto& siblings = parent_->children_;
    auto at = std::find(siblings.begin(), siblings.end(), this);
    if (at != siblings.end()) siblings.erase(at);
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // A cycle would make the loops up parent_ run forever.
  if (parent && (parent == this || parent->IsChildOf(this))) {
    Debug::LogError(Format("SetParent: {0} cannot become a child of its own descendant", name()));
    return;
  }
  Vector3 worldPos{};
  Quaternion worldRot{};
  Vector3 worldScale{};
  // World values depend on the parent chain, so they are read before the relink.
  if (worldPositionStays) {
    worldPos = position();
    worldRot = rotation();
    worldScale = lossyScale();
  }
  LinkParent(parent);
  if (worldPositionStays) {
    SetRotation(worldRot);
    SetPosition(worldPos);
    Vector3 parentScale = parent_ ? parent_->lossyScale() : Vector3(1, 1, 1);
    // World scale 6 under a parent scale of 2 gives local 3. On an axis where the parent's scale
    // is 0 no local value can restore it, so 0 is stored instead of dividing.
    for (int i = 0; i < 3; ++i) localScale_[i] = parentScale[i] != 0 ? worldScale[i] / parentScale[i] : 0.0f;
  }
  GameObject* go = gameObject();
  // An object moved to the top level stays in the scene it was in.
  go->SetSceneRecursive(parent_ ? parent_->gameObject()->sceneHandle() : go->sceneHandle());
  go->RefreshActive();
  NotifyParentChanged(this);
}

// Goes depth first and stops at an inactive object, so nothing below it is told either.
void Transform::NotifyParentChanged(Transform* t) {
  GameObject* go = t->gameObject();
  if (!go->activeInHierarchy()) return;
  // By index, without copies (re-parenting is on steady paths): a callback
  // that re-parents a child moves the walk past it.
  for (std::size_t i = 0; i < go->components().size(); ++i) go->components()[i]->OnTransformParentChanged();
  for (std::size_t i = 0; i < t->children_.size(); ++i) NotifyParentChanged(t->children_[i]);
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) {
    Debug::LogError("Transform child out of bounds");
    return nullptr;
  }
  return children_[static_cast<std::size_t>(index)];
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& siblings = parent_->children_;
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  // Taken out first, so the index counts the other siblings only: for A, B, C, moving A to 2
  // leaves B, C and inserts at the end. The clamp uses the shortened list.
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  index = std::clamp(index, 0, static_cast<int>(siblings.size()));
  siblings.insert(siblings.begin() + index, this);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(parent_ ? static_cast<int>(parent_->children_.size()) : 0); }

// A transform counts as a child of itself; a null ancestor gives false.
bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == ancestor) return true;
  return false;
}

// Matches one path segment per level, among direct children only: "a/b" takes child a, then its
// child b. The first child with the name wins and there is no backtracking to a later namesake. An
// empty path gives null.
Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view segment = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* child : current->children_) {
      if (child->gameObject()->name() == segment) {
        next = child;
        break;
      }
    }
    if (!next) return nullptr;
    current = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return current == this ? nullptr : const_cast<Transform*>(current);
}

Matrix4x4 Transform::localToWorldMatrix() const {
  Matrix4x4 local = glm::translate(Matrix4x4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                    glm::scale(Matrix4x4(1.0f), localScale_);
  return parent_ ? parent_->localToWorldMatrix() * local : local;
}

Matrix4x4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vector3 Transform::position() const {
  if (!parent_) return localPosition_;
  return parent_->TransformPoint(localPosition_);
}

void Transform::SetPosition(const Vector3& value) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(value) : value;
}

Quaternion Transform::rotation() const {
  Quaternion q = localRotation_;
  // Ancestors multiply from the left, so the outermost rotation is applied last.
  for (const Transform* t = parent_; t; t = t->parent_) q = t->localRotation_ * q;
  return q;
}

void Transform::SetRotation(const Quaternion& value) {
  localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * value) : value;
}

Vector3 Transform::lossyScale() const {
  Vector3 s = localScale_;
  for (const Transform* t = parent_; t; t = t->parent_) s *= t->localScale_;
  return s;
}

Vector3 Transform::TransformPoint(const Vector3& point) const {
  return Vector3(localToWorldMatrix() * Vector4(point, 1.0f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& point) const {
  return Vector3(worldToLocalMatrix() * Vector4(point, 1.0f));
}

// Undoes rotation only; scale is ignored and the length is kept.
Vector3 Transform::InverseTransformDirection(const Vector3& direction) const {
  return glm::inverse(rotation()) * direction;
}

Vector3 Transform::right() const { return rotation() * Vector3(1, 0, 0); }
Vector3 Transform::up() const { return rotation() * Vector3(0, 1, 0); }
Vector3 Transform::forward() const { return rotation() * Vector3(0, 0, 1); }

void Transform::SetRight(const Vector3& direction) { SetRotation(FromToRotation(Vector3(1, 0, 0), direction)); }
void Transform::SetUp(const Vector3& direction) { SetRotation(FromToRotation(Vector3(0, 1, 0), direction)); }
void Transform::SetForward(const Vector3& direction) { SetRotation(LookRotation(direction, Vector3(0, 1, 0))); }

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
  Vector3 direction = target - position();
  // Closer than 1e-6 units there is no usable direction, so the rotation stays as it is.
  if (glm::dot(direction, direction) < 1e-12f) return;
  SetRotation(LookRotation(direction, worldUp));
}

void Transform::LookAt(const Transform* target, const Vector3& worldUp) {
  if (target) LookAt(target->position(), worldUp);
}

void Transform::Rotate(const Vector3& eulerDegrees) {
  // Multiplying on the right turns about the transform's own axes; normalizing stops rounding from
  // building up over many calls.
  localRotation_ = glm::normalize(localRotation_ * EulerToQuaternion(eulerDegrees));
}

void Transform::OnObjectDestroy() {
  // Only reached when the whole object goes; the object unlinks children.
  if (parent_) LinkParent(nullptr);
  Component::OnObjectDestroy();
}

}  // namespace Runtime
