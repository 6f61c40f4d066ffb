/*
 * Turns a size, a format request and a depth-bit count into a render-texture description, and
 * takes textures from the engine's pool with such descriptions. Percentage sizes are resolved
 * against Cameras at the moment of the call, so a description does not follow a later change of
 * camera size. The descriptor methods end in Common, and variants then overwrite single fields of
 * the copy they get back. Formats taken from the quality settings first pass through a fallback
 * chain, whose questions to the device go through a process-wide cache.
 */
#include "render/pipeline/render_textures.h"

#include <algorithm>
#include <map>

#include "render/pipeline/cameras.h"
#include "runtime/render/system_info.h"

namespace Qel::Rendering::SRP {

using Runtime::RenderTexture;

namespace {

// Built on first use, so it is ready even when called while another source file's statics are
// being initialised.
std::map<RenderTextures::Format, bool>& SupportCache() {
  static std::map<RenderTextures::Format, bool> cache;
  return cache;
}
// Counts questions put to the device, not calls; cache hits leave it alone.
int queries = 0;

// Whether a pixel is lost depends on how the product rounds. A size of 50 rounds to exactly 0.5,
// so 1920 gives 960, while 80 lands just below 0.8 and the final cast drops the fraction.
int Percent(RtDimensionSize size, int pixels) {
  // Kept in float on purpose: 0.01f is not exact, and the engine's sizes
  // depend on that rounding.
  const float scale = static_cast<float>(static_cast<int>(size)) * 0.01f;
  return static_cast<int>(scale * static_cast<float>(pixels));
}

}  // namespace

// Width and height are truncated separately, so the aspect ratio can differ slightly from the
// camera's.
void RenderTextures::GetRenderTextureSize(RtDimensionSize size, int& width, int& height) {
  width = Percent(size, Cameras::cameraWidth());
  height = Percent(size, Cameras::cameraHeight());
}

// The cast carries the number over unchanged, so both enums must give a format the same value.
RenderTextures::Format RenderTextures::GetRenderTextureFormat(ColorRtForamt colorFormat, bool isNeedAlpha) {
  return GetRenderTextureFormat(static_cast<Format>(colorFormat), isNeedAlpha);
}

// The alpha swap has to come before the support checks, because its result may need a fallback
// itself. RGB111110Float with alpha becomes ARGBHalf, and then Default if the device lacks
// ARGBHalf. Formats that no branch names are returned unchanged and without asking the device.
RenderTextures::Format RenderTextures::GetRenderTextureFormat(Format format, bool isNeedAlpha) {
  if (isNeedAlpha) {
    if (format == Format::RGB565) format = Format::Default;
    else if (format == Format::DefaultHDR || format == Format::RGB111110Float) format = Format::ARGBHalf;
  }
  // Each step down is checked too, so the chain only stops on a supported
  // format or on Default, the format every device renders to.
  if (format == Format::RGB111110Float && !SupportsRenderTextureFormat(format)) format = Format::DefaultHDR;
  // Not an else branch: it must also test the DefaultHDR that the line above may just have chosen.
  // Swapping the two would let that choice through unchecked.
  if (format == Format::DefaultHDR && !SupportsRenderTextureFormat(format)) format = Format::ARGBHalf;
  if ((format == Format::ARGBHalf || format == Format::RGB565) && !SupportsRenderTextureFormat(format))
    format = Format::Default;
  return format;
}

bool RenderTextures::SupportsRenderTextureFormat(Format format) {
  auto& cache = SupportCache();
  auto it = cache.find(format);
  // A stored false counts as an answer too, so an unsupported format is not asked about again.
  // Looking up with operator[] would insert false for a format never asked about.
  if (it != cache.end()) return it->second;
  ++queries;
  const bool supported = Runtime::SystemInfo::SupportsRenderTextureFormat(static_cast<int>(format));
  cache.emplace(format, supported);
  return supported;
}

// The next question about each format goes to the device again; the query counter keeps running.
void RenderTextures::ClearSystemInfoCache() {
  SupportCache().clear();
}

int RenderTextures::supportQueries() {
  return queries;
}

// The main camera's setting wins when a context is flagged as both kinds. A setting of 0 means no
// choice: a main camera with 0 falls through to 32, or to the UI bits if it is also the UI camera.
int RenderTextures::GetDepthBit(const PipelineContext& context) {
  const int mainBits = static_cast<int>(context.quality.mainCameraDepthBit);
  const int uiBits = static_cast<int>(context.quality.uiCameraDepthBit);
  if (context.isMainCamera && mainBits != 0) return mainBits;
  if (!context.isUIcamera) return 32;
  return uiBits != 0 ? uiBits : 32;
}

// Shared base: a single-sampled 2D texture without mips. enableRandomWrite keeps Desc's own
// default, so descriptors that need it set it on the result.
RenderTextures::Desc RenderTextures::Common(int width, int height, Format format, int depthBufferBits) {
  Desc d;
  d.width = width;
  d.height = height;
  d.colorFormat = format;
  d.depthBufferBits = depthBufferBits;
  d.msaaSamples = 1;
  d.dimension = Runtime::TextureDimension::Tex2D;
  d.volumeDepth = 1;
  d.useMipMap = false;
  d.autoGenerateMips = false;
  d.useDynamicScale = false;
  return d;
}

RenderTextures::Desc RenderTextures::GetColorRtDescriptor(const PipelineContext& context, int width, int height,
                                                          bool needAlpha) {
  // Zero depth bits make this a colour-only target; a depth target needs its own description.
  return Common(width, height, GetRenderTextureFormat(context.quality.colorFormat, needAlpha), 0);
}

RenderTextures::Desc RenderTextures::GetColorRtDescriptor(const PipelineContext& context, RtDimensionSize size,
                                                          bool needAlpha) {
  int w = 0, h = 0;
  GetRenderTextureSize(size, w, h);
  return GetColorRtDescriptor(context, w, h, needAlpha);
}

RenderTextures::Desc RenderTextures::GetHDRColorRtDescriptor(const PipelineContext& context, int width, int height,
                                                             bool needAlpha) {
  Desc d = GetColorRtDescriptor(context, width, height, needAlpha);
  const PipelineQualitySetting& q = context.quality;
  // Resolved again from the raw setting, not from d.colorFormat, so a fallback chosen for the
  // ordinary format cannot affect the HDR one. With isHDR off the result equals
  // GetColorRtDescriptor's.
  d.colorFormat = GetRenderTextureFormat(q.isHDR ? q.hdrColorFormat : q.colorFormat, needAlpha);
  return d;
}

RenderTextures::Desc RenderTextures::GetHDRColorRtDescriptor(const PipelineContext& context, RtDimensionSize size,
                                                             bool needAlpha) {
  int w = 0, h = 0;
  GetRenderTextureSize(size, w, h);
  return GetHDRColorRtDescriptor(context, w, h, needAlpha);
}

RenderTextures::Desc RenderTextures::GetDepthRtDescriptor(const PipelineContext&, int width, int height,
                                                          int depthBufferBits) {
  return Common(width, height, Format::Depth, depthBufferBits);
}

RenderTextures::Desc RenderTextures::GetDepthRtDescriptor(const PipelineContext& context, RtDimensionSize size,
                                                          int depthBufferBits) {
  int w = 0, h = 0;
  GetRenderTextureSize(size, w, h);
  return GetDepthRtDescriptor(context, w, h, depthBufferBits);
}

RenderTextures::Desc RenderTextures::GetDepthRtDescriptor(const PipelineContext& context, int depthBufferBits) {
  return GetDepthRtDescriptor(context, Cameras::cameraWidth(), Cameras::cameraHeight(), depthBufferBits);
}

RenderTextures::Desc RenderTextures::GetGPUDepthRtDescriptor(const PipelineContext&, int width, int height,
                                                             int depthBufferBits) {
  // Depth is kept here as a plain single-channel float colour, which together with random write
  // lets a compute shader write it.
  Desc d = Common(width, height, Format::RFloat, depthBufferBits);
  d.enableRandomWrite = true;
  return d;
}

RenderTextures::Desc RenderTextures::GetGPUDepthRtDescriptor(const PipelineContext& context, RtDimensionSize size,
                                                             int depthBufferBits) {
  int w = 0, h = 0;
  GetRenderTextureSize(size, w, h);
  return GetGPUDepthRtDescriptor(context, w, h, depthBufferBits);
}

RenderTextures::Desc RenderTextures::GetRWRtDescriptor(int width, int height) {
  // This asks about random write, whereas SupportCache holds answers about rendering, so the two
  // must not share entries. The device is asked on each call.
  const bool half = Runtime::SystemInfo::SupportsRandomWriteOnRenderTextureFormat(static_cast<int>(Format::RHalf));
  Desc d = Common(width, height, half ? Format::RHalf : Format::RFloat, 0);
  d.enableRandomWrite = true;
  return d;
}

// colorFormat is used as given; a caller that wants the fallbacks runs it through
// GetRenderTextureFormat first.
RenderTexture* RenderTextures::GetTemporary(RtDimensionSize size, int depthBufferBits, Format colorFormat) {
  int w = 0, h = 0;
  GetRenderTextureSize(size, w, h);
  return RenderTexture::GetTemporary(Common(w, h, colorFormat, depthBufferBits), "RenderTextures");
}

void RenderTextures::ReleaseTemporary(RenderTexture* texture) {
  if (texture) RenderTexture::ReleaseTemporary(texture);
}

RenderTexture* RenderTextures::GetRWTexture(int width, int height, const std::string& name) {
  RenderTexture* texture = RenderTexture::GetTemporary(GetRWRtDescriptor(width, height), name);
  // The pool may return null, so this check has to precede the setters; callers must expect null
  // as well.
  if (!texture) return nullptr;
  texture->SetName(name);
  texture->SetWrapMode(Runtime::TextureWrapMode::Clamp);
  texture->SetFilterMode(Runtime::FilterMode::Point);
  texture->Create();
  return texture;
}

RenderTexture* RenderTextures::GetRWTexture(int totalBytes, const std::string& name) {
  // Without the max, fewer than 8192 bytes would ask for a texture of no height: 5000 / 8192 is 0,
  // raised to 1.
  return GetRWTexture(2048, std::max(1, totalBytes / 8192), name);
}

}  // namespace Qel::Rendering::SRP
