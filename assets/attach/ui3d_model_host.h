// What an attach needs of the UI 3D model that shows it (the model lives in
// the UI layer above): take a loaded instance into UI mode, or put it back.
#pragma once

namespace Runtime {
class GameObject;
}

namespace Game {

class IUI3DModelHost {
 public:
  virtual ~IUI3DModelHost() = default;
  virtual void OnAddGameobject(Runtime::GameObject* object) = 0;
  virtual void OnRemoveGameObject(Runtime::GameObject* object) = 0;
};

}  // namespace Game
