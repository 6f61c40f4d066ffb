// The scriptable render pipeline as the engine offers it: a settings asset
// that creates the pipeline, the pipeline the engine calls once per frame
// with the enabled cameras, the render context it records on, and
// Graphics, which picks the effective asset and drives the frame.
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "runtime/render/camera.h"
#include "runtime/scene/object.h"
#include "runtime/render/command_buffer.h"
#include "runtime/render/culling.h"
#include "runtime/render/frame_trace.h"

namespace Runtime {

class Engine;
class RenderPipeline;

// One per frame, handed to RenderPipeline::Render. Work queues until
// Submit, as on a real device; what is still queued at frame end never runs.
class RenderContext {
 public:
  void SetupCameraProperties(Camera* camera);
  // Copies the buffer's commands now: the caller may clear and reuse it at once.
  void ExecuteCommandBuffer(const CommandBuffer& buffer);
  // Records the sky of RenderSettings::skybox().
  void DrawSkybox(Camera* camera);
  // The renderers, lights and reflection probes the parameters let through,
  // now (a CULL record); the results live until the frame after next.
  CullingResults Cull(const CullingParameters& parameters);
  // Builds the sorted draw list now and queues it; it is recorded (DRAW)
  // when submitted. `name` labels it in the trace; empty takes the name of
  // the last command buffer executed on this context, else "DrawRenderers".
  void DrawRenderers(const CullingResults& results, const DrawingSettings& drawing,
                     const FilteringSettings& filtering, std::string_view name = {});
  // Executes the queue in order on the device.
  void Submit();
  std::size_t queuedCount() const { return queued_; }
  // The buffers whose commands were left queued, logged with a warning; the queue is dropped.
  std::vector<std::string> EndFrame();

 private:
  struct Queued {
    RenderCommand command;
    std::string buffer;
  };
  // The next free slot; slots past queued_ keep their storage for reuse,
  // so a steady frame queues without allocating.
  Queued& Push();

  std::vector<Queued> queue_;
  std::size_t queued_ = 0;
  std::string lastBuffer_;
};

class RenderPipelineAsset : public Object {
  RUNTIME_TYPE(RenderPipelineAsset, Object)
 public:
  virtual std::unique_ptr<RenderPipeline> CreatePipeline() = 0;
  virtual Material* defaultMaterial() const { return nullptr; }
  virtual Material* defaultParticleMaterial() const { return nullptr; }
  virtual Material* defaultTerrainMaterial() const { return nullptr; }
  virtual Material* defaultUIMaterial() const { return nullptr; }
  virtual Material* defaultHUDUIMaterial() const { return nullptr; }
  virtual Shader* defaultShader() const { return nullptr; }
  virtual Shader* terrainDetailGrassShader() const { return nullptr; }
  virtual std::vector<std::string> renderingLayerMaskNames() const { return {}; }
  // The names with their bit ("Layer0: Default") unless the asset says otherwise.
  virtual std::vector<std::string> prefixedRenderingLayerMaskNames() const;
  // The editor calls it after an edit; tests call it directly.
  virtual void OnValidate() {}

 protected:
  explicit RenderPipelineAsset(std::string name = {}) : Object(std::move(name)) {}
  RenderPipelineAsset(const RenderPipelineAsset&) = default;
};

class RenderPipeline {
 public:
  virtual ~RenderPipeline() = default;
  virtual void Render(RenderContext& context, std::span<Camera* const> cameras) = 0;
  // Releases the pipeline once; later calls do nothing.
  void Dispose();
  bool disposed() const { return disposed_; }

 protected:
  virtual void Dispose(bool disposing) { (void)disposing; }
  // Publish Graphics::beginCameraRendering / endCameraRendering and open or
  // close the camera on the device (the end also releases the camera's
  // temporaries still held by property id).
  static void BeginCameraRendering(RenderContext& context, Camera* camera);
  static void EndCameraRendering(RenderContext& context, Camera* camera);

 private:
  bool disposed_ = false;
};

// Listeners called with (context, camera); one may remove itself while called.
class CameraRenderingEvent {
 public:
  using Listener = std::function<void(RenderContext&, Camera*)>;
  int Add(Listener listener);
  void Remove(int id);
  void Clear() { listeners_.clear(); }
  void Invoke(RenderContext& context, Camera* camera);
  std::size_t count() const { return listeners_.size(); }

 private:
  std::vector<std::pair<int, Listener>> listeners_;
  int nextId_ = 1;
};

enum class ColorSpace : int { Gamma = 0, Linear = 1 };

class Graphics {
 public:
  // The project's asset.
  static RenderPipelineAsset* renderPipelineAsset();
  static void SetRenderPipelineAsset(RenderPipelineAsset* asset);
  // The current quality level's asset when set, else the project's.
  static RenderPipelineAsset* currentRenderPipelineAsset();
  // Created lazily from the effective asset at the next frame; disposed at
  // once when the effective asset changes or is cleared.
  static RenderPipeline* currentPipeline();

