/*
 * Builds the filtering, drawing and culling inputs for the pipeline's draws, picks the main light,
 * blits the final image to the screen and caches device facts. The builders read the camera,
 * quality, optimisation and light values from the PipelineContext, so those must be set for the
 * current camera before a call. CreateDrawingSettings leans on the sort override and the tag
 * widening, and BlitToBackBuffer binds the screen before BlitInDrawMesh draws and executes. The
 * tag set, the quad and the device answers are static state that outlives a call.
 */
#include "render/pipeline/pipeline_util.h"

#include <algorithm>

#include "render/pipeline/pipeline_asset.h"
#include "render/pipeline/render_target.h"
#include "render/pipeline/shader_constants.h"
#include "runtime/log.h"
#include "runtime/render/light.h"
#include "runtime/render/render_pipeline.h"
#include "runtime/render/shader_property_ids.h"
#include "runtime/render/system_info.h"

namespace Qel::Rendering::SRP {

using Runtime::CullingOptions;
using Runtime::PerObjectData;
using Runtime::SortingCriteria;
using Runtime::SystemInfo;

// ---- drawing, filtering and culling ----

std::uint32_t RenderPipelineUtil::QualityLimitedDefaultLayers(const PipelineContext& pipelineContext) {
  using namespace RenderingLayerMask;
  // Tested before the quality level, so a UI camera keeps all three bits (0xE0) even at Low. For
  // other cameras each step down drops one bit: 0xE0, 0xC0, 0x80, 0.
  if (pipelineContext.isUIcamera) return DefaultLimitInPQ | DefaultLimitInGQ | DefaultLimitInNQ;
  switch (pipelineContext.quality.qualityLevel) {
    case SRPQualityLevel::Perfect: return DefaultLimitInPQ | DefaultLimitInGQ | DefaultLimitInNQ;
    case SRPQualityLevel::Good: return DefaultLimitInGQ | DefaultLimitInNQ;
    case SRPQualityLevel::Normal: return DefaultLimitInNQ;
    case SRPQualityLevel::Low: break;
  }
  return None;
}

Runtime::FilteringSettings RenderPipelineUtil::CreateFilteringSettings(
    const PipelineContext& pipelineContext, Runtime::RenderQueueRange renderQueueRange, int layerMask,
    std::uint32_t renderingLayerMask) {
  // At Good, a mask of 0x1 becomes 0xC1. A mask without Default, such as EarlyZ alone, passes
  // unchanged and so is not affected by quality.
  if (renderingLayerMask & RenderingLayerMask::Default)
    renderingLayerMask |= QualityLimitedDefaultLayers(pipelineContext);
  Runtime::FilteringSettings filtering(renderQueueRange, layerMask, renderingLayerMask);
  filtering.excludeMotionVectorObjects = false;
  return filtering;
}

void RenderPipelineUtil::TryGetOptimizeSortingCriteria(const PipelineContext& pipelineContext,
                                                       SortingCriteria& sortingCriteria) {
  const auto& sort = pipelineContext.optimize.sortSettting;
  if (!sort.useSortOptimize) return;
  // The match is on the whole value, so a common criteria with one extra bit is left alone. The
  // else matters too: if the asset's opaque value were 23, a second independent test would take it
  // for the common transparent criteria and replace it again.
  if (sortingCriteria == SortingCriteria::CommonOpaque)
    sortingCriteria = static_cast<SortingCriteria>(sort.opaqueSortingCriteria);
  else if (sortingCriteria == SortingCriteria::CommonTransparent)
    sortingCriteria = static_cast<SortingCriteria>(sort.transparentSortingCriteria);
}

namespace {

// Adds the id to the set; false when it was there already.
bool Insert(std::vector<int>& set, int id) {
  if (std::find(set.begin(), set.end(), id) != set.end()) return false;
  set.push_back(id);
  return true;
}

}  // namespace

void RenderPipelineUtil::MagicShaderTag(TagList& shaderTagIdList) {
  shaderTagSet.clear();
  std::size_t kept = 0;
  bool hasForward = false;
  // Compacts in place: kept never runs ahead of the element being read, so no unread tag is
  // overwritten. Forward, DepthOnly, Forward becomes Forward, DepthOnly with kept at 2, and the
  // three extra tags then make five.
  for (const Runtime::ShaderTagId tag : shaderTagIdList) {
    if (!Insert(shaderTagSet, tag.id)) continue;
    hasForward = hasForward || tag == ShaderTagIds::Forward;
    shaderTagIdList[kept++] = tag;
  }
  // The leftover tail has to go before anything is appended, or the new tags would land behind
  // stale duplicates.
  shaderTagIdList.resize(kept);
  if (!hasForward) return;
  for (const Runtime::ShaderTagId& tag :
       {ShaderTagIds::MapPhongForward, ShaderTagIds::RolePhongForward, ShaderTagIds::UnlitForward})
    if (Insert(shaderTagSet, tag.id)) shaderTagIdList.push_back(tag);
}

Runtime::DrawingSettings RenderPipelineUtil::CreateDrawingSettings(const PipelineContext& pipelineContext,
                                                                   TagList& shaderTagIdList,
                                                                   SortingCriteria sortingCriteria,
                                                                   bool isMagicShaderTag) {
  // Must come before front() below, which is undefined on an empty vector.
  if (shaderTagIdList.empty()) {
    Runtime::Debug::LogError("CreateDrawingSettings Error!");
    return {};
  }
  TryGetOptimizeSortingCriteria(pipelineContext, sortingCriteria);
  const Runtime::Camera* camera = pipelineContext.camera.Get();
  Runtime::SortingSettings sorting(camera);
  sorting.criteria = sortingCriteria;

  Runtime::DrawingSettings drawing(shaderTagIdList.front(), sorting);
  drawing.mainLightIndex = pipelineContext.mainLightIndex;
  drawing.enableDynamicBatching = true;
  drawing.enableInstancing = !camera || camera->cameraType() != Runtime::CameraType::Preview;
  drawing.perObjectData = PerObjectData::LightProbe | PerObjectData::ReflectionProbes |
                          PerObjectData::Lightmaps | PerObjectData::LightData;
  if (pipelineContext.additionalLightCount > 0)
    drawing.perObjectData = drawing.perObjectData | PerObjectData::LightIndices;

  // Changes the caller's own list. The first tag was already given to the constructor above, which
  // is fine because widening keeps first-seen order and never moves element 0; the loop therefore
  // starts at pass 1.
  if (isMagicShaderTag) MagicShaderTag(shaderTagIdList);
  for (std::size_t i = 1; i < shaderTagIdList.size(); ++i)
    drawing.SetShaderPassName(static_cast<int>(i), shaderTagIdList[i]);
  return drawing;
}

Runtime::CullingResults RenderPipelineUtil::GetCullingResults(PipelineContext& pipelineContext,
                                                              bool isSimpleCull) {
  const Runtime::Camera* camera = pipelineContext.camera.Get();
  Runtime::CullingParameters parameters;
  // A camera that cannot cull (disabled, or no target size) sees nothing
  // and so draws nothing; the frame goes on.
  if (!camera || !pipelineContext.context || !camera->TryGetCullingParameters(parameters)) return {};
  if (isSimpleCull) {
    parameters.cullingOptions = CullingOptions::None;
  } else {
    // Gathers the options to switch off and clears them together, so whatever else the camera
    // asked for is kept.
    CullingOptions off =
        CullingOptions::OcclusionCull | CullingOptions::Stereo | CullingOptions::ShadowCasters;
    if (pipelineContext.isUIcamera)
      off = off | CullingOptions::NeedsLighting | CullingOptions::NeedsReflectionProbes;
    parameters.cullingOptions = parameters.cullingOptions & ~off;
  }
  return pipelineContext.context->Cull(parameters);
}

std::int32_t RenderPipelineUtil::GetMainLightIndex(const PipelineContext& pipelineContext) {
  return GetMainLightIndex(pipelineContext.visibleLights, Runtime::RenderSettings::sun());
}

std::int32_t RenderPipelineUtil::GetMainLightIndex(std::span<const Runtime::VisibleLight> visibleLights,
                                                   const Runtime::Light* sun) {
  std::int32_t brightest = -1;
  float brightestIntensity = 0.0f;
  for (std::size_t i = 0; i < visibleLights.size(); ++i) {
    const Runtime::VisibleLight& visible = visibleLights[i];
    const Runtime::Light* light = visible.light.Get();
    // This test precedes the sun test, so a sun that is not directional is not chosen. Skipping
    // gone lights also means a null sun matches nothing.
    if (!light || visible.lightType != Runtime::LightType::Directional) continue;
    // The sun wins at once, even over brighter lights. With directional intensities 1, 2, 2 the
    // result is index 1, but index 0 if the first is the sun.
    if (light == sun) return static_cast<std::int32_t>(i);
    // Strictly brighter: the first of equal lights wins, and 0 never does.
    if (light->intensity() > brightestIntensity) {
      brightestIntensity = light->intensity();
      brightest = static_cast<std::int32_t>(i);
    }
  }
  return brightest;
}

// ---- the final blit ----

void RenderPipelineUtil::BlitToBackBuffer(PipelineContext& pipelineContext, Runtime::CommandBuffer& cmd,
                                          const Runtime::TargetId& colorRT, Runtime::Material* material) {
  // Both branches write the keyword, since otherwise it would keep whatever state was set earlier.
  if (SystemInfo::mainDisplayNeedsSrgbConversion())
    cmd.EnableShaderKeyword(ShaderKeywordStrings::LinearToSRGBConversion);
  else
    cmd.DisableShaderKeyword(ShaderKeywordStrings::LinearToSRGBConversion);
  const Runtime::TargetId screen = Runtime::TargetId::CameraTarget();
  // Recorded ahead of the call below, because that call also executes the buffer.
  RenderTarget::WrapperTarget(cmd, screen, RenderBufferAction::ColorOnlyStore(), screen,
                              RenderBufferAction::DepthNoLoadNoStore());
  BlitInDrawMesh(pipelineContext, cmd, colorRT, material);
}

void RenderPipelineUtil::BlitInDrawMesh(PipelineContext& pipelineContext, Runtime::CommandBuffer& cmd,
                                        const Runtime::TargetId& colorRT, Runtime::Material* material) {
  static const int mainTexId = Runtime::ShaderPropertyIds::PropertyToID("_MainTex");
  const Runtime::Camera* camera = pipelineContext.camera.Get();
  // Leaves before recording anything; the buffer is then not executed either, including what the
  // caller put in it.
  if (!camera || !pipelineContext.context) return;
  const Runtime::Matrix4x4 identity(1.0f);
  cmd.SetGlobalTexture(mainTexId, colorRT);
  // The quad's corners are already in clip space, so identity matrices pass them through
  // untouched. The camera's matrices are set again after the draw so that later draws do not
  // inherit these.
  cmd.SetViewProjectionMatrices(identity, identity);
  cmd.SetViewport(camera->pixelRect());
  cmd.DrawMesh(RenderingUtils::fullscreenMesh(), identity, material, 0, -1);
  cmd.SetViewProjectionMatrices(camera->worldToCameraMatrix(), camera->projectionMatrix());
  pipelineContext.context->ExecuteCommandBuffer(cmd);
}

Runtime::Mesh* RenderingUtils::fullscreenMesh() {
  static Runtime::Ref<Runtime::Mesh> s_FullscreenMesh;
  if (s_FullscreenMesh) return s_FullscreenMesh.Get();
  auto* mesh = Runtime::New<Runtime::Mesh>("Fullscreen Quad");
  mesh->SetVertices({{-1.0f, -1.0f, 0.0f}, {-1.0f, 1.0f, 0.0f}, {1.0f, -1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}});
  mesh->SetUVs(0, {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}});
  // Corners run bottom left, top left, bottom right, top right. The two triangles share the edge
  // between 1 and 2 and wind the same way, so face culling treats both alike.
  mesh->SetTriangles({0, 1, 2, 2, 1, 3});
  // Has to follow the setters, as the mesh data is no longer readable afterwards.
  mesh->UploadMeshData(true);
  s_FullscreenMesh = mesh;
  return mesh;
}

