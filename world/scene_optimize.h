// Distance culling of a scene's static objects. The component sits on the
// scene root "Main" and collects the objects of its four groups ("Models",
// "Waters", "GrassMesh", "Grass") with their baked classes and bounds; every
// frame it sweeps a slice of them against the centre point, optionally
// waiting until an object has once been inside the camera's view, and shows
// or hides their renderers, which drives the scene's mesh streaming.
// SceneOptimizeMgr is the static facade the scripts and the host use.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "runtime/math.h"
#include "runtime/render/renderer.h"
#include "runtime/scene/component.h"
#include "runtime/scene/game_object.h"
#include "world/scene_mesh_loader.h"

namespace Runtime {
class Camera;
class Transform;
}  // namespace Runtime

enum class CameraCullingDisType : std::int32_t {
  Cull10 = 0,
  Cull15 = 1,
  Cull20 = 2,
  Cull30 = 3,
  Cull50 = 4,
  Cull70 = 5,
  Cull90 = 6,
  Cull120 = 7,
  Cull150 = 8,
  Cull180 = 9,
  CullNone = 10,
  MAX = 11,
};

class SceneOptimize final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(SceneOptimize, Runtime::MonoBehaviour)
 public:
  struct CullingItem {
    struct CullingRenderItem {
      CameraCullingDisType cullingDisType = CameraCullingDisType::CullNone;
      Runtime::Ref<Runtime::Renderer> renderer;
      bool isActive = true;
      Runtime::Vector3 postion{0.0f};
    };
    Runtime::Ref<Runtime::Transform> transform;
    CameraCullingDisType cullingDisType = CameraCullingDisType::CullNone;
    std::vector<CullingRenderItem> cullingRenderers;
    bool isActive = true;
    Runtime::Vector3 postion{0.0f};
    bool isPassPlaneTest = false;
    Runtime::Vector3 center{0.0f};
    Runtime::Vector3 extents{0.0f};
  };

  static constexpr std::array<float, 10> kDefaultDistances = {30, 50, 70, 90, 120, 150, 180, 220, 260, 300};
  static constexpr std::array<float, 10> kNewDistances = {10, 15, 20, 30, 50, 70, 90, 120, 150, 180};

  SceneOptimize() = default;
  SceneOptimize(const SceneOptimize& other);
  ~SceneOptimize() override;

  // Stored with the scene.
  std::vector<CameraCullingDisType> cullingDisTypes;
  std::vector<Runtime::Vector3> centerList;
  std::vector<Runtime::Vector3> extentsList;
  std::vector<std::int32_t> meshSizeTypes;
  std::vector<std::int32_t> meshIds;
  bool isOffCull = false;
  bool autoLoad = false;
  std::string bundleName;
  bool useNewCullingDistance = false;

  void VisitFields(Runtime::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void StartLoadEngineMeshs(const std::string& sceneBundleName, std::function<void(bool)> highPriorityMeshLoadComplete);
  void UpdateCull(std::int32_t maxCheckCount, bool immediate, Runtime::Camera* camera);
  void CullImmediate(Runtime::Camera* camera);
  void SetCullEnable(bool enable, bool immediately);
  void OpenPlaneCull(bool open) { openPlaneCull_ = open; }
  void SetCenterPoint(Runtime::Transform* centerPoint);
  void SetCullingDistances(std::span<const float> layerDistances);
  void SetCullingDistanceFactor(float factor) { cullingDistanceFactor_ = factor; }
  void DestroySceneData();
  // Every mesh filter of the groups, inactive ones included, in the order the
  // baked mesh ids follow; nothing without "Models".
  void GetCullingMeshFilters(std::vector<Runtime::MeshFilter*>& meshFilters) const;

  bool CalcDistanceVisible(CameraCullingDisType type, const Runtime::Vector3& position, const Runtime::Vector3& center,
                           float distanceLimit) const;

  // Views for the facade, tests and tools.
  bool isInitialized() const { return isInitialized_; }
  const std::vector<CullingItem>& cullingList() const { return cullingList_; }
  std::int32_t curCheckCullingIndex() const { return curCheckCullingIndex_; }
  void SetCurCheckCullingIndex(std::int32_t index) { curCheckCullingIndex_ = index; }
  std::int32_t planeTestOffset() const { return planeTestOffset_; }
  Runtime::Transform* centerPoint() const;
  SrpEngine::WebGL::SceneMeshLoader* sceneMeshLoader() const { return sceneMeshLoader_.get(); }
  const std::vector<float>& cullingDistance() const { return cullingDistance_; }
  // Frustum tests made since start (tests count them).
  int planeTests() const { return planeTests_; }
  // Components that came up on a "Main" root and are not destroyed yet.
  static int liveCount() { return liveCount_; }

 private:
  void GetAllObjects();
  void GetObjects(const char* groupName, std::int32_t& configIndex, std::int32_t& boundsIndex);
  void GetBounds(const std::string& name, std::int32_t index, Runtime::Vector3& center, Runtime::Vector3& extents) const;
  CameraCullingDisType GetCullingDistance(const std::string& name, std::int32_t index) const;
  void SetCullingObActive(CullingItem& item, const Runtime::Vector3& center, bool calcChildRener, bool isActive);
  void SetRendererActive(Runtime::Renderer* renderer, bool isActive);
  void ShowAll(bool needsKnownClass);

  std::vector<CullingItem> cullingList_;
  std::vector<float> cullingDistance_{kDefaultDistances.begin(), kDefaultDistances.end()};
  float cullingDistanceFactor_ = 1.0f;
  std::int32_t curCheckCullingIndex_ = 0;
  bool isCullEnable_ = true;
  bool openPlaneCull_ = true;
  Runtime::Ref<Runtime::Transform> centerPoint_;
  std::unique_ptr<SrpEngine::WebGL::SceneMeshLoader> sceneMeshLoader_;
  bool isInitialized_ = false;
  std::int32_t planeTestOffset_ = 0;
  int planeTests_ = 0;
  bool counted_ = false;
  static inline std::array<Runtime::Vector4, 6> planesArray_{};
  static inline int liveCount_ = 0;
};

