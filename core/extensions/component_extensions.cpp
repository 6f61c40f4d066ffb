/*
 * Implements the run-time-type versions of the component helpers, where lookup and adding both
 * work from type values instead of template arguments.
 */
#include "core/extensions/component_extensions.h"

namespace {

// Matches through IsA, so a component of a derived type also counts, and the first match in list
// order wins.
Runtime::Component* FindByType(const Runtime::GameObject* obj, const Runtime::Type& type) {
  for (Runtime::Component* c : obj->components())
    if (c->GetType().IsA(type)) return c;
  return nullptr;
}

}  // namespace

Runtime::Component* GameObjectExtensions::GetOrAddComponent(Runtime::GameObject* obj,
                                                            const ComponentType& type) {
  if (!obj || !type.type) return nullptr;
  // Looking before adding keeps repeated calls from stacking up duplicates.
  if (Runtime::Component* existing = FindByType(obj, *type.type)) return existing;
  return type.add ? type.add(obj) : nullptr;
}

bool GameObjectExtensions::HasComponent(const Runtime::GameObject* obj, const Runtime::Type& type) {
  return obj && FindByType(obj, type) != nullptr;
}

void GameObjectExtensions::SetLayerRecursively(Runtime::GameObject* obj, int layer) {
  if (!obj) return;
  obj->SetLayer(layer);
  Runtime::Transform* t = obj->transform();
  // Each call sets its own object before descending, so recursion depth equals the depth of the
  // hierarchy.
  for (int i = 0; i < t->childCount(); ++i) SetLayerRecursively(t->GetChild(i)->gameObject(), layer);
}
