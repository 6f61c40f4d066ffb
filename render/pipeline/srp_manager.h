// Temporary render textures lent to the Lua game and to scene components,
// sized in percent of the current camera's render size. Every lent texture
// is remembered and taken back when the game stops. Main thread only.
#pragma once

#include <vector>

#include "render/pipeline/pipeline_settings.h"
#include "render/pipeline/srp_pools.h"
#include "runtime/render/render_texture.h"

namespace Qel::Rendering::SRP {

class SRPManager : public Singleton<SRPManager> {
 public:
  static SRPManager& Instance() { return Singleton<SRPManager>::Instance(); }

  // The arguments come from downloaded scripts: a size that is not an
  // RtDimensionSize, depth bits other than 0, 16, 24 or 32, or a format
  // that is not a ColorRtForamt value is refused with an error line and null.
  Runtime::RenderTexture* GetTemporaryRT(int rtDimensionSize, int depthBufferBits = 0,
                                         int rtFormat = static_cast<int>(Runtime::RenderTextureFormat::Default));
  Runtime::RenderTexture* GetTemporaryRT(RtDimensionSize size, int depthBufferBits,
                                         Runtime::RenderTextureFormat format) {
    return GetTemporaryRT(static_cast<int>(size), depthBufferBits, static_cast<int>(format));
  }
  // Null is ignored; a texture this manager has not lent (or already took
  // back) is refused with an error line.
  void ReleaseTemporaryRT(Runtime::RenderTexture* texture);
  void ReleaseAllRTs();
  void OnGameStop() { ReleaseAllRTs(); }
  void DisposeAllTerrains() {}

  // Lent and not yet given back, in lending order.
  const std::vector<Runtime::Ref<Runtime::RenderTexture>>& renderTexturesList() const { return renderTexturesList_; }

 private:
  friend class Vantor::Singleton<SRPManager>;
  SRPManager() = default;

  std::vector<Runtime::Ref<Runtime::RenderTexture>> renderTexturesList_;
};

}  // namespace Qel::Rendering::SRP
