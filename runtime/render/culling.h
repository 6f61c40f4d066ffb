// Culling and draw lists: what a camera can see (renderers, lights,
// reflection probes) and the settings a pipeline draws the visible
// renderers with. The render context culls and builds the draw lists
// (render_pipeline.h); these are the values it takes and gives. Main thread
// only.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/math.h"
#include "runtime/scene/object.h"
#include "runtime/render/renderer.h"

namespace Runtime {

class Camera;
class Light;
class Material;

enum class CullingOptions : std::uint32_t {
  None = 0,
  ForceEvenIfCameraIsNotActive = 1,
  OcclusionCull = 2,
  NeedsLighting = 4,
  NeedsReflectionProbes = 8,
  Stereo = 16,
  DisablePerObjectCulling = 32,
  ShadowCasters = 64,
};
constexpr CullingOptions operator|(CullingOptions a, CullingOptions b) {
  return static_cast<CullingOptions>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr CullingOptions operator&(CullingOptions a, CullingOptions b) {
  return static_cast<CullingOptions>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}
constexpr CullingOptions operator~(CullingOptions a) {
  return static_cast<CullingOptions>(~static_cast<std::uint32_t>(a));
}
constexpr bool HasOption(CullingOptions set, CullingOptions option) {
  return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(option)) != 0;
}

// What Camera::TryGetCullingParameters fills in and RenderContext::Cull takes.
struct CullingParameters {
  static constexpr int kMaxPlanes = 6;
  CullingOptions cullingOptions = CullingOptions::None;
  // The first cullingPlaneCount planes count; normals face into the volume.
  std::array<Plane, kMaxPlanes> planes{};
  int cullingPlaneCount = 0;
  bool isOrthographic = false;
  std::uint32_t cullingMask = 0xffffffffu;
  Matrix4x4 cullingMatrix{1.0f};
  // Where distances for sorting are measured from: the camera's position.
  Vector3 origin{0.0f};

  Plane GetCullingPlane(int index) const { return planes[static_cast<std::size_t>(index)]; }
  void SetCullingPlane(int index, const Plane& plane) { planes[static_cast<std::size_t>(index)] = plane; }
};

enum class LightType : int { Spot = 0, Directional = 1, Point = 2, Area = 3 };

// A light the camera sees, as the culling found it.
struct VisibleLight {
  LightType lightType = LightType::Directional;
  Color finalColor;
  Matrix4x4 localToWorldMatrix{1.0f};
  float range = 0.0f;
  float spotAngle = 0.0f;
  Ref<Light> light;  // null once the light is gone
};

struct VisibleReflectionProbe {
  Bounds bounds;
  int importance = 0;
};

// Handed out by RenderContext::Cull. The lists live in storage the runtime
// reuses frame after frame, so a result is cheap to copy and is meant for
// the frame it was made in; a default result (a camera that cannot cull)
// is empty.
class CullingResults {
 public:
  struct Data;
  CullingResults() = default;
  explicit CullingResults(Data* data) : data_(data) {}

  bool valid() const { return data_ != nullptr; }
  std::span<const Ref<Renderer>> visibleRenderers() const;
  std::span<const VisibleLight> visibleLights() const;
  std::span<const VisibleReflectionProbe> visibleReflectionProbes() const;
  // One entry per visible light, initially its own index.
  std::span<const int> GetLightIndexMap() const;
  // Refused with an error line when the length differs from the visible lights'.
  void SetLightIndexMap(std::span<const int> map) const;
  const CullingParameters& parameters() const;