class SceneOptimizeMgr {
 public:
  static SceneOptimize* GetSceneOptimizer();
  static void SetCenterPoint(Runtime::Transform* centerPoint);
  static void SetCullDistances(std::span<const float> layerDistances);
  static void SetCullDistanceFactor(float factor);
  static void OpenPlaneCull(bool open);
  static void SetCullEnable(bool enable, bool immediately);
  static void CullImmediate(Runtime::Camera* camera);
  static void UnloadSceneAsync(const std::string& sceneName);
  static void StartLoadEngineMeshs(const std::string& sceneBundleName,
                                   std::function<void(bool)> highPriorityMeshLoadComplete);
  static void DestorySceneData();
  // The render pipeline's frame begin: one step of the current scene's mesh loader.
  static void OnPipelineMonitorRenderBegin();

 private:
  static inline Runtime::Ref<SceneOptimize> sceneOptimize_;
};

// A marker on objects the scene's camera culling is about; no behaviour.
class CameraCullObj final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(CameraCullObj, Runtime::MonoBehaviour)
};

// Occluders of a scene and their materials; only carried, nothing acts on them.
class OcclusionObject final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(OcclusionObject, Runtime::MonoBehaviour)
 public:
  struct OcclusionItme {
    Runtime::Ref<Runtime::GameObject> renderer;
    Runtime::Ref<Runtime::Material> occlusionMaterial;
    void VisitFields(Runtime::FieldVisitor& v) {
      Runtime::Visit(v, "renderer", renderer);
      Runtime::Visit(v, "occlusionMaterial", occlusionMaterial);
    }
  };
  OcclusionObject() = default;
  OcclusionObject(const OcclusionObject& other) : Runtime::MonoBehaviour(other), items(other.items) {}
  const std::vector<OcclusionItme>& Items() const { return items; }
  void VisitFields(Runtime::FieldVisitor& v) override { Runtime::Visit(v, "items", items); }

  std::vector<OcclusionItme> items;
};