  static CameraRenderingEvent beginCameraRendering;
  static CameraRenderingEvent endCameraRendering;
  static inline bool useScriptableRenderPipelineBatching = false;
  static inline bool lightsUseLinearIntensity = false;
  static inline ColorSpace colorSpace = ColorSpace::Linear;

  // Runs at once on the device, outside any render context.
  static void ExecuteCommandBuffer(const CommandBuffer& buffer);
  // A renderer for the next frame only: every camera that culls `layer`
  // sees it (pooled; nothing is made per call once warm).
  // A sub-mesh the mesh does not have draws nothing; the renderer casts and
  // receives shadows as asked.
  static void DrawMesh(Mesh* mesh, const Matrix4x4& matrix, Material* material, int layer, int subMeshIndex,
                       bool castShadows = true, bool receiveShadows = true);
  static void DrawMesh(Mesh* mesh, const Matrix4x4& matrix, Material* material, int layer) {
    DrawMesh(mesh, matrix, material, layer, 0);
  }

  // One frame: the pipeline's Render with the cameras, traced on the
  // device. With no effective asset nothing is recorded.
  static void RenderFrame(std::span<Camera* const> cameras);
  // Makes RenderFrame the engine's render hook.
  static void Install(Engine& engine);
  static int framesRendered() { return framesRendered_; }
  static int camerasRendered() { return camerasRendered_; }

  // Disposes the pipeline and forgets the assets, listeners and counts;
  // the quality settings go back to their start values.
  static void Reset();

 private:
  friend class QualitySettings;
  friend class RenderPipeline;
  static void CheckEffectiveAsset();
  static inline int framesRendered_ = 0;
  static inline int camerasRendered_ = 0;
};

enum class AnisotropicFiltering : int { Disable = 0, Enable = 1, ForceEnable = 2 };
enum class SkinWeights : int { None = 0, OneBone = 1, TwoBones = 2, FourBones = 4, Unlimited = 255 };

// One write of a quality setting: the setting's name ("antiAliasing") and
// the value written (enums by their number, booleans as 0 or 1).
struct QualitySettingWrite {
  const char* name;
  double value;
  bool operator==(const QualitySettingWrite& other) const;
};

// The quality levels' pipeline assets, and the engine's quality settings
// that the tiers write. Headless, nothing acts on those settings: each is a
// sink that keeps its value and appends every write, in order, to a log.
class QualitySettings {
 public:
  static void SetRenderPipeline(int level, RenderPipelineAsset* asset);
  static RenderPipelineAsset* GetRenderPipelineAssetAt(int level);
  static int GetQualityLevel();
  static void SetQualityLevel(int level);

  // --- Quality-setting sinks ---
  static AnisotropicFiltering anisotropicFiltering();
  static void SetAnisotropicFiltering(AnisotropicFiltering mode);
  // Multisample count.
  static int antiAliasing();
  static void SetAntiAliasing(int samples);
  static bool billboardsFaceCameraPosition();
  static void SetBillboardsFaceCameraPosition(bool value);
  static SkinWeights skinWeights();
  static void SetSkinWeights(SkinWeights weights);
  static int vSyncCount();
  static void SetVSyncCount(int count);
  static float lodBias();
  static void SetLodBias(float bias);
  static int maximumLODLevel();
  static void SetMaximumLODLevel(int level);
  static int particleRaycastBudget();
  static void SetParticleRaycastBudget(int budget);
  static int maxQueuedFrames();
  static void SetMaxQueuedFrames(int frames);
  // Megabytes.
  static int asyncUploadBufferSize();
  static void SetAsyncUploadBufferSize(int megabytes);
  // Milliseconds per frame.
  static int asyncUploadTimeSlice();
  static void SetAsyncUploadTimeSlice(int milliseconds);
  static bool realtimeReflectionProbes();
  static void SetRealtimeReflectionProbes(bool value);

  // Every write above since start-up or the last reset, oldest first; the
  // pipeline assets set through SetRenderPipeline ("renderPipeline") and
  // Graphics::SetRenderPipelineAsset ("renderPipelineAsset") are logged
  // too, by their instance id (0 for none).
  static const std::vector<QualitySettingWrite>& writeLog();
  static void ClearWriteLog();
  static void NoteWrite(const char* name, double value);
  // The values before any tier was applied, and an empty log (Graphics::Reset calls it).
  static void ResetSettings();
  // --- end of quality-setting sinks ---
};

}  // namespace Runtime