 private:
  friend class RenderContext;
  Data* data_ = nullptr;
};

// A pass tag ("LightMode" value) by interned id; 0 is the empty tag.
struct ShaderTagId {
  int id = 0;
  ShaderTagId() = default;
  explicit ShaderTagId(std::string_view name);
  const std::string& name() const;
  friend bool operator==(ShaderTagId a, ShaderTagId b) { return a.id == b.id; }
};

struct RenderQueueRange {
  int lowerBound = 0;
  int upperBound = 5000;
  static constexpr int kMinimumBound = 0;
  static constexpr int kMaximumBound = 5000;
  static constexpr RenderQueueRange all() { return {0, 5000}; }
  static constexpr RenderQueueRange opaque() { return {0, 2500}; }
  static constexpr RenderQueueRange transparent() { return {2501, 5000}; }
  bool Contains(int queue) const { return queue >= lowerBound && queue <= upperBound; }
  bool operator==(const RenderQueueRange&) const = default;
};

// Engine bit values.
enum class SortingCriteria : std::uint32_t {
  None = 0,
  SortingLayer = 1,
  RenderQueue = 2,
  BackToFront = 4,
  QuantizedFrontToBack = 8,
  OptimizeStateChanges = 16,
  CanvasOrder = 32,
  RendererPriority = 64,
  CommonOpaque = 59,       // layer, queue, quantised front to back, state changes, canvas order
  CommonTransparent = 23,  // layer, queue, back to front, state changes
};
constexpr bool HasCriteria(SortingCriteria set, SortingCriteria bit) {
  return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(bit)) != 0;
}

struct SortingSettings {
  SortingCriteria criteria = SortingCriteria::None;
  SortingSettings() = default;
  explicit SortingSettings(const Camera* camera) : camera(camera) {}
  const Camera* camera = nullptr;
};

// Per-object data bits the engine supplies to the shaders.
enum class PerObjectData : std::uint32_t {
  None = 0,
  LightProbe = 1,
  ReflectionProbes = 2,
  LightProbeProxyVolume = 4,
  Lightmaps = 8,
  LightData = 16,
  MotionVectors = 32,
  LightIndices = 64,
  ReflectionProbeData = 128,
  OcclusionProbe = 256,
  OcclusionProbeProxyVolume = 512,
  ShadowMask = 1024,
};
constexpr PerObjectData operator|(PerObjectData a, PerObjectData b) {
  return static_cast<PerObjectData>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}

struct DrawingSettings {
  static constexpr int maxShaderPasses = 16;
  DrawingSettings() = default;
  DrawingSettings(ShaderTagId pass0, const SortingSettings& sorting) : sortingSettings(sorting) {
    SetShaderPassName(0, pass0);
  }

  SortingSettings sortingSettings;
  int mainLightIndex = -1;
  bool enableDynamicBatching = false;
  bool enableInstancing = false;
  PerObjectData perObjectData = PerObjectData::None;
  // With an override material every matching renderer draws its pass instead.
  Material* overrideMaterial = nullptr;
  int overrideMaterialPassIndex = 0;

  // Index 0..15; others are ignored.
  void SetShaderPassName(int index, ShaderTagId tag);
  ShaderTagId GetShaderPassName(int index) const;
  // Names set so far: one past the highest index set.
  int passCount() const { return passCount_; }

 private:
  std::array<ShaderTagId, maxShaderPasses> passes_{};
  int passCount_ = 0;
};

struct FilteringSettings {
  FilteringSettings() = default;
  explicit FilteringSettings(RenderQueueRange range, int layerMask = -1, std::uint32_t renderingLayerMask = 0xffffffffu)
      : renderQueueRange(range), layerMask(layerMask), renderingLayerMask(renderingLayerMask) {}
  static FilteringSettings defaultValue() { return FilteringSettings(RenderQueueRange::all()); }

  RenderQueueRange renderQueueRange = RenderQueueRange::all();
  int layerMask = -1;
  std::uint32_t renderingLayerMask = 0xffffffffu;
  bool excludeMotionVectorObjects = false;
};

// The runtime's side of culling: the transient renderers of
// Graphics::DrawMesh, and the visibility of renderers over a frame.
class Culling {
 public:
  // The device's BeginFrame and Graphics::RenderFrame call these around the
  // pipeline's Render: the storage of the last frame's results is reused,
  // and after the last camera renderers that entered or left the frame's
  // union of visible renderers are told.
  static void BeginFrame();
  static void EndFrame();
  // Forgets every result and transient renderer.
  static void Reset();

 private:
  friend class RenderContext;
  friend class Renderer;
  // A renderer going away leaves this frame's results.
  static void Forget(Renderer& renderer);
  // The renderer's world box, computed once per frame: every camera culls
  // and sorts with the same box.
  static const Bounds& FrameBounds(Renderer& renderer);
};

}  // namespace Runtime
