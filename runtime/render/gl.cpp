#include "runtime/render/gl.h"

#include "runtime/render/system_info.h"

namespace Runtime {

Matrix4x4 GL::GetGPUProjectionMatrix(const Matrix4x4& projection, bool renderIntoTexture) {
  Matrix4x4 m = projection;
  // glm is column-major: m[c][r]. Rows 1 (y), 2 (z) and 3 (w) are rewritten.
  if (renderIntoTexture && SystemInfo::graphicsUVStartsAtTop())
    for (int c = 0; c < 4; ++c) m[c][1] = -m[c][1];
  const GraphicsDeviceType device = SystemInfo::graphicsDeviceType();
  float zScale = 1.0f, wScale = 0.0f;  // z' = zScale * z + wScale * w
  if (SystemInfo::usesReversedZBuffer()) {
    zScale = -0.5f;
    wScale = 0.5f;
  } else if (device == GraphicsDeviceType::Metal || device == GraphicsDeviceType::Vulkan) {
    zScale = 0.5f;
    wScale = 0.5f;
  }
  for (int c = 0; c < 4; ++c) m[c][2] = zScale * m[c][2] + wScale * m[c][3];
  return m;
}

}  // namespace Runtime
