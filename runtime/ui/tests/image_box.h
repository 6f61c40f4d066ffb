// Test helper: a raycast-target image of `size` centred at screen point `at`.
#pragma once

#include "runtime/scene/game_object.h"
#include "runtime/ui/canvas_renderer.h"
#include "runtime/ui/image.h"
#include "runtime/ui/rect_transform.h"

namespace RuntimeTest {

inline Runtime::GameObject* ImageBox(const char* name, Runtime::GameObject* parent, Runtime::Vector2 size,
                                     Runtime::Vector2 at) {
  Runtime::GameObject* go = Runtime::GameObject::Create(name);
  go->AddComponent<Runtime::RectTransform>()->SetSizeDelta(size);
  // Parenting keeps the local values, so the position has to be set afterwards. Set first, (100,
  // 100) under a root at (500, 500) would end up at (600, 600). A null parent leaves the box at
  // the top level.
  if (parent) go->transform()->SetParent(parent->transform(), false);
  go->transform()->SetPosition({at.x, at.y, 0});
  go->AddComponent<Runtime::UI::CanvasRenderer>();
  go->AddComponent<Runtime::UI::Image>();
  return go;
}

}  // namespace RuntimeTest
