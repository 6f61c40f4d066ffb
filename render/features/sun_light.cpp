/*
 * Searches the scene by path in order of preference, afresh on each call, so no pointer to the sun
 * is kept.
 */
#include "render/features/sun_light.h"

namespace Qel::Rendering::SRP {

Runtime::GameObject* FindSunLightObject() {
  static const char* const kPaths[] = {"weath/sun", "Main/weath/sun", "Main/Hero light", "Main/Lights/Directional Light"};
  for (const char* path : kPaths)
    if (Runtime::GameObject* go = Runtime::GameObject::Find(path)) return go;
  return nullptr;
}

}  // namespace Qel::Rendering::SRP
