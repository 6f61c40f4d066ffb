// A canvas group fades and blocks a whole UI subtree. Changing it (or
// switching it on or off) sends OnCanvasGroupChanged at once to the
// components of every active object at and below it.
#pragma once

#include "runtime/field_visitor.h"
#include "runtime/scene/component.h"

namespace Runtime {
class GameObject;
}

namespace Runtime::UI {

class CanvasGroup final : public Behaviour {
  RUNTIME_OBJECT(CanvasGroup, Behaviour)
 public:
  CanvasGroup() = default;
  CanvasGroup(const CanvasGroup&) = default;

  float alpha() const { return alpha_; }
  void SetAlpha(float alpha);
  bool blocksRaycasts() const { return blocksRaycasts_; }
  void SetBlocksRaycasts(bool value);
  bool interactable() const { return interactable_; }
  void SetInteractable(bool value);
  // Stops the groups further up from applying here.
  bool ignoreParentGroups() const { return ignoreParentGroups_; }
  void SetIgnoreParentGroups(bool value);

  // The product of the alphas of the enabled groups at and above the object,
  // up to the first that ignores its parents.
  static float CombinedAlpha(const GameObject* object);
  // False when an enabled group at or above (up to one ignoring its parents) blocks nothing.
  static bool BlocksRaycasts(const GameObject* object);

  void OnEnable() override { Notify(); }
  void OnDisable() override { Notify(); }
  void VisitFields(FieldVisitor& v) override {
    Visit(v, "alpha", alpha_);
    Visit(v, "blocksRaycasts", blocksRaycasts_);
    Visit(v, "interactable", interactable_);
    Visit(v, "ignoreParentGroups", ignoreParentGroups_);
  }

 private:
  void Notify();
  float alpha_ = 1.0f;
  bool blocksRaycasts_ = true;
  bool interactable_ = true;
  bool ignoreParentGroups_ = false;
};

}  // namespace Runtime::UI
