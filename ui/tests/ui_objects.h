// Scene objects with a rect transform, as UI screens are built of.
#pragma once

#include <string>

#include "runtime/scene/game_object.h"
#include "runtime/ui/rect_transform.h"

namespace UITest {

inline Runtime::GameObject* Child(Runtime::GameObject* parent, const std::string& name) {
  Runtime::GameObject* go = Runtime::GameObject::Create(name);
  go->AddComponent<Runtime::RectTransform>();
  if (parent) go->transform()->SetParent(parent->transform(), false);
  return go;
}

}  // namespace UITest
