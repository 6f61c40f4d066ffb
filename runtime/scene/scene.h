// Scenes: a build list of scenes by index and name, loaded single or
// additively. A load takes effect at the start of the next frame; a single
// load destroys every object that is not persistent.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Runtime {

class GameObject;
class Object;

// Handle of the scene that holds persistent objects.
inline constexpr int kPersistentScene = -1;
// Handle of detached hierarchies (templates read from bundles): in no scene,
// never active in the hierarchy, so they get no callbacks and are not found.
inline constexpr int kDetachedScene = -2;

enum class LoadSceneMode { Single, Additive };

struct Scene {
  int handle = 0;          // 0: none
  std::string name;
  int buildIndex = -1;  // -1 for a scene read from a bundle
  bool isLoaded = false;
  // Valid from the load request on; loaded once its objects exist.
  bool IsValid() const { return handle != 0; }
};

class SceneManager {
 public:
  // Appends a scene to the build list; its index is its position. `build`
  // creates the scene's objects (their creation callbacks run as they are added).
  static void AddToBuild(std::string name, std::function<void()> build);
  static void ClearBuild();
  static int sceneCountInBuildSettings();

  // Queued; applied at the start of the next frame. A name not in the build
  // list is looked up among the scene assets of the open bundles (built from
  // that asset when the load applies). False for an unknown scene.
  static bool LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  static bool LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  // Queued; destroys the scene's objects at the start of the next frame.
  // False when no loaded scene has that name.
  static bool UnloadScene(std::string_view name);
  // A loaded scene, else one requested and not yet loaded (valid, not
  // loaded), else an invalid one.
  static Scene GetSceneByName(std::string_view name);

  static Scene GetActiveScene();
  static std::vector<Scene> LoadedScenes();
  // Root objects of a scene (kPersistentScene for the persistent ones).
  static std::vector<GameObject*> GetRootGameObjects(int sceneHandle);

  using LoadedListener = std::function<void(const Scene&, LoadSceneMode)>;
  // Runs after a scene's objects were created. Returns an id for removal.
  static int AddSceneLoadedListener(LoadedListener listener);
  static void RemoveSceneLoadedListener(int id);

  // The scene new objects go to.
  static int CurrentSceneHandle();

  // Applies queued loads; called by the frame driver. Returns true when the
  // very first scene was loaded by this call.
  static bool ApplyPending();
  // Forgets the build list, loaded scenes and listeners (engine shutdown).
  static void Reset();
};

}  // namespace Runtime
