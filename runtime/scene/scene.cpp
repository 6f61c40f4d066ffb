/*
 * Queues scene loads and unloads and carries them out together in ApplyPending, in request order.
 * LoadScene and UnloadScene only check the name or index and append an operation; ApplyPending
 * then destroys old roots, records the new scene, runs its build function and tells the listeners.
 * While a build function runs, loadingHandle overrides the active scene in CurrentSceneHandle,
 * which ties new objects to the scene being built. Handle 0 means no scene.
 */
#include "runtime/scene/scene.h"

#include <algorithm>

#include "runtime/assets/asset_bundle.h"
#include "runtime/assets/scene_asset.h"
#include "runtime/scene/game_object.h"
#include "runtime/log.h"

namespace Runtime {
namespace {

struct BuildEntry {
  std::string name;
  std::function<void()> build;
};

// Holds its own copies of the name and build function, so clearing or changing the build list
// after the request does not affect a queued load.
struct PendingOp {
  enum Kind { Load, Unload } kind;
  int buildIndex;  // -1: a scene of a bundle
  LoadSceneMode mode;
  std::string name;
  std::function<void()> build;
  int handle = 0;  // given at the request, so the scene is valid while it loads
};

struct ListenerEntry {
  int id;
  SceneManager::LoadedListener listener;
};

struct SceneState {
  std::vector<BuildEntry> build;
  std::vector<Scene> loaded;
  std::vector<PendingOp> pending;
  std::vector<ListenerEntry> listeners;
  int nextHandle = 1;
  int nextListenerId = 1;
  int loadingHandle = 0;
  int activeHandle = 0;
  bool anyLoaded = false;
};

SceneState& State() {
  static auto* state = new SceneState();
  return *state;
}

// With duplicate names the entry added first wins.
int IndexOf(std::string_view name) {
  auto& build = State().build;
  for (std::size_t i = 0; i < build.size(); ++i)
    if (build[i].name == name) return static_cast<int>(i);
  return -1;
}

void DestroySceneRoots(int handle) {
  for (GameObject* go : SceneManager::GetRootGameObjects(handle)) Object::DestroyImmediate(go);
}

}  // namespace

void SceneManager::AddToBuild(std::string name, std::function<void()> build) {
  State().build.push_back({std::move(name), std::move(build)});
}

void SceneManager::ClearBuild() { State().build.clear(); }

int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(State().build.size()); }

bool SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
  if (buildIndex < 0 || buildIndex >= sceneCountInBuildSettings()) {
    Debug::LogError(Format("Scene with build index {0} couldn't be loaded because it is not in the build list",
                           buildIndex));
    return false;
  }
  SceneState& s = State();
  const BuildEntry& entry = s.build[static_cast<std::size_t>(buildIndex)];
  // The handle is used up at the request, so handles follow request order, not the order in which
  // scenes finish loading.
  s.pending.push_back({PendingOp::Load, buildIndex, mode, entry.name, entry.build, s.nextHandle++});
  return true;
}

namespace {

// The scene asset of that name in an open bundle, or null.
SceneAsset* FindBundleScene(std::string_view name) {
  for (AssetBundle* bundle : AssetBundle::GetAllLoadedAssetBundles()) {
    if (!bundle) continue;
    for (SceneAsset* scene : bundle->LoadAllAssets<SceneAsset>())
      if (scene && scene->sceneName() == name) return scene;
  }
  return nullptr;
}

}  // namespace

bool SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
  int index = IndexOf(name);
  // The build list takes precedence: a bundle scene with the same name is reached only when no
  // build entry matches.
  if (index >= 0) return LoadScene(index, mode);
  if (SceneAsset* asset = FindBundleScene(name)) {
    // Built from the asset as it is when the load applies; gone by then, the
    // scene comes up empty.
    Ref<SceneAsset> ref(asset);
    SceneState& s = State();
    s.pending.push_back({PendingOp::Load, -1, mode, std::string(name),
                         [ref] {
                           if (ref) ref->Build();
                         },
                         s.nextHandle++});
    return true;
  }
  Debug::LogError(Format("Scene '{0}' couldn't be loaded because it has not been added to the build settings or "
                         "the AssetBundle has not been loaded.",
                         name));
  return false;
}

bool SceneManager::UnloadScene(std::string_view name) {
  auto& loaded = State().loaded;
  // Looks at loaded scenes only, so a scene whose load is still queued gives false and nothing is
  // queued.
  bool isLoaded = std::any_of(loaded.begin(), loaded.end(), [&](const Scene& s) { return s.name == name; });
  if (!isLoaded) return false;
  // Only the kind and name matter for an unload; the other values are fillers that ApplyPending
  // does not read.
  State().pending.push_back({PendingOp::Unload, -1, LoadSceneMode::Additive, std::string(name), {}, 0});
  return true;
}

