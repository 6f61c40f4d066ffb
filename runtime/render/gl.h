// The low-level graphics helpers a render pipeline asks about the device's
// clip-space conventions. Main thread only.
#pragma once

#include "runtime/math.h"

namespace Runtime {

class GL {
 public:
  // The projection as the device's shaders need it, from a projection in
  // the engine's convention (depth -1..1 near to far, +Y up):
  // - a reversed-depth device maps near to 1 and far to 0;
  // - otherwise Metal and Vulkan map depth 0..1, OpenGL ES and the rest keep -1..1;
  // - rendering into a texture on a device whose texture origin is at the
  //   top flips Y, so the image lands the right way up.
  // Asks SystemInfo for the device type, reversed depth and UV origin.
  static Matrix4x4 GetGPUProjectionMatrix(const Matrix4x4& projection, bool renderIntoTexture);
};

}  // namespace Runtime