// ---- device facts ----

template <class Ask>
bool SystemInfos::Answer(Cached& cached, Ask ask) {
  // The optional tells "not asked yet" from a stored false, so a negative answer is not asked for
  // again.
  if (!cached) cached = ask();
  return *cached;
}

bool SystemInfos::IsSupportGPUDriven() {
  // The simulator flag is tested first and its false is not cached, so clearing the flag brings
  // back the device's real answer.
  return !s_isSimulator && Answer(s_IsSupportGPUDriven, [] {
    return SystemInfo::supportsComputeShaders() && SystemInfo::maxComputeBufferInputsVertex() >= 4;
  });
}

bool SystemInfos::IsSupportsAsyncCompute() {
  return !s_isSimulator && Answer(s_supportsAsyncCompute, [] { return SystemInfo::supportsAsyncCompute(); });
}

bool SystemInfos::IsUseLoadSoreActions() {
  return !s_isSimulator && Answer(s_useLoadStoreActions, [] { return SystemInfo::usesLoadStoreActions(); });
}

bool SystemInfos::IsSupportsAsyncGPUReadback() {
  return !s_isSimulator &&
         Answer(s_supportsAsyncGPUReadback, [] { return SystemInfo::supportsAsyncGPUReadback(); });
}

bool SystemInfos::IsSupportsInstancing() {
  // The simulator does not change instancing.
  return Answer(s_supportsInstancing, [] { return SystemInfo::supportsInstancing(); });
}

void SystemInfos::Reset() {
  s_isSimulator = false;
  // Emptying the optionals, rather than storing false, makes the next query ask the engine again.
  s_IsSupportGPUDriven = s_supportsAsyncCompute = s_useLoadStoreActions = s_supportsAsyncGPUReadback =
      s_supportsInstancing = std::nullopt;
}

}  // namespace Qel::Rendering::SRP
