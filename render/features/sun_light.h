// The scene's sun object, which the planar and projected shadows point
// along. Main thread only.
#pragma once

#include "runtime/scene/game_object.h"

namespace Qel::Rendering::SRP {

// The first active scene object among "weath/sun", "Main/weath/sun",
// "Main/Hero light" and "Main/Lights/Directional Light"; null when none is.
Runtime::GameObject* FindSunLightObject();

}  // namespace Qel::Rendering::SRP
