/*
 * Collects the children of four groups under the scene root into a culling list, then shows or
 * hides their renderers by distance from a centre point and by a frustum test. Each frame a slice
 * of the list is swept; a renderer whose state flips is also reported to the mesh loader, which
 * loads or cancels its mesh. The sweep in Update waits for that loader, which StartLoadEngineMeshs
 * creates. The static facade at the end finds the component, caches it and forwards calls to it.
 */
#include "world/scene_optimize.h"

#include <algorithm>

#include "assets/attach/attach_components.h"
#include "core/device/system_infos.h"
#include "core/layer/game_layers.h"
#include "render/modules/cpu_culling_utility.h"
#include "render/pipeline/cameras.h"
#include "runtime/log.h"
#include "runtime/render/camera.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/scene.h"
#include "runtime/scene/transform.h"

namespace {

// The order matters: the class and bounds indices run on from one group to the next, so reordering
// shifts the lookups into the baked lists.
constexpr const char* kGroups[] = {"Models", "Waters", "GrassMesh", "Grass"};

bool OnHighLayer(const Runtime::Renderer* renderer) {
  return renderer->gameObject() && renderer->gameObject()->layer() == GameLayers::HighPriorityLoad();
}

// The search resumes behind the inserted text, so a replacement that contains the pattern is not
// replaced again. The pattern must not be empty, since an empty one matches everywhere and the
// loop would not end.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Active within the root's hierarchy: the root comes up before its children
// are marked active, so each one's own flag up to the root decides.
bool ActiveUnder(const Runtime::Transform* root, const Runtime::Transform* t) {
  for (; t && t != root; t = t->parent())
    if (!t->gameObject()->activeSelf()) return false;
  return true;
}

}  // namespace

// Copies the stored fields alone. The list, centre point, loader and live count mark start from
// their defaults, so a copy has to go through its own Awake.
SceneOptimize::SceneOptimize(const SceneOptimize& other)
    : Runtime::MonoBehaviour(other),
      cullingDisTypes(other.cullingDisTypes),
      centerList(other.centerList),
      extentsList(other.extentsList),
      meshSizeTypes(other.meshSizeTypes),
      meshIds(other.meshIds),
      isOffCull(other.isOffCull),
      autoLoad(other.autoLoad),
      bundleName(other.bundleName),
      useNewCullingDistance(other.useNewCullingDistance) {}

SceneOptimize::~SceneOptimize() = default;

// Visits the same nine fields the copy constructor carries over; a new stored field belongs in
// both.
void SceneOptimize::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "cullingDisTypes", cullingDisTypes);
  Runtime::Visit(v, "centerList", centerList);
  Runtime::Visit(v, "extentsList", extentsList);
  Runtime::Visit(v, "meshSizeTypes", meshSizeTypes);
  Runtime::Visit(v, "meshIds", meshIds);
  Runtime::Visit(v, "isOffCull", isOffCull);
  Runtime::Visit(v, "autoLoad", autoLoad);
  Runtime::Visit(v, "bundleName", bundleName);
  Runtime::Visit(v, "useNewCullingDistance", useNewCullingDistance);
}

Runtime::Transform* SceneOptimize::centerPoint() const { return centerPoint_.Get(); }

void SceneOptimize::Awake() {
  // On any other node the component stays uninitialized and uncounted, so Update does nothing. The
  // facade relies on the same name when it looks for "Main/Models".
  if (gameObject()->name() != "Main") {
    Runtime::Debug::LogError("请将SceneOptimize脚本挂在Main节点上，当前节点名称：" + gameObject()->name());
    return;
  }
  // The table is indexed by class: Cull10 reaches 30 units with the default table and 10 with this
  // one. Distances set before Awake are overwritten here.
  if (useNewCullingDistance) cullingDistance_.assign(kNewDistances.begin(), kNewDistances.end());
  isInitialized_ = true;
  counted_ = true;
  ++liveCount_;
  GetAllObjects();
}

void SceneOptimize::Start() {
  if (autoLoad && !bundleName.empty()) StartLoadEngineMeshs(bundleName, nullptr);
}

void SceneOptimize::Update() {
  if (isInitialized_ && sceneMeshLoader_) UpdateCull(100, false, nullptr);
}

void SceneOptimize::OnDestroy() {
  // counted_ records that this instance raised the count, so one that was refused in Awake does
  // not lower it.
  if (counted_) --liveCount_;
  counted_ = false;
  if (sceneMeshLoader_) {
    sceneMeshLoader_->OnDestroy();
    sceneMeshLoader_.reset();
  }
  isInitialized_ = false;
}

