#include "runtime/ui/event_system.h"

#include <vector>

#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"

namespace Runtime::UI {
namespace {

int g_clicks = 0;

bool Receives(Component* c) { return c->isActiveAndEnabled() && dynamic_cast<IPointerClickHandler*>(c); }

}  // namespace

bool EventSystem::InjectClick(GameObject* target) {
  if (!target || !target->activeInHierarchy()) return false;
  for (Transform* t = target->transform(); t; t = t->parent()) {
    GameObject* go = t->gameObject();
    std::vector<Ref<Component>> handlers;
    for (Component* c : go->components())
      if (Receives(c)) handlers.emplace_back(c);
    if (handlers.empty()) continue;
    // A handler may destroy or disable the others: each is asked again.
    for (const Ref<Component>& ref : handlers) {
      Component* c = ref.Get();
      if (c && Receives(c)) dynamic_cast<IPointerClickHandler*>(c)->OnPointerClick();
    }
    ++g_clicks;
    return true;
  }
  return false;
}

int EventSystem::clickCount() { return g_clicks; }

}  // namespace Runtime::UI
