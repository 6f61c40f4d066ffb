/*
 * Lends pool textures to callers that pass plain integers, and keeps a list of what is out.
 * GetTemporaryRT adds to that list, and a texture can be given back singly only while it is on it.
 * ReleaseAllRTs returns whatever is still lent.
 */
#include "render/pipeline/srp_manager.h"

#include <algorithm>

#include "render/pipeline/render_textures.h"
#include "runtime/log.h"

namespace Qel::Rendering::SRP {

using Runtime::RenderTexture;

// Each integer is checked before it is cast to its enum. A bad one is logged and gives null before
// the pool is touched.
RenderTexture* SRPManager::GetTemporaryRT(int rtDimensionSize, int depthBufferBits, int rtFormat) {
  if (!IsRtDimensionSize(rtDimensionSize)) {
    Runtime::Debug::LogError(
        Runtime::Format("[SRPManager] GetTemporaryRT: {0} is not a render-texture size", rtDimensionSize));
    return nullptr;
  }
  if (depthBufferBits != 0 && depthBufferBits != 16 && depthBufferBits != 24 && depthBufferBits != 32) {
    Runtime::Debug::LogError(
        Runtime::Format("[SRPManager] GetTemporaryRT: {0} is not a depth-buffer size", depthBufferBits));
    return nullptr;
  }
  if (!IsColorRtForamt(rtFormat)) {
    Runtime::Debug::LogError(Runtime::Format("[SRPManager] GetTemporaryRT: {0} is not a colour format", rtFormat));
    return nullptr;
  }
  const auto format = RenderTextures::GetRenderTextureFormat(static_cast<ColorRtForamt>(rtFormat), false);
  const auto size = static_cast<RtDimensionSize>(rtDimensionSize);
  // The same single-precision sizes as every other pipeline target.
  Runtime::RenderTextureDesc desc = RenderTextures::GetColorRtDescriptor(PipelineContext{}, size, false);
  // Replaces the format that came from the empty context's quality settings, so it must follow the
  // descriptor call.
  desc.colorFormat = format;
  desc.depthBufferBits = depthBufferBits;
  RenderTexture* texture = RenderTexture::GetTemporary(desc, "SRPManager");
  // A null from the pool is returned to the caller but not recorded.
  if (texture) renderTexturesList_.emplace_back(texture);
  return texture;
}

void SRPManager::ReleaseTemporaryRT(RenderTexture* texture) {
  if (!texture) return;
  auto it = std::find(renderTexturesList_.begin(), renderTexturesList_.end(), texture);
  // Also catches a second release of the same texture: the first took it off the list, so the pool
  // does not get it twice.
  if (it == renderTexturesList_.end()) {
    Runtime::Debug::LogError(Runtime::Format("[SRPManager] ReleaseTemporaryRT: {0} was not lent by SRPManager",
                                             texture->name().empty() ? Runtime::Format("#{0}", texture->GetInstanceID())
                                                                     : texture->name()));
    return;
  }
  renderTexturesList_.erase(it);
  RenderTexture::ReleaseTemporary(texture);
}

void SRPManager::ReleaseAllRTs() {
  std::vector<Runtime::Ref<RenderTexture>> lent;
  // The member list is empty before the first release, so a texture in this batch can no longer be
  // released singly. References that have become empty are skipped.
  lent.swap(renderTexturesList_);
  for (const auto& texture : lent)
    if (texture) RenderTexture::ReleaseTemporary(texture.Get());
}

}  // namespace Qel::Rendering::SRP