void SceneOptimize::GetAllObjects() {
  cullingList_.clear();
  std::int32_t configIndex = 0;
  // Bounds are baked by one running child index over the groups, inactive
  // children counted, so that later groups do not read the first group's.
  std::int32_t boundsIndex = 0;
  for (const char* group : kGroups) GetObjects(group, configIndex, boundsIndex);
}

void SceneOptimize::GetObjects(const char* groupName, std::int32_t& configIndex, std::int32_t& boundsIndex) {
  Runtime::Transform* group = transform()->Find(groupName);
  if (!group || group->parent() != transform()) return;
  std::vector<Runtime::Renderer*> renderers;
  for (int i = 0; i < group->childCount(); ++i) {
    Runtime::Transform* child = group->GetChild(i);
    // Taken before the active check, so an inactive child still uses up a bounds index, while
    // class indices go only to what is kept. With A inactive and B active with two enabled
    // renderers, B reads bounds 1 and class 0, and its renderers read classes 1 and 2.
    const std::int32_t index = boundsIndex++;
    if (!ActiveUnder(transform(), child)) continue;
    CullingItem item;
    GetBounds(child->gameObject()->name(), index, item.center, item.extents);
    item.cullingDisType = GetCullingDistance(child->gameObject()->name(), configIndex++);
    item.transform = child;
    // Positions are read once, here. An object that moves later is still judged from where it
    // stood at this point.
    item.postion = child->position();
    renderers.clear();
    child->gameObject()->GetComponentsInChildren(renderers, true);
    for (Runtime::Renderer* renderer : renderers) {
      // Skipped renderers take no class index, so this filter has to agree with the one the class
      // list was baked with.
      if (!renderer->enabled() || !ActiveUnder(transform(), renderer->transform())) continue;
      CullingItem::CullingRenderItem r;
      r.renderer = renderer;
      r.postion = renderer->transform()->position();
      r.cullingDisType = GetCullingDistance(renderer->gameObject()->name(), configIndex++);
      item.cullingRenderers.push_back(std::move(r));
    }
    cullingList_.push_back(std::move(item));
  }
}

void SceneOptimize::GetBounds(const std::string& name, std::int32_t index, Runtime::Vector3& center,
                              Runtime::Vector3& extents) const {
  // Both stay zero outside bundle mode or where a list has no entry. An empty list is passed over
  // silently; an index beyond a filled one is logged.
  center = extents = Runtime::Vector3(0.0f);
  if (!SrpEngine::SystemInfos::s_isAssetBundle) return;
  const auto inList = [&](const std::vector<Runtime::Vector3>& list, Runtime::Vector3& out) {
    if (index >= 0 && static_cast<std::size_t>(index) < list.size()) {
      out = list[static_cast<std::size_t>(index)];
    } else if (!list.empty()) {
      Runtime::Debug::LogFormat(Runtime::LogType::Error, "[SceneOptimize] GetBounds, {0}  {1} {2}", name, index,
                                list.size());
    }
  };
  inList(centerList, center);
  inList(extentsList, extents);
}

CameraCullingDisType SceneOptimize::GetCullingDistance(const std::string& name, std::int32_t index) const {
  // CullNone is 10, one past the last entry of the ten-entry tables, so CalcDistanceVisible finds
  // no distance for it and uses its huge fallback radius.
  if (!SrpEngine::SystemInfos::s_isAssetBundle || cullingDisTypes.empty()) return CameraCullingDisType::CullNone;
  if (index >= 0 && static_cast<std::size_t>(index) < cullingDisTypes.size())
    return cullingDisTypes[static_cast<std::size_t>(index)];
  Runtime::Debug::LogFormat(Runtime::LogType::Error, "[SceneOptimize] CalcCullDistance失败, {0}  {1} {2}", name, index,
                            cullingDisTypes.size());
  return CameraCullingDisType::CullNone;
}

void SceneOptimize::GetCullingMeshFilters(std::vector<Runtime::MeshFilter*>& meshFilters) const {
  Runtime::Transform* models = transform()->Find("Models");
  if (!models || models->parent() != transform()) return;
  for (const char* groupName : kGroups) {
    Runtime::Transform* group = transform()->Find(groupName);
    if (!group || group->parent() != transform()) continue;
    group->gameObject()->GetComponentsInChildren(meshFilters, true);
  }
}

