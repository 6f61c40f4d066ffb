// Every render-texture description of the pipeline: sizes in percent of
// the current camera's render size, colour formats with their fallbacks,
// depth bits by camera kind, the device's format support asked once per
// format, and the temporary textures taken from the engine's pool.
// Main thread only.
#pragma once

#include <string>

#include "render/pipeline/pipeline_context.h"
#include "runtime/render/render_texture.h"

namespace Qel::Rendering::SRP {

class RenderTextures {
 public:
  using Format = Runtime::RenderTextureFormat;
  using Desc = Runtime::RenderTextureDesc;

  // Percent of Cameras' current size, in single precision and truncated,
  // so that most percentages come out one pixel short (80 % of 1920 is 1535).
  static void GetRenderTextureSize(RtDimensionSize size, int& width, int& height);

  // The format itself, or its fallback when alpha is needed or the device
  // cannot render to it. Every chain ends on a format the device supports
  // or on Default.
  static Format GetRenderTextureFormat(ColorRtForamt colorFormat, bool isNeedAlpha);
  static Format GetRenderTextureFormat(Format format, bool isNeedAlpha);
  // The device's answer, asked once per format for the process.
  static bool SupportsRenderTextureFormat(Format format);
  static void ClearSystemInfoCache();

  static int GetDepthBit(const PipelineContext& context);

  static Desc GetColorRtDescriptor(const PipelineContext& context, int width, int height, bool needAlpha);
  static Desc GetColorRtDescriptor(const PipelineContext& context, RtDimensionSize size, bool needAlpha);
  static Desc GetHDRColorRtDescriptor(const PipelineContext& context, int width, int height, bool needAlpha);
  static Desc GetHDRColorRtDescriptor(const PipelineContext& context, RtDimensionSize size, bool needAlpha);
  static Desc GetDepthRtDescriptor(const PipelineContext& context, int width, int height, int depthBufferBits);
  static Desc GetDepthRtDescriptor(const PipelineContext& context, RtDimensionSize size, int depthBufferBits);
  static Desc GetDepthRtDescriptor(const PipelineContext& context, int depthBufferBits);
  static Desc GetGPUDepthRtDescriptor(const PipelineContext& context, int width, int height, int depthBufferBits);
  static Desc GetGPUDepthRtDescriptor(const PipelineContext& context, RtDimensionSize size, int depthBufferBits);
  static Desc GetRWRtDescriptor(int width, int height);

  // Not named; the caller gives it back with ReleaseTemporary.
  static Runtime::RenderTexture* GetTemporary(RtDimensionSize size, int depthBufferBits, Format colorFormat);
  static void ReleaseTemporary(Runtime::RenderTexture* texture);
  // A named, clamped, point-filtered random-write texture, created at once.
  static Runtime::RenderTexture* GetRWTexture(int width, int height, const std::string& name);
  // 2048 wide, totalBytes / 8192 rows (at least one).
  static Runtime::RenderTexture* GetRWTexture(int totalBytes, const std::string& name);

  // How often the device was asked since start-up (the cache's check).
  static int supportQueries();

 private:
  static Desc Common(int width, int height, Format format, int depthBufferBits);
};

}  // namespace Qel::Rendering::SRP
