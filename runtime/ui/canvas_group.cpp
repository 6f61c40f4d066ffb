/*
 * Combines group settings by walking up from an object, and spreads changes by walking down from
 * the group. Setting a value it already has sends no notification. The two static queries read the
 * hierarchy afresh on each call.
 */
#include "runtime/ui/canvas_group.h"

#include <vector>

#include "runtime/scene/game_object.h"

namespace Runtime::UI {

namespace {
void NotifyBelow(Transform* t) {
  GameObject* go = t->gameObject();
  if (!go->activeInHierarchy()) return;
  // The copy holds references because a handler may add, remove or destroy components while the
  // loop runs; destroyed ones come back null.
  std::vector<Ref<Component>> components(go->components().begin(), go->components().end());
  for (const Ref<Component>& c : components)
    if (Component* live = c.Get()) live->OnCanvasGroupChanged();
  for (int i = 0; i < t->childCount(); ++i) NotifyBelow(t->GetChild(i));
}
}  // namespace

void CanvasGroup::Notify() {
  if (gameObject()) NotifyBelow(transform());
}

void CanvasGroup::SetAlpha(float alpha) {
  if (alpha == alpha_) return;
  alpha_ = alpha;
  Notify();
}

void CanvasGroup::SetBlocksRaycasts(bool value) {
  if (value == blocksRaycasts_) return;
  blocksRaycasts_ = value;
  Notify();
}

void CanvasGroup::SetInteractable(bool value) {
  if (value == interactable_) return;
  interactable_ = value;
  Notify();
}

void CanvasGroup::SetIgnoreParentGroups(bool value) {
  if (value == ignoreParentGroups_) return;
  ignoreParentGroups_ = value;
  Notify();
}

// Groups of 0.5 and 0.4 give 0.2, but if the lower, 0.5 group ignores its parents the result is
// 0.5. A null object gives 1.
float CanvasGroup::CombinedAlpha(const GameObject* object) {
  float alpha = 1.0f;
  for (const Transform* t = object ? object->transform() : nullptr; t; t = t->parent()) {
    const CanvasGroup* group = t->gameObject()->GetComponent<CanvasGroup>();
    if (!group || !group->isActiveAndEnabled()) continue;
    alpha *= group->alpha_;
    if (group->ignoreParentGroups_) break;
  }
  return alpha;
}

bool CanvasGroup::BlocksRaycasts(const GameObject* object) {
  for (const Transform* t = object ? object->transform() : nullptr; t; t = t->parent()) {
    const CanvasGroup* group = t->gameObject()->GetComponent<CanvasGroup>();
    if (!group || !group->isActiveAndEnabled()) continue;
    // Tested before ignoreParentGroups_, so a group with both settings still yields false.
    if (!group->blocksRaycasts_) return false;
    if (group->ignoreParentGroups_) break;
  }
  return true;
}

}  // namespace Runtime::UI