void SceneOptimize::StartLoadEngineMeshs(const std::string& sceneBundleName,
                                         std::function<void(bool)> highPriorityMeshLoadComplete) {
  // Only logged; loading goes on, and UpdateCull later takes the main camera as the centre.
  if (!isOffCull && !centerPoint_)
    Runtime::Debug::LogFormat(Runtime::LogType::Error,
                              "[SceneOptimize] StartLoadEngineMeshs, centerPoint还没值将会导致分块加载效果很差！{0}",
                              sceneBundleName);
  // Created before the bundle check, because Update culls only once a loader exists, with or
  // without bundles.
  if (!sceneMeshLoader_) sceneMeshLoader_ = std::make_unique<SrpEngine::WebGL::SceneMeshLoader>();
  if (!SrpEngine::SystemInfos::s_isAssetBundle) {
    if (highPriorityMeshLoadComplete) highPriorityMeshLoadComplete(true);
    return;
  }
  // "city_main" becomes "city/scenemeshs".
  const std::string folder = ReplaceAll(sceneBundleName, "_main", "/scenemeshs");
  if (!sceneMeshLoader_->InitializeMeshRenderers(*this, folder, highPriorityMeshLoadComplete)) {
    if (highPriorityMeshLoadComplete) highPriorityMeshLoadComplete(false);
    return;
  }
  // With culling off UpdateCull returns at once, so this is where hidden renderers are shown and
  // their meshes requested.
  if (isOffCull) {
    ShowAll(false);
    sceneMeshLoader_->Update();
  }
}

void SceneOptimize::ShowAll(bool needsKnownClass) {
  // Only passed along: the per-renderer distance check is switched off in the call below.
  const Runtime::Vector3 centre = centerPoint_ ? centerPoint_->position() : Runtime::Vector3(0.0f);
  for (CullingItem& item : cullingList_) {
    if (!item.transform) continue;
    // Leaves out classes beyond the distance table, such as CullNone with ten entries; a negative
    // class becomes huge in the cast and is left out too.
    if (needsKnownClass && static_cast<std::size_t>(item.cullingDisType) >= cullingDistance_.size()) continue;
    SetCullingObActive(item, centre, false, true);
  }
}

void SceneOptimize::UpdateCull(std::int32_t maxCheckCount, bool immediate, Runtime::Camera* camera) {
  if (isOffCull) return;
  // This call only adopts the main camera; culling starts with the next one.
  if (!centerPoint_) {
    if (Runtime::Camera* main = Runtime::Camera::main()) centerPoint_ = main->transform();
    return;
  }
  const auto count = static_cast<std::int64_t>(cullingList_.size());
  if (count == 0 || maxCheckCount <= 0) return;
  // The index can be stale after the list has shrunk or been set from outside.
  if (curCheckCullingIndex_ < 0 || curCheckCullingIndex_ >= count) curCheckCullingIndex_ = 0;
  const std::int64_t start = curCheckCullingIndex_;
  // The slice includes its end, so neighbouring slices share one item: 250 items at 100 a call go
  // 0 to 100, 100 to 200, 200 to 249, then back to 0. The 64-bit sum cannot overflow.
  const std::int64_t end = start + maxCheckCount;
  const bool reachedLast = end >= count - 1;
  const std::int64_t last = reachedLast ? count - 1 : end;
  curCheckCullingIndex_ = reachedLast ? 0 : static_cast<std::int32_t>(end);

  if (!camera) camera = Runtime::Camera::main();
  // One frustum test per twenty checks, so 5 for the usual 100. Without a usable camera there are
  // none, though an immediate call accepts a disabled camera.
  int testsLeft = maxCheckCount / 20;
  if (!camera || (!immediate && !camera->isActiveAndEnabled())) testsLeft = 0;
  bool planesFetched = false;
  const Runtime::Vector3 centre = centerPoint_->position();

  for (std::int64_t i = start; i <= last; ++i) {
    CullingItem& item = cullingList_[static_cast<std::size_t>(i)];
    if (!item.transform) continue;
    // The sweep keeps running while culling is disabled, which brings hidden renderers back slice
    // by slice.
    if (!isCullEnable_) {
      SetCullingObActive(item, centre, false, true);
      continue;
    }
    const bool near = CalcDistanceVisible(item.cullingDisType, item.postion, centre, 0.0f);
    if (near) {
      if (!openPlaneCull_) {
        item.isPassPlaneTest = true;
      } else if (testsLeft > 0 && !item.isPassPlaneTest && i - start >= planeTestOffset_) {
        // The pass flag is never cleared once set, so an object seen once is afterwards judged by
        // distance alone. Wide flat objects pass untested: extents of 40, 2, 30 give 1200, above
        // 900.
        if (item.extents.y < 5.0f && item.extents.x * item.extents.z > 900.0f) {
          item.isPassPlaneTest = true;
        } else {
          // Fetched at most once per call and only when needed. The array is shared by all
          // instances, so its planes must not be reused across calls.
          if (!planesFetched) {
            Qel::Rendering::SRP::CameraUtility::GetFrustumPlanes(camera, std::span<Runtime::Vector4>(planesArray_));
            planesFetched = true;
          }
          --testsLeft;
          ++planeTests_;
          item.isPassPlaneTest =
              SrpEngine::Culling::CPUCullingUtility::TestPlanesAABB(planesArray_, item.center, item.extents);
        }
      }
    }
    // A near object still waiting for its test stays hidden until the budget reaches it.
    SetCullingObActive(item, centre, true, near && (item.isPassPlaneTest || !openPlaneCull_));
  }
  // Each finished sweep moves the first testable position in a slice on by a tenth, 0, 10 up to 90
  // and back to 0 for 100 checks. Otherwise failing objects at the front could use up the budget
  // every time.
  if (reachedLast) {
    planeTestOffset_ += maxCheckCount / 10;
    if (planeTestOffset_ >= maxCheckCount) planeTestOffset_ = 0;
  }
}

