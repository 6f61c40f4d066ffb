// The one persistent host of the client: a component on the start-up object
// of scene 0. It fixes the orders every other service relies on (how
// services are initialised, stepped each frame and stopped for a restart;
// the tables live in host/game_root_orders.cpp, and this class runs them
// without calling a service itself), owns the Lua state, the boot
// loader and the Lua source loader, starts the Lua VM once the first scripts
// and the settings bundle are in, and joins the Lua start with the end of the
// boot so the scripts hear exactly once that the base resources are ready.
//
// No service ticks itself. Everything here runs on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "assets/download/iwebgl_load.h"
#include "core/srp_pipeline_context.h"
#include "host/webgl_loader.h"
#include "platform/webgl_plat_setting.h"
#include "runtime/scene/component.h"
#include "runtime/lua/lua_exception.h"
#include "runtime/lua/lua_ref.h"

class FPSSampler;
class LuaBundleLoader;
class LuaLooper;
class WebGLLoaderView;

namespace Runtime {
class Font;
class Object;
class GameObject;
class Material;
class Shader;
class ShaderVariantCollection;
namespace Lua {
class LuaState;
}
}  // namespace Runtime

namespace Json::Analysis {
class JsonObject;
}

class GameRoot final : public Runtime::MonoBehaviour,
                       public SrpEngine::WebGL::IWebGLLoad,
                       public SrpEngine::IExecute {
  RUNTIME_TYPE(GameRoot, Runtime::MonoBehaviour)

 public:
  using LoadStepType = SrpEngine::WebGL::WebGLLoader::LoadStepType;

  // What the deployment decides; set before scene 0 is loaded.
  struct Settings {
    // The crash-report service's application id.
    std::string crashReportAppId = "vantor-client";
    // The audit query service's descrambling key.
    std::string auditKey{SrpEngine::WebGL::LaunchQuery::kDefaultAuditKey};
    // Start the embedded JVM at creation (the Android bridges need it).
    bool startJvm = true;
    // A debug build: with the channel's out-log switch on, every level is logged.
    bool debugBuild = false;
    // Replaces the update URLs of the launch query when not empty.
    std::string debugUpdateUrl;
    // The platform setting built into the application (query URL, channel).
    std::optional<SrpEngine::WebGL::WebGLPlatSetting> platSetting;
  };
  static Settings& settings();

  // Observers of the boot for the client's own display (not the scripts).
  struct BootObserver {
    std::function<void(LoadStepType step, float progress)> progress;
    std::function<void(const SrpEngine::WebGL::WebGLLoader::LoadResult& result)> complete;
    std::function<void()> luaStarted;
  };
  static BootObserver& bootObserver();

  // Called with the name of every line of the host's orders as it runs
  // (creation, first frame, frame, game start, restart; not the process's
  // start and exit); empty costs nothing but a test.
  static inline std::function<void(std::string_view step)> stepTrace;

  // The scenes the host needs: scene 0 with the start-up object "GameRoot"
  // and its children "UILayer", "UICamera" (a camera) and "EventSystem", and
  // scene 1, shown while a restart tears down. Replaces the build list.
  static void RegisterScenes();
  // Builds scene 0: the start-up object with its children and the host.
  static void BuildStartupScene();

  // What a process exit leaves behind, for processes that make and destroy
  // several engines (tests, benches): stops the boot loader, runs the
  // restart's stop order and unloads every bundle.
  static void StopServices();

  GameRoot() = default;
  ~GameRoot() override;

  static GameRoot* Instance() { return instance_; }

  // ---- script-visible ----
  void Restart();
  static std::int32_t GetPackageVersion() { return 20230202; }
  void PruneLuaBundles() {}
  void SetCrashReportUserID(const std::string& userId);
  void UpdateLogEnable(bool isForceClose);
  std::string GetAliasResPath(const std::string& path) const;
  void Execute(SrpEngine::ProcessStep processStep, SrpEngine::SrpEnginePipelineContext& context) override;
  void DestoryLoaderView();
  void PreDownloadXinshouLuaBundles(std::function<void(bool)> complete);
  void PreDownloadSceneBundles(const std::string& sceneBundleName, std::function<void(bool)> complete);
  void PreDownloadBundles(std::vector<std::string> bundleNames, float cacheTime, std::function<void(bool)> complete);
  void PreDownloadGameLuaBundles(std::function<void(float)> progress, std::function<void(bool)> complete);
  std::string GetAssetVersion() const;
  std::string GetUpdateUrl() const;
  std::string GetQueryContent() const;
  void OnEnterGameScene();
  void OnStartRequireXinshouLua();
  void OnStartRequireGameLua();
  void ReRequestQueryUrl(std::function<void(bool)> complete);
  bool IsLuaFileExist(const std::string&) const { return true; }
  void AddLuaWarning(const std::string&, int) {}
  FPSSampler* GetFPSSampler();
  void TestApiTime();
  std::string GetDebugTrackback();
  void OnLogin() {}

  // ---- used by the rest of the system ----
  bool IsLuaStateOpening() const;
  Runtime::Lua::LuaState* LuaState() const { return luaState.get(); }
  static std::shared_ptr<Json::Analysis::JsonObject> GetQueryContentTab();
  static std::string GetBuildVersoin() { return SrpEngine::WebGL::WebGLLoader::buildVersion; }
  double Collectgarbage(const std::string& param);
  bool IsReleasableCfg(const std::string& luaName) const;
  void LuaPlayAudio(const std::string& bundleName, const std::string& assetName);
  void ExecuteGm(const std::string& gm);
  void LuaConsoleGm(const std::string& text);
  void LuaFileChange(const std::string& codePath);
  void LuaWebGLRuntimeAnalyzeCallback(const std::string& analyzeType, const std::string& param1,
                                      const std::string& param2);
  void SetCrashReportSceneID(const std::string& sceneId);
  // Unloads the render host's scene-change assets.
  void OnPrepareChangeScene();
  void WarmShader(Runtime::ShaderVariantCollection* collection, Runtime::Material* material);
  static bool IsUseAndroid64() { return true; }
  static bool IsLua53() { return false; }
  static std::int64_t GetEditorTimeStamp() { return 0; }
  void GameRealExit() {}
  void AddDebugLog(const std::string&) {}
  void Req360Pay(const std::string&) {}
  void AddLuaBundle(const std::string&, const std::string&) {}

  // ---- IWebGLLoad ----
  std::int32_t GetMainRoleLevel() override;
  void OnMemoryStateChange(std::int32_t state) override;
  std::string TryLoadBytesInWxCache(std::string_view path) override;

  // ---- set in the scene ----
  // The loading view's template, the shader of the UI's default material
  // and the default font of UI text.
  void SetLoadingPrefab(Runtime::GameObject* prefab);
  void SetDefaultUIShader(Runtime::Shader* shader);
  void SetDefaultFont(Runtime::Font* font);

  // ---- state, readable for the client and tests ----
  Runtime::GameObject* loadingGo() const;
  WebGLLoaderView* loaderView() const { return loaderView_.get(); }
  Runtime::GameObject* actorPoolRoot() const;
  SrpEngine::WebGL::WebGLLoader* webGLLoader() const { return webGLLoader_.get(); }
  LuaBundleLoader* luaLoader() const { return luaLoader_.get(); }
  bool luaStateStarted() const { return luaStateStarted_; }
  bool restartDone() const { return restartDone_; }
  // The host's own guarded calls into Lua that failed, and the Lua errors
  // the callbacks' and orders' guards logged since the host was made.
  int luaErrorCount() const {
    return luaErrorCount_ + static_cast<int>(Runtime::Lua::LoggedLuaErrors() - loggedLuaErrorsAtStart_);
  }
  // Lua functions found by the Lua start, by name.
  bool HasLuaFunction(std::string_view name) const;
  // The scripts' "SceneLoadSucc"(component, key), when they define it.
  void CallLuaSceneLoadSucc(Runtime::Object* component, const std::string& key);
  // Raised at restart while the Lua state is open.
  std::function<void()> StopEvent;

  // ---- the host's own parts of its orders (host/game_root_orders.cpp) ----
  // The callbacks of one boot, sharing its join record.
  struct BootCallbacks {
    SrpEngine::WebGL::WebGLLoader::ProgressCallback progress;
    SrpEngine::WebGL::WebGLLoader::ResultCallback luaStart;
    SrpEngine::WebGL::WebGLLoader::ResultCallback complete;
  };
  Runtime::Font* defaultFont() const;
  Runtime::Shader* defaultUIShader() const;
  void SetActorPoolRoot(Runtime::GameObject* root);
  SrpEngine::WebGL::WebGLLoader& CreateBootLoader();
  // Takes the Lua source loader, creates the Lua state and gives it to the loader.
  void CreateLuaState(std::unique_ptr<LuaBundleLoader> loader);
  // Hands the boot loader the Lua source loader and the settings-loaded step.
  void ConfigureBootLoader();
  bool StartupWebGLLoad();
  // Instantiates the loading view's template under "GameRoot/UILayer" and
  // creates the loading view over it.
  void CreateLoaderView();
  // A fresh join record and the three callbacks of the boot over it.
  BootCallbacks JoinBoot();
  // While the Lua state is open: the release of dropped references, then
  // the update beat and "GameUpdate"; a Lua error is logged and counted.
  void LuaFrame();
  void RunLoadingBlock();
  // The Lua start's own steps.
  void AddLuaLooper();
  void StartLuaState();
  // "lib/startup.lua", then the lookup of the Lua functions; a script error
  // is logged and counted and skips the rest.
  void RunStartupScript();
  // The restart's own steps.
  void DropLuaLoader();
  // "GameStop" and StopEvent while the Lua state is open; the Lua handles
  // and the looper let go; the state taken aside for the second half.
  void StopLua();
  // The second half, holding the state taken aside; it runs even when this
  // host has gone, to dispose that state.
  std::function<void()> TakeRestartSecondHalf();
  void DestroyLuaLooper();
  void DropBootLoader();
  void DestroyActorPoolRoot();
  // Marks the restart done, clears Instance and destroys the host's object.
  void Retire();

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationFocus(bool focused) override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

 private:

  struct Join {
    bool baseResLoaded = false;
  };
  static constexpr int kLuaFunctionCount = 21;

  void OnGamePlay(const SrpEngine::WebGL::WebGLLoader::LoadResult& result);
  void StartGame();
  void LookUpLuaFunctions();
  void OnSettingLoaded(Runtime::AssetBundle* settingBundle);
  void RestartSecondHalf();
  void CallLuaBaseResLoadSucc(bool ok);
  const Runtime::Lua::LuaFunction* LuaFn(int index) const;
  // A call into Lua that logs its error and counts it.
  template <class Fn>
  void Guard(const char* what, Fn&& fn);

  static GameRoot* instance_;

  Runtime::Ref<Runtime::GameObject> loadingPrefab_;
  Runtime::Ref<Runtime::Shader> defaultUIShader_;
  Runtime::Ref<Runtime::Font> defaultFont_;
  Runtime::Ref<Runtime::GameObject> loadingGo_;
  Runtime::Ref<Runtime::GameObject> actorPoolRoot_;
  std::unique_ptr<Runtime::Lua::LuaState> luaState;
  // Between the restart's Lua stop and the queueing of its second half.
  std::shared_ptr<Runtime::Lua::LuaState> retiredLuaState_;
  bool luaStateStarted_ = false;
  std::unique_ptr<SrpEngine::WebGL::WebGLLoader> webGLLoader_;
  std::unique_ptr<LuaBundleLoader> luaLoader_;
  std::unique_ptr<WebGLLoaderView> loaderView_;
  Runtime::Lua::LuaFunction luaFunctions_[kLuaFunctionCount];
  Runtime::Ref<LuaLooper> looper_;
  bool restartDone_ = true;
  std::set<std::string> warmupSet_;
  std::shared_ptr<Join> join_;
  int luaErrorCount_ = 0;
  std::int64_t loggedLuaErrorsAtStart_ = Runtime::Lua::LoggedLuaErrors();
};