Scene SceneManager::GetSceneByName(std::string_view name) {
  for (const Scene& s : State().loaded)
    if (s.name == name) return s;
  // A queued load is reported with the handle it will keep once loaded, and with its last field
  // false. A loaded scene of the same name is preferred.
  for (const PendingOp& op : State().pending)
    if (op.kind == PendingOp::Load && op.name == name) return Scene{op.handle, op.name, op.buildIndex, false};
  return {};
}

Scene SceneManager::GetActiveScene() {
  for (const Scene& s : State().loaded)
    if (s.handle == State().activeHandle) return s;
  return {};
}

std::vector<Scene> SceneManager::LoadedScenes() { return State().loaded; }

// Walks every live object on each call, so the cost grows with the whole registry, not with the
// scene. Roots come out in creation order.
std::vector<GameObject*> SceneManager::GetRootGameObjects(int sceneHandle) {
  std::vector<GameObject*> roots;
  for (Object* o : ObjectRegistry::Snapshot()) {
    auto* go = dynamic_cast<GameObject*>(o);
    if (go && go->transform() && !go->transform()->parent() && go->sceneHandle() == sceneHandle) roots.push_back(go);
  }
  return roots;
}

int SceneManager::AddSceneLoadedListener(LoadedListener listener) {
  int id = State().nextListenerId++;
  State().listeners.push_back({id, std::move(listener)});
  return id;
}

void SceneManager::RemoveSceneLoadedListener(int id) {
  auto& l = State().listeners;
  l.erase(std::remove_if(l.begin(), l.end(), [id](const ListenerEntry& e) { return e.id == id; }), l.end());
}

int SceneManager::CurrentSceneHandle() {
  SceneState& s = State();
  return s.loadingHandle ? s.loadingHandle : s.activeHandle;
}

// Returns true only from the call that applies the first load since start-up or Reset; later calls
// return false.
bool SceneManager::ApplyPending() {
  SceneState& s = State();
  bool first = false;
  // Ops queued while applying wait for the next frame.
  std::vector<PendingOp> ops;
  ops.swap(s.pending);
  for (const PendingOp& op : ops) {
    if (op.kind == PendingOp::Unload) {
      // Takes one scene per operation, the earliest loaded with that name. Two additive loads of
      // "A" need two unloads, and an unload whose scene has already gone is skipped.
      auto it = std::find_if(s.loaded.begin(), s.loaded.end(), [&](const Scene& sc) { return sc.name == op.name; });
      if (it == s.loaded.end()) continue;
      // Copied out first because the erase invalidates the iterator. The scene leaves the list
      // before its roots are destroyed, so destroy callbacks no longer find it as loaded.
      int handle = it->handle;
      s.loaded.erase(it);
      DestroySceneRoots(handle);
      // If the active scene went away, the longest-loaded remaining one takes over, or 0 when none
      // is left.
      if (s.activeHandle == handle) s.activeHandle = s.loaded.empty() ? 0 : s.loaded.front().handle;
      continue;
    }
    if (op.mode == LoadSceneMode::Single) {
      std::vector<Scene> old;
      // The list is emptied before any root is destroyed, so callbacks during the teardown see no
      // loaded scenes.
      old.swap(s.loaded);
      for (const Scene& sc : old) DestroySceneRoots(sc.handle);
      DestroySceneRoots(0);  // objects made while no scene was loaded
    }
    Scene scene{op.handle, op.name, op.buildIndex, true};
    s.loaded.push_back(scene);
    // An additive load leaves the active scene alone unless there is none. With scene 1 active,
    // adding scene 2 keeps 1 active; with 0 active, scene 2 becomes active.
    if (op.mode == LoadSceneMode::Single || s.activeHandle == 0) s.activeHandle = scene.handle;
    s.loadingHandle = scene.handle;
    // Runs after the scene is listed, so build code can already find it by name.
    if (op.build) op.build();
    s.loadingHandle = 0;
    if (!s.anyLoaded) {
      s.anyLoaded = true;
      first = true;
    }
    // Iterates over a copy so listeners may add or remove entries during the calls. One removed
    // midway is still called for this load, and one added midway waits for the next.
    auto listeners = s.listeners;
    for (auto& entry : listeners) entry.listener(scene, op.mode);
  }
  return first;
}

// Clears the bookkeeping but destroys no objects. The handle and listener id counters keep
// running, so a value kept from before the reset cannot match a later scene or listener.
void SceneManager::Reset() {
  SceneState& s = State();
  s.build.clear();
  s.loaded.clear();
  s.pending.clear();
  s.listeners.clear();
  s.loadingHandle = 0;
  s.activeHandle = 0;
  s.anyLoaded = false;
}

}  // namespace Runtime