// Compares squared lengths. Cull20 in the default table is 70, so with factor 1 the bound is 4900:
// an object 60 away (3600) is visible, one 80 away (6400) is not. A class outside the table gets
// 1e11, about 316000 units.
bool SceneOptimize::CalcDistanceVisible(CameraCullingDisType type, const Runtime::Vector3& position,
                                        const Runtime::Vector3& center, float distanceLimit) const {
  const auto c = static_cast<std::size_t>(static_cast<std::int32_t>(type));
  float r = 1e11f;
  if (static_cast<std::int32_t>(type) >= 0 && c < cullingDistance_.size()) {
    const float d = cullingDistance_[c] * cullingDistanceFactor_;
    r = d * d;
    // A distance of zero or less means no limit; squaring a negative one would turn it into an
    // ordinary radius.
    if (d <= 0.0f) return true;
  }
  const Runtime::Vector3 delta = position - center;
  const float squared = delta.x * delta.x + delta.y * delta.y + delta.z * delta.z;
  return squared <= r || squared <= distanceLimit * distanceLimit;
}

void SceneOptimize::SetCullingObActive(CullingItem& item, const Runtime::Vector3& center, bool calcChildRener,
                                       bool isActive) {
  item.isActive = isActive;
  // A lone renderer simply follows its object.
  const bool perRenderer = calcChildRener && isActive && item.cullingRenderers.size() != 1;
  const auto objectClass = static_cast<std::int32_t>(item.cullingDisType);
  for (CullingItem::CullingRenderItem& r : item.cullingRenderers) {
    bool show = isActive;
    const auto rendererClass = static_cast<std::int32_t>(r.cullingDisType);
    // Only renderers at least three classes below their object are judged separately: under a
    // Cull150 object that is Cull70 and lower, while Cull90 follows the object. The limit of 70
    // keeps such details visible within 70 units whatever their class.
    if (perRenderer && rendererClass <= static_cast<std::int32_t>(CameraCullingDisType::Cull120) &&
        rendererClass <= objectClass - 3)
      show = CalcDistanceVisible(r.cullingDisType, r.postion, center, 70.0f);
    r.isActive = show;
    if (Runtime::Renderer* renderer = r.renderer.Get()) SetRendererActive(renderer, show);
  }
}

void SceneOptimize::SetRendererActive(Runtime::Renderer* renderer, bool isActive) {
  // The flag is the inverse of isActive, so unequal values mean the renderer is already in the
  // wanted state. The loader therefore hears of changes only.
  if (renderer->forceRenderingOff() != isActive) return;
  // High priority renderers are neither hidden nor requested here.
  if (OnHighLayer(renderer)) return;
  renderer->SetForceRenderingOff(!isActive);
  if (!sceneMeshLoader_ || !dynamic_cast<Runtime::MeshRenderer*>(renderer)) return;
  if (isActive) {
    sceneMeshLoader_->TryLoadMesh(renderer);
  } else {
    sceneMeshLoader_->TryCancelLoadMesh(renderer);
  }
}

void SceneOptimize::CullImmediate(Runtime::Camera* camera) {
  UpdateCull(999999, true, camera);
  if (sceneMeshLoader_) sceneMeshLoader_->Update();
}

void SceneOptimize::SetCullEnable(bool enable, bool immediately) {
  isCullEnable_ = enable;
  // Shows the objects at once instead of waiting for the sweep, which still handles those of
  // unknown class.
  if (!enable && immediately && sceneMeshLoader_) ShowAll(true);
}

