// Boxes placed for casts, and a fresh engine to place them in.
#pragma once

#include "runtime/physics/physics.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"
#include "runtime/tests/test_engine.h"

namespace RuntimeTest {

// A box collider of that size on a new object at the position, its pose synced.
inline Runtime::BoxCollider* PlaceBox(const char* name, Runtime::Vector3 position, Runtime::Vector3 size,
                                      int layer = 0) {
  Runtime::GameObject* go = Runtime::GameObject::Create(name);
  go->SetLayer(layer);
  go->transform()->SetPosition(position);
  auto* box = go->AddComponent<Runtime::BoxCollider>();
  box->size = size;
  box->SyncTransform();
  return box;
}

class PhysicsFixture : public EngineTest {
 protected:
  Runtime::BoxCollider* Box(Runtime::Vector3 position, Runtime::Vector3 size, int layer = 0) {
    return PlaceBox("box", position, size, layer);
  }
};

}  // namespace RuntimeTest
