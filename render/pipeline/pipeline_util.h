// What every pass and feature of the pipeline shares besides the shader
// constants: the shader pass tags, the drawing, filtering and culling
// builders, the back-buffer blit, the full-screen quad, the cached device
// facts and the pipeline's object-name cache. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/object_names.h"
#include "render/pipeline/pipeline_context.h"
#include "render/pipeline/srp_pools.h"
#include "runtime/render/mesh.h"
#include "runtime/render/command_buffer.h"
#include "runtime/render/culling.h"

namespace Qel::Rendering::SRP {

// Pass tags ("LightMode" values), interned once; the Parts that draw name
// the ones they use.
struct ShaderTagIds {
  using Tag = Runtime::ShaderTagId;
  static inline const Tag SRPDefaultUnlit{"SRPDefaultUnlit"};
  static inline const Tag DepthOnly{"DepthOnly"};
  static inline const Tag BaseOnly{"BaseOnly"};
  static inline const Tag Forward{"Forward"};
  static inline const Tag MapPhongForward{"MapPhongForward"};
  static inline const Tag RolePhongForward{"RolePhongForward"};
  static inline const Tag UnlitForward{"UnlitForward"};
  static inline const Tag Outline{"Outline"};
  static inline const Tag PlanarShadow{"PlanarShadow"};
  static inline const Tag RoleOcclusion{"RoleOcclusion"};
  static inline const Tag ToonMask{"ToonMask"};
  static inline const Tag ToonMaskEditor{"ToonMaskEditor"};
  static inline const Tag MotionVectors{"MotionVectors"};
};

// The builders every draw goes through, and the final blit.
class RenderPipelineUtil {
 public:
  using TagList = std::vector<Runtime::ShaderTagId>;

  // The bits added to a rendering-layer mask that holds Default: all three
  // quality-limited default layers at Perfect and for UI cameras, GQ + NQ
  // at Good, NQ at Normal, none at Low.
  static std::uint32_t QualityLimitedDefaultLayers(const PipelineContext& pipelineContext);
  // Filters by queue range, layers and rendering layers (widened as above
  // when the mask holds Default); motion-vector objects are not excluded.
  static Runtime::FilteringSettings CreateFilteringSettings(const PipelineContext& pipelineContext,
                                                            Runtime::RenderQueueRange renderQueueRange,
                                                            int layerMask, std::uint32_t renderingLayerMask);
  // The list's tags as passes 0.. sorted for the current camera, with the
  // context's main light, dynamic batching, instancing (not for preview
  // cameras) and the per-object data the lights need. With
  // isMagicShaderTag the caller's list is widened first (MagicShaderTag).
  // An empty list logs "CreateDrawingSettings Error!" and draws nothing.
  static Runtime::DrawingSettings CreateDrawingSettings(const PipelineContext& pipelineContext,
                                                        TagList& shaderTagIdList,
                                                        Runtime::SortingCriteria sortingCriteria,
                                                        bool isMagicShaderTag);
  // Under the sort optimisation, exactly the common opaque (59) and common
  // transparent (23) criteria are replaced by the asset's; others stay.
  static void TryGetOptimizeSortingCriteria(const PipelineContext& pipelineContext,
                                            Runtime::SortingCriteria& sortingCriteria);
  // Rewrites the list in place to its distinct tags in first-seen order,
  // plus, when it holds "Forward", the missing ones of "MapPhongForward",
  // "RolePhongForward" and "UnlitForward". A second call changes nothing.
  static void MagicShaderTag(TagList& shaderTagIdList);
  // Culls the current camera on the frame's render context: with no options
  // for a simple cull, else the camera's without occlusion, stereo and
  // shadow casters (and for a UI camera without lighting and reflection
  // probes). A camera that cannot cull gets empty results.
  static Runtime::CullingResults GetCullingResults(PipelineContext& pipelineContext,
                                                   bool isSimpleCull = false);
  // The current camera's main light among its visible lights: the scene's
  // sun when it is one of them, else the first of the strictly brightest
  // directional lights (intensity above 0), else -1.
  static std::int32_t GetMainLightIndex(const PipelineContext& pipelineContext);
  // The same rule over a list in culling order; gone lights are skipped.
  static std::int32_t GetMainLightIndex(std::span<const Runtime::VisibleLight> visibleLights,
                                        const Runtime::Light* sun);

  // The final blit: "_LINEAR_TO_SRGB_CONVERSION" as the main display needs
  // it, the back buffer bound colour-store / depth-nothing, then
  // BlitInDrawMesh. The caller gives the buffer back to the pool.
  static void BlitToBackBuffer(PipelineContext& pipelineContext, Runtime::CommandBuffer& cmd,
                               const Runtime::TargetId& colorRT, Runtime::Material* material);
  // "_MainTex" = colorRT, identity view and projection, the camera's pixel
  // rectangle, the full-screen quad with every pass of the material, the
  // camera's matrices back; then executes cmd on the frame's context.
  static void BlitInDrawMesh(PipelineContext& pipelineContext, Runtime::CommandBuffer& cmd,
                             const Runtime::TargetId& colorRT, Runtime::Material* material);

  // The tag ids MagicShaderTag has seen; a flat set (lists hold at most 16
  // tags) whose storage is reused, so a steady frame allocates nothing.
  static inline std::vector<int> shaderTagSet;
};

struct RenderingUtils {
  // "Fullscreen Quad": four corners of clip space with their texture
  // coordinates, two triangles, uploaded and no longer readable; made on
  // first use and kept for the process.
  static Runtime::Mesh* fullscreenMesh();
};

// Device facts, each asked of the engine once and kept for the process.
// While the simulator flag is set every answer but instancing is false
// (and nothing is asked).
class SystemInfos {
 public:
  static void SetIsSimulator(bool isSimulator) { s_isSimulator = isSimulator; }
  static bool isSimulator() { return s_isSimulator; }

  // Compute shaders with at least 4 compute buffers readable in vertex programs.
  static bool IsSupportGPUDriven();
  static bool IsSupportsAsyncCompute();
  // Tile-based GPUs: render-buffer load and store actions matter.
  static bool IsUseLoadSoreActions();
  static bool IsSupportsAsyncGPUReadback();
  static bool IsSupportsInstancing();
  // Never asked: always false.
  static bool IsSupportsDynamicScale() { return false; }

  // Forgets the answers and the simulator flag (tests, a new device profile).
  static void Reset();

 private:
  // Empty until asked.
  using Cached = std::optional<bool>;
  template <class Ask>
  static bool Answer(Cached& cached, Ask ask);

  static inline bool s_isSimulator = false;
  static inline Cached s_IsSupportGPUDriven, s_supportsAsyncCompute, s_useLoadStoreActions,
      s_supportsAsyncGPUReadback, s_supportsInstancing;
};

// The pipeline's name cache: the module engine's design with 8192 slots.
// Nothing in the pipeline calls it; the module engine keeps its own.
class ObjectNames : public SrpEngine::ObjectNameSlots, public Singleton<ObjectNames> {
 public:
  static constexpr int MAX_SLOT_SIZE = 8192;

 private:
  friend class Vantor::Singleton<ObjectNames>;
  ObjectNames() : ObjectNameSlots(MAX_SLOT_SIZE) {}
};

}  // namespace Qel::Rendering::SRP