void SceneOptimize::SetCenterPoint(Runtime::Transform* centerPoint) { centerPoint_ = centerPoint; }

// A table shorter than the class range leaves the classes past its end practically unlimited: with
// four entries, Cull50 and above.
void SceneOptimize::SetCullingDistances(std::span<const float> layerDistances) {
  cullingDistance_.assign(layerDistances.begin(), layerDistances.end());
}

// The loader goes before the objects whose renderers it was given. Clearing isInitialized_ stops
// Update and makes a second call do nothing; the live count drops only in OnDestroy.
void SceneOptimize::DestroySceneData() {
  if (!isInitialized_) return;
  if (sceneMeshLoader_) {
    sceneMeshLoader_->OnDestroy();
    sceneMeshLoader_.reset();
  }
  for (CullingItem& item : cullingList_)
    if (Runtime::Transform* t = item.transform.Get()) Runtime::Object::Destroy(t->gameObject());
  cullingList_.clear();
  isInitialized_ = false;
}

// ---------------------------------------------------------------- facade

SceneOptimize* SceneOptimizeMgr::GetSceneOptimizer() {
  if (SceneOptimize* cached = sceneOptimize_.Get()) return cached;
  Runtime::GameObject* models = Runtime::GameObject::Find("Main/Models");
  if (!models) return nullptr;
  SceneOptimize* found = models->GetComponentInParent<SceneOptimize>();
  // A failed lookup is stored as null, so the next call searches again.
  sceneOptimize_ = found;
  return found;
}

void SceneOptimizeMgr::SetCenterPoint(Runtime::Transform* centerPoint) {
  if (SceneOptimize* so = GetSceneOptimizer()) so->SetCenterPoint(centerPoint);
}
void SceneOptimizeMgr::SetCullDistances(std::span<const float> layerDistances) {
  if (SceneOptimize* so = GetSceneOptimizer()) so->SetCullingDistances(layerDistances);
}
void SceneOptimizeMgr::SetCullDistanceFactor(float factor) {
  if (SceneOptimize* so = GetSceneOptimizer()) so->SetCullingDistanceFactor(factor);
}
void SceneOptimizeMgr::OpenPlaneCull(bool open) {
  if (SceneOptimize* so = GetSceneOptimizer()) so->OpenPlaneCull(open);
}
void SceneOptimizeMgr::SetCullEnable(bool enable, bool immediately) {
  if (SceneOptimize* so = GetSceneOptimizer()) so->SetCullEnable(enable, immediately);
}
void SceneOptimizeMgr::CullImmediate(Runtime::Camera* camera) {
  if (SceneOptimize* so = GetSceneOptimizer()) so->CullImmediate(camera);
}
void SceneOptimizeMgr::UnloadSceneAsync(const std::string& sceneName) { Runtime::SceneManager::UnloadScene(sceneName); }

void SceneOptimizeMgr::StartLoadEngineMeshs(const std::string& sceneBundleName,
                                            std::function<void(bool)> highPriorityMeshLoadComplete) {
  SceneOptimize* so = GetSceneOptimizer();
  if (!so) {
    Runtime::Debug::LogFormat(Runtime::LogType::Error, "[SceneOptimizeMgr] StartLoadEngineMeshs Fail, 未找到SceneOptimize  {0}",
                              sceneBundleName);
    // Reports true even though an error was logged, unlike a failed loader initialization, which
    // reports false.
    if (highPriorityMeshLoadComplete) highPriorityMeshLoadComplete(true);
    return;
  }
  so->StartLoadEngineMeshs(sceneBundleName, std::move(highPriorityMeshLoadComplete));
  if (auto* attach = so->gameObject()->GetComponent<SrpEngine::WebGL::MaterialAttach>())
    attach->SetLoadPriority(SrpEngine::WebGL::LoadPriority::Steal);
}

void SceneOptimizeMgr::DestorySceneData() {
  if (SceneOptimize* so = GetSceneOptimizer()) so->DestroySceneData();
}

void SceneOptimizeMgr::OnPipelineMonitorRenderBegin() {
  // Every frame: no scene lookup while no culling root exists.
  SceneOptimize* so = sceneOptimize_.Get();
  if (!so && SceneOptimize::liveCount() > 0) so = GetSceneOptimizer();
  // This is the loader's regular step; the component's own Update only sweeps the list.
  if (so && so->sceneMeshLoader()) so->sceneMeshLoader()->Update();
}
