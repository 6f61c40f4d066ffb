// Small utilities of the module engine.
#pragma once

#include "runtime/scene/game_object.h"

namespace SrpEngine {

class ObjectUtility {
 public:
  // The object's T, added when it has none; null for no object.
  template <class T>
  static T* GetOrAddComponent(Runtime::GameObject* obj) {
    return obj ? obj->GetOrAddComponent<T>() : nullptr;
  }
};

class RenderPipelineUtil {
 public:
  // Editor hook for scene objects and materials; does nothing in the player.
  static void TryUseEditorShaderInEditorAbMode(Runtime::Object*) {}
};

}  // namespace SrpEngine
