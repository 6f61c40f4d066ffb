/*
 * Carries the client from its first scene through the boot, the frames and a restart, by running
 * order tables and supplying the steps they take on the host. Several steps lean on earlier ones:
 * the boot loader and the Lua loader exist before they are joined, and the looper is added before
 * the start-up script runs so that the function lookup can fill it. Looked-up script functions are
 * called through one guard that logs and counts a failure. A restart has two halves, with the old
 * Lua state parked between them and disposed at the start of the second.
 */
#include "host/game_root.h"

#include <exception>

#include "assets/download/webgl_download_all_bundles.h"
#include "assets/download/webgl_load_utility.h"
#include "assets/download/webgl_update_url.h"
#include "host/fps_sampler.h"
#include "host/game_root_orders.h"
#include "host/loading_view_template.h"
#include "host/lua_bundle_loader.h"
#include "host/lua_looper.h"
#include "host/show_fps.h"
#include "host/webgl_loader_view.h"
#include "platform/channel_agent.h"
#include "platform/webgl_channel_agent.h"
#include "platform/webgl_device.h"
#include "render/pipeline/srp_engine.h"
#include "runtime/assets/shader_variant_collection.h"
#include "runtime/render/camera.h"
#include "runtime/crash_report.h"
#include "runtime/scene/game_object.h"
#include "runtime/log.h"
#include "runtime/lua/lua_state.h"
#include "runtime/render/material.h"
#include "runtime/ui/canvas.h"
#include "runtime/ui/event_system.h"
#include "runtime/ui/input_module.h"
#include "runtime/ui/raw_image.h"
#include "runtime/ui/rect_transform.h"
#include "runtime/ui/text.h"
#include "ui/click_sound.h"

using namespace SrpEngine::WebGL;
using Runtime::Format;
using Runtime::Lua::LuaFunction;

GameRoot* GameRoot::instance_ = nullptr;

namespace {

// The Lua functions the host looks up, in lookup order.
constexpr const char* kLuaFunctionNames[] = {
    "GameUpdate",          "GameStop",
    "GameFocus",           "GamePause",
    "ExecuteGm",           "CheckMemoryLeak",
    "Collectgarbage",      "GetMainRoleLevel",
    "OnMemoryStateChange", "GetDebugTrackback",
    "SendInfoToLuaConsole", "WebGLRuntimeAnalyzeCallback",
    "GetAbMd5",            "GetAbSize",
    "GetABExtension",      "OnLuaFileChange",
    "ApplicationQuit",     "OnPipelineMonitorRenderBegin",
    "SceneLoadSucc",       "OnBaseResLoadSucc",
    "PlayAudio",
};
// A name's position is its index in luaFunctions_, so this table, LuaFn and kLuaFunctionCount
// change together. The check covers the count, not the order: a name inserted in the middle needs
// its enumerator at the same place.
static_assert(std::size(kLuaFunctionNames) == 21);

enum LuaFn : int {
  kGameUpdate = 0,
  kGameStop,
  kGameFocus,
  kGamePause,
  kExecuteGm,
  kCheckMemoryLeak,
  kCollectgarbage,
  kGetMainRoleLevel,
  kOnMemoryStateChange,
  kGetDebugTrackback,
  kSendInfoToLuaConsole,
  kWebGLRuntimeAnalyzeCallback,
  kGetAbMd5,
  kGetAbSize,
  kGetABExtension,
  kOnLuaFileChange,
  kApplicationQuit,
  kOnPipelineMonitorRenderBegin,
  kSceneLoadSucc,
  kOnBaseResLoadSucc,
  kPlayAudio,
};

}  // namespace

// Built on the first call and shared by the whole process, so the values outlive a host and are
// still there for one made after a restart.
GameRoot::Settings& GameRoot::settings() {
  static Settings s;
  return s;
}

GameRoot::BootObserver& GameRoot::bootObserver() {
  static BootObserver observer;
  return observer;
}

void GameRoot::StopServices() { GameRootOrders::Run(GameRootOrders::ProcessExit()); }

void GameRoot::RegisterScenes() { GameRootOrders::Run(GameRootOrders::ProcessStart()); }

void GameRoot::BuildStartupScene() {
  Runtime::GameObject* root = Runtime::GameObject::Create("GameRoot");
  // Inactive while it is put together: the host's creation runs once its
  // scene values are set.
  root->SetActive(false);
  Runtime::GameObject* uiLayer = Runtime::GameObject::Create("UILayer");
  uiLayer->transform()->SetParent(root->transform(), false);
  // The camera snapshot shows its frozen frame here, under the rest of the
  // UI; off until a snapshot is taken.
  Runtime::GameObject* snapshotBackground = Runtime::GameObject::Create("SnapShotBackground");
  snapshotBackground->transform()->SetParent(uiLayer->transform(), false);
  auto* snapshotRect = snapshotBackground->AddComponent<Runtime::RectTransform>();
  snapshotRect->SetAnchorMin({0, 0});
  snapshotRect->SetAnchorMax({1, 1});
  snapshotRect->SetSizeDelta({0, 0});
  snapshotBackground->AddComponent<Runtime::UI::RawImage>()->SetEnabled(false);
  Runtime::GameObject* uiCamera = Runtime::GameObject::Create("UICamera");
  uiCamera->transform()->SetParent(root->transform(), false);
  uiCamera->AddComponent<Runtime::Camera>();
  Runtime::GameObject* eventSystem = Runtime::GameObject::Create("EventSystem");
  eventSystem->transform()->SetParent(root->transform(), false);
  eventSystem->AddComponent<Runtime::UI::EventSystem>();
  eventSystem->AddComponent<Runtime::UI::StandaloneInputModule>();
  // The development overlay, off until the scripts switch it on.
  Runtime::GameObject* overlay = Runtime::GameObject::Create("ShowFPS");
  overlay->transform()->SetParent(uiLayer->transform(), false);
  auto* overlayText = overlay->AddComponent<Runtime::UI::Text>();
  overlay->AddComponent<ShowFPS>()->text.Reset(overlayText);

  auto* host = root->AddComponent<GameRoot>();
  host->SetLoadingPrefab(LoadingViewTemplate::Build());
  // The font is an asset of the application: made once, shared by every
  // build of the scene.
  static Runtime::Ref<Runtime::Font> font;
  if (!font.Get()) {
    font.Reset(Runtime::New<Runtime::Font>());
    font.Get()->SetName("Arial");
  }
  host->SetDefaultFont(font.Get());
  static Runtime::Ref<Runtime::Shader> uiShader;
  if (!uiShader.Get()) uiShader.Reset(Runtime::New<Runtime::Shader>("UI/Default"));
  host->SetDefaultUIShader(uiShader.Get());
  root->SetActive(true);
}

GameRoot::~GameRoot() {
  // The comparison matters when a newer host has already registered itself: the old one's end must
  // not clear the newer pointer. OnDestroy and Retire keep the same rule.
  if (instance_ == this) instance_ = nullptr;
}

void GameRoot::SetLoadingPrefab(Runtime::GameObject* prefab) { loadingPrefab_.Reset(prefab); }
void GameRoot::SetDefaultFont(Runtime::Font* font) { defaultFont_.Reset(font); }
void GameRoot::SetDefaultUIShader(Runtime::Shader* shader) { defaultUIShader_.Reset(shader); }
Runtime::Shader* GameRoot::defaultUIShader() const { return defaultUIShader_.Get(); }
Runtime::GameObject* GameRoot::loadingGo() const { return loadingGo_.Get(); }
Runtime::Font* GameRoot::defaultFont() const { return defaultFont_.Get(); }

void GameRoot::DestoryLoaderView() {
  if (loaderView_) loaderView_->DestorySdkBg();
}

// Runs fn at once, which lets the lambdas capture locals by reference, as GetDebugTrackback does
// with its result. When the call throws, such a result keeps the value it had before. Exceptions
// not derived from std::exception pass through.
template <class Fn>
void GameRoot::Guard(const char* what, Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    ++luaErrorCount_;
    Runtime::Debug::LogError(Format("[GameRoot] {0}: {1}", what, e.what()));
  }
}

const LuaFunction* GameRoot::LuaFn(int index) const {
  // An invalid handle becomes null, so callers skip a missing script function with a single if.
  // The pointer leads into luaFunctions_, which LookUpLuaFunctions and StopLua rewrite, so it is
  // for immediate use and not for keeping.
  const LuaFunction& fn = luaFunctions_[index];
  return fn.IsValid() ? &fn : nullptr;
}

bool GameRoot::HasLuaFunction(std::string_view name) const {
  for (int i = 0; i < kLuaFunctionCount; ++i) {
    if (name == kLuaFunctionNames[i]) return LuaFn(i) != nullptr;
  }
  return false;
}

// ---------------------------------------------------------------- life cycle

void GameRoot::Awake() {
  // Registered before the creation order runs, so its steps can already reach this host through
  // Instance().
  instance_ = this;
  GameRootOrders::Run(*this, GameRootOrders::Creation());
}

void GameRoot::Start() { GameRootOrders::Run(*this, GameRootOrders::FirstFrame()); }

void GameRoot::Update() { GameRootOrders::Run(*this, GameRootOrders::Frame()); }

void GameRoot::RunLoadingBlock() {
  // High UI priority gives the loading block two passes in one call. The flag is read before the
  // loop, so a change made during the first pass counts from the next call.
  const int times = WebGLLoadUtility::IsUseUIHighPriority() ? 2 : 1;
  for (int i = 0; i < times; ++i) GameRootOrders::Run(*this, GameRootOrders::LoadingBlock());
}

void GameRoot::LuaFrame() {
  if (!IsLuaStateOpening()) return;
  luaState->ReleasePendingRefs();
  if (LuaLooper* looper = looper_.Get()) Guard("GameUpdate", [looper] { looper->LuaUpdate(); });
}

void GameRoot::OnApplicationFocus(bool focused) {
  if (!IsLuaStateOpening()) return;
  if (const LuaFunction* fn = LuaFn(kGameFocus)) Guard("GameFocus", [fn, focused] { fn->Call(focused); });
}

void GameRoot::OnApplicationPause(bool paused) {
  if (!IsLuaStateOpening()) return;
  if (const LuaFunction* fn = LuaFn(kGamePause)) Guard("GamePause", [fn, paused] { fn->Call(paused); });
}

void GameRoot::OnDestroy() {
  if (instance_ == this) instance_ = nullptr;
  loaderView_.reset();
}

// CreateLuaState alone is not enough: the flag stays false until StartLuaState returns from Start.
// StopLua clears it again, which halts LuaFrame and the focus and pause calls during a restart.
bool GameRoot::IsLuaStateOpening() const { return luaState && luaState->IsOpen() && luaStateStarted_; }

Runtime::GameObject* GameRoot::actorPoolRoot() const { return actorPoolRoot_.Get(); }
void GameRoot::SetActorPoolRoot(Runtime::GameObject* root) { actorPoolRoot_.Reset(root); }

void GameRoot::UpdateLogEnable(bool isForceClose) {
  // Forced closing wins and silences errors too. Otherwise full logging needs both the debug build
  // and the channel's switch: a release build with the switch on still logs errors only.
  if (isForceClose) {
    Runtime::Debug::SetFilter(Runtime::LogFilter::Off);
  } else if (settings().debugBuild && Vantor::ChannelAgent::GetOutlog()) {
    Runtime::Debug::SetFilter(Runtime::LogFilter::All);
  } else {
    Runtime::Debug::SetFilter(Runtime::LogFilter::ErrorsOnly);
  }
}

// ---------------------------------------------------------------- boot

SrpEngine::WebGL::WebGLLoader& GameRoot::CreateBootLoader() {
  webGLLoader_ = std::make_unique<WebGLLoader>();
  return *webGLLoader_;
}

void GameRoot::CreateLuaState(std::unique_ptr<LuaBundleLoader> loader) {
  luaLoader_ = std::move(loader);
  luaState = std::make_unique<Runtime::Lua::LuaState>();
  luaLoader_->SetLuaState(luaState.get());
}

void GameRoot::ConfigureBootLoader() {
  // CreateBootLoader must have run, as webGLLoader_ is not tested, and CreateLuaState too, or a
  // null Lua loader is handed over. The callback holds plain this, relying on the loader that
  // stores it belonging to this host.
  webGLLoader_->SetLuaBundleLoader(luaLoader_.get());
  webGLLoader_->SetSettingLoadCallback([this](Runtime::AssetBundle* bundle) { OnSettingLoaded(bundle); });
}

bool GameRoot::StartupWebGLLoad() {
  GameRootOrders::Run(*this, GameRootOrders::BootStart());
  return true;
}

void GameRoot::CreateLoaderView() {
  Runtime::GameObject* prefab = loadingPrefab_.Get();
  if (!prefab) return;
  Runtime::GameObject* view = Runtime::Instantiate(prefab);
  std::string name = view->name();
  // Removes the seven characters of the copy suffix, so "View(Clone)" becomes "View" and lookups
  // by name see the template's name. The search restarts from the front after each removal, until
  // no occurrence is left.
  for (auto at = name.find("(Clone)"); at != std::string::npos; at = name.find("(Clone)")) name.erase(at, 7);
  view->SetName(std::move(name));
  Runtime::DontDestroyOnLoad(view);
  if (Runtime::GameObject* layer = Runtime::GameObject::Find("GameRoot/UILayer"))
    view->transform()->SetParent(layer->transform(), false);
  Runtime::GameObject* cameraGo = Runtime::GameObject::Find("GameRoot/UICamera");
  if (auto* canvas = view->GetComponent<Runtime::UI::Canvas>())
    canvas->SetWorldCamera(cameraGo ? cameraGo->GetComponent<Runtime::Camera>() : nullptr);
  view->SetActive(true);
  loadingGo_.Reset(view);
  // The callbacks hold a Ref and test it on use: once the host is gone, the cache lookup answers
  // with an empty string and restart does nothing.
  Runtime::Ref<GameRoot> self(this);
  WebGLLoaderView::Owner owner;
  owner.queryContentTab = [] { return GetQueryContentTab(); };
  owner.tryLoadBytesInWxCache = [self](std::string_view path) {
    GameRoot* host = self.Get();
    return host ? host->TryLoadBytesInWxCache(path) : std::string();
  };
  owner.restart = [self] {
    if (GameRoot* host = self.Get()) host->Restart();
  };
  loaderView_ = std::make_unique<WebGLLoaderView>(view, std::move(owner));
}

GameRoot::BootCallbacks GameRoot::JoinBoot() {
  // The two later callbacks can come in either order. If luaStart is first, baseResLoaded is still
  // false and complete tells the scripts. If complete is first, it sets the flag but finds no
  // script function yet, and luaStart tells them after the start-up script. A fresh record for
  // each call keeps a late callback of an earlier boot from setting the flag of a new one.
  auto join = std::make_shared<Join>();
  join_ = join;
  Runtime::Ref<GameRoot> self(this);
  BootCallbacks callbacks;
  callbacks.progress = [self](LoadStepType step, float progress) {
    GameRoot* host = self.Get();
    if (host && host->loaderView_) host->loaderView_->OnLoadProgress(step, progress);
    if (bootObserver().progress) bootObserver().progress(step, progress);
  };
  callbacks.luaStart = [self, join](const WebGLLoader::LoadResult& result) {
    GameRoot* host = self.Get();
    if (!host) return;
    // OnGamePlay goes first because the start-up script must run before OnBaseResLoadSucc can be
    // found.
    host->OnGamePlay(result);
    if (join->baseResLoaded) host->CallLuaBaseResLoadSucc(result.isSucc);
  };
  callbacks.complete = [self, join](const WebGLLoader::LoadResult& result) {
    join->baseResLoaded = true;
    GameRoot* host = self.Get();
    if (host && !result.isSucc && host->loaderView_) host->loaderView_->OnLoadComplete(false, result.failedReason);
    if (host) host->CallLuaBaseResLoadSucc(result.isSucc);
    if (!result.isSucc) {
      Runtime::Debug::LogError(Format("【游戏启动失败】 {0}", result.failedReason.empty() ? std::string(" 资源下载失败")
                                                                                      : result.failedReason));
    }
    if (bootObserver().complete) bootObserver().complete(result);
  };
  return callbacks;
}

void GameRoot::CallLuaSceneLoadSucc(Runtime::Object* component, const std::string& key) {
  if (const LuaFunction* fn = LuaFn(kSceneLoadSucc)) {
    Guard("SceneLoadSucc", [fn, component, &key] { fn->Call(component, key); });
  }
}

void GameRoot::CallLuaBaseResLoadSucc(bool ok) {
  if (const LuaFunction* fn = LuaFn(kOnBaseResLoadSucc)) Guard("OnBaseResLoadSucc", [fn, ok] { fn->Call(ok); });
}

void GameRoot::OnGamePlay(const WebGLLoader::LoadResult&) { StartGame(); }

void GameRoot::StartGame() {
  GameRootOrders::Run(*this, GameRootOrders::GameStart());
  if (bootObserver().luaStarted) bootObserver().luaStarted();
}

void GameRoot::AddLuaLooper() {
  // luaUpdate is left for LookUpLuaFunctions to fill. That lookup skips a missing looper, so one
  // added after it would have no update function.
  LuaLooper* looper = gameObject()->AddComponent<LuaLooper>();
  looper->luaState = luaState.get();
  looper_.Reset(looper);
}

void GameRoot::StartLuaState() {
  luaState->Start();
  // Set after Start, so that a Start which throws leaves the state counted as not open.
  luaStateStarted_ = true;
}

void GameRoot::RunStartupScript() {
  try {
    luaState->DoFile("lib/startup.lua");
    // The lookup sees what the script has defined by now; a function defined later is not picked
    // up. If DoFile throws, the lookup and the click-sound hook are both skipped.
    LookUpLuaFunctions();
    // Every button's click sound goes to the scripts' player; a gone host plays nothing.
    Vantor::ClickSound::OnClick = [host = Runtime::Ref<GameRoot>(this)](const std::string& bundle,
                                                                       const std::string& asset) {
      if (GameRoot* h = host.Get()) h->LuaPlayAudio(bundle, asset);
    };
  } catch (const std::exception& e) {
    ++luaErrorCount_;
    Runtime::Debug::LogError(e.what());
  }
}

void GameRoot::LookUpLuaFunctions() {
  for (int i = 0; i < kLuaFunctionCount; ++i) luaFunctions_[i] = luaState->GetFunction(kLuaFunctionNames[i]);
  // The looper gets a clone because StopLua lets go of the array and the looper in separate steps.
  if (LuaLooper* looper = looper_.Get()) looper->luaUpdate = luaFunctions_[kGameUpdate].Clone();
}

void GameRoot::OnSettingLoaded(Runtime::AssetBundle* settingBundle) {
  GameRootOrders::Run(*this, GameRootOrders::SettingLoaded(), settingBundle);
}

// ---------------------------------------------------------------- restart

void GameRoot::Restart() {
  // Drops a second request while a restart is under way. The flag comes back in Retire.
  if (!restartDone_) return;
  restartDone_ = false;
  GameRootOrders::Run(*this, GameRootOrders::Restart());
}

void GameRoot::DropLuaLoader() { luaLoader_.reset(); }

void GameRoot::StopLua() {
  if (IsLuaStateOpening()) {
    // The scripts and then StopEvent are told while the Lua functions can still be called;
    // disposing the handles first would leave GameStop nothing to run.
    if (const LuaFunction* fn = LuaFn(kGameStop)) Guard("GameStop", [fn] { fn->Call(); });
    if (StopEvent) StopEvent();
  }
  for (LuaFunction& fn : luaFunctions_) fn.Dispose();
  if (LuaLooper* looper = looper_.Get()) {
    // This is the looper's own method; the component stays on the object until DestroyLuaLooper,
    // so looper_ is left set.
    looper->Destroy();
  }
  // release() empties luaState without destroying the state, which lets it live until the second
  // half. Where no state was made this holds null, and the disposal is skipped.
  retiredLuaState_ = std::shared_ptr<Runtime::Lua::LuaState>(luaState.release());
  luaStateStarted_ = false;
}

std::function<void()> GameRoot::TakeRestartSecondHalf() {
  Runtime::Ref<GameRoot> self(this);
  // The state is moved out of the host into the closure, so the host's destruction does not touch
  // it. It is shared rather than unique because std::function needs a callable that can be copied.
  // Disposal comes before the host test, and so happens with or without a host.
  return [self, oldState = std::move(retiredLuaState_)]() mutable {
    if (oldState) oldState->Dispose();
    oldState.reset();
    if (GameRoot* host = self.Get()) host->RestartSecondHalf();
  };
}

void GameRoot::DestroyLuaLooper() {
  if (LuaLooper* looper = looper_.Get()) Runtime::Object::Destroy(looper);
  looper_.Reset(nullptr);
}

void GameRoot::RestartSecondHalf() { GameRootOrders::Run(*this, GameRootOrders::RestartSecondHalf()); }

void GameRoot::DropBootLoader() { webGLLoader_.reset(); }

void GameRoot::DestroyActorPoolRoot() {
  if (Runtime::GameObject* root = actorPoolRoot_.Get()) Runtime::Object::Destroy(root);
  actorPoolRoot_.Reset(nullptr);
}

void GameRoot::Retire() {
  restartDone_ = true;
  // Cleared here rather than left to OnDestroy, so Instance() gives null straight away even if the
  // object's destruction is carried out later.
  if (instance_ == this) instance_ = nullptr;
  Runtime::Object::Destroy(gameObject());
}

// ---------------------------------------------------------------- script members

void GameRoot::SetCrashReportUserID(const std::string& userId) { Runtime::CrashReport::SetUserId(userId); }
void GameRoot::OnPrepareChangeScene() { Qel::Rendering::SRP::SRPEngine::OnPrepareChangeScene(); }
void GameRoot::SetCrashReportSceneID(const std::string& sceneId) { Runtime::CrashReport::SetSceneId(sceneId); }

std::string GameRoot::GetAliasResPath(const std::string& path) const {
  return luaLoader_ ? luaLoader_->GetAliasResPath(path) : path;
}

void GameRoot::Execute(SrpEngine::ProcessStep step, SrpEngine::SrpEnginePipelineContext&) {
  if (step == SrpEngine::ProcessStep::MonitorRenderBegin) GameRootOrders::Run(*this, GameRootOrders::RenderBegin());
}

void GameRoot::PreDownloadXinshouLuaBundles(std::function<void(bool)> complete) {
  // With no boot loader the request is dropped and complete is not called, here and in the three
  // methods that follow, so a caller must not wait on it unconditionally.
  if (webGLLoader_) webGLLoader_->StartDownloadXinshouLuaAssetBundles(std::move(complete));
}
void GameRoot::PreDownloadSceneBundles(const std::string& sceneBundleName, std::function<void(bool)> complete) {
  if (webGLLoader_) webGLLoader_->StartDownloadSceneBundles(sceneBundleName, std::move(complete));
}
void GameRoot::PreDownloadBundles(std::vector<std::string> bundleNames, float cacheTime,
                                  std::function<void(bool)> complete) {
  if (webGLLoader_) webGLLoader_->PreDownloadBundles(std::move(bundleNames), cacheTime, std::move(complete));
}
void GameRoot::PreDownloadGameLuaBundles(std::function<void(float)> progress, std::function<void(bool)> complete) {
  if (webGLLoader_) webGLLoader_->StartDownloadLuaAssetBundles(std::move(progress), std::move(complete));
}

std::string GameRoot::GetAssetVersion() const { return webGLLoader_ ? webGLLoader_->GetAssetVersion() : ""; }
std::string GameRoot::GetUpdateUrl() const { return WebGLUpdateUrl::GetUpdateUrl(); }
std::string GameRoot::GetQueryContent() const { return webGLLoader_ ? webGLLoader_->GetQueryContent() : ""; }

std::shared_ptr<Json::Analysis::JsonObject> GameRoot::GetQueryContentTab() {
  GameRoot* host = instance_;
  return host && host->webGLLoader_ ? host->webGLLoader_->GetQueryContentTab() : nullptr;
}

void GameRoot::OnEnterGameScene() {
  if (luaLoader_) luaLoader_->OnEnterGameScene();
}
void GameRoot::OnStartRequireXinshouLua() {
  if (luaLoader_) luaLoader_->OnUseXinshouLua();
}
void GameRoot::OnStartRequireGameLua() {
  if (luaLoader_) luaLoader_->OnStartRequireGameLua();
}

void GameRoot::ReRequestQueryUrl(std::function<void(bool)> complete) {
  if (!webGLLoader_) return;
  // The audit address is preferred, and the first of the channel's addresses is the fallback. With
  // neither, complete hears false; with no loader the method has already returned without calling
  // it.
  std::string url = WebGLChannelAgent::GetAuditQueryUrl();
  if (url.empty()) {
    const std::vector<std::string> urls = WebGLChannelAgent::GetQueryUrls();
    if (urls.empty()) {
      if (complete) complete(false);
      return;
    }
    url = urls.front();
  }
  webGLLoader_->ReRequestQueryUrl(url, std::move(complete));
}

FPSSampler* GameRoot::GetFPSSampler() { return gameObject()->GetOrAddComponent<FPSSampler>(); }

void GameRoot::TestApiTime() { WebGLDownloadAllBundles::Initialize(); }

std::string GameRoot::GetDebugTrackback() {
  // Stays empty if the function is missing or throws. Collectgarbage and GetMainRoleLevel answer 0
  // in the same way.
  std::string text;
  if (const LuaFunction* fn = LuaFn(kGetDebugTrackback)) {
    Guard("GetDebugTrackback", [fn, &text] { text = fn->Invoke<std::string>(); });
  }
  return text;
}

double GameRoot::Collectgarbage(const std::string& param) {
  double value = 0;
  if (const LuaFunction* fn = LuaFn(kCollectgarbage)) {
    Guard("Collectgarbage", [fn, &param, &value] { value = fn->Invoke<double>(param); });
  }
  return value;
}

bool GameRoot::IsReleasableCfg(const std::string& luaName) const {
  return luaLoader_ && luaLoader_->IsReleasableLua(luaName);
}

void GameRoot::LuaPlayAudio(const std::string& bundleName, const std::string& assetName) {
  if (const LuaFunction* fn = LuaFn(kPlayAudio)) {
    Guard("PlayAudio", [fn, &bundleName, &assetName] { fn->Call(bundleName, assetName); });
  }
}

void GameRoot::ExecuteGm(const std::string& gm) {
  if (const LuaFunction* fn = LuaFn(kExecuteGm)) Guard("ExecuteGm", [fn, &gm] { fn->Call(gm); });
}
void GameRoot::LuaConsoleGm(const std::string& text) {
  if (const LuaFunction* fn = LuaFn(kSendInfoToLuaConsole)) {
    Guard("SendInfoToLuaConsole", [fn, &text] { fn->Call(text); });
  }
}
void GameRoot::LuaFileChange(const std::string& codePath) {
  if (const LuaFunction* fn = LuaFn(kOnLuaFileChange)) Guard("OnLuaFileChange", [fn, &codePath] { fn->Call(codePath); });
}
void GameRoot::LuaWebGLRuntimeAnalyzeCallback(const std::string& analyzeType, const std::string& param1,
                                              const std::string& param2) {
  if (const LuaFunction* fn = LuaFn(kWebGLRuntimeAnalyzeCallback)) {
    Guard("WebGLRuntimeAnalyzeCallback",
          [fn, &analyzeType, &param1, &param2] { fn->Call(analyzeType, param1, param2); });
  }
}

void GameRoot::WarmShader(Runtime::ShaderVariantCollection* collection, Runtime::Material* material) {
  Runtime::Shader* shader = material ? material->shader() : nullptr;
  // The two values logged say whether the collection and the material are null, so false for both
  // means that the material has no shader.
  if (!collection || !material || !shader) {
    Runtime::Debug::LogError(Format("WarmShader Fail,  {0} {1}", collection == nullptr, material == nullptr));
    return;
  }
  // insert reports false for a name already in the set, so a shader is warmed once in this host's
  // life. Its name alone is the key: a second material with that shader, or another collection,
  // returns here.
  if (!warmupSet_.insert(shader->name()).second) return;
  Runtime::Debug::LogError(Format("WarmShader Succ {0}", shader->name()));
  using A = Runtime::VertexAttribute;
  using F = Runtime::VertexAttributeFormat;
  // The layout of the game's packed meshes: positions alone in stream 0,
  // everything else interleaved in stream 1.
  static constexpr Runtime::VertexAttributeDescriptor kLayout[] = {
      {A::Position, F::Float16, 4, 0}, {A::TexCoord0, F::Float16, 2, 1}, {A::TexCoord1, F::Float16, 2, 1},
      {A::Normal, F::SNorm8, 4, 1},    {A::Tangent, F::SNorm8, 4, 1},    {A::Color, F::UNorm8, 4, 1},
  };
  // In that layout a vertex takes 8 bytes in stream 0, four 16-bit floats, and 20 in stream 1,
  // five attributes of 4 bytes each. A change to the packing of the meshes has to be made here as
  // well.
  collection->WarmUpShader(*shader, kLayout);
}

// ---------------------------------------------------------------- IWebGLLoad

std::int32_t GameRoot::GetMainRoleLevel() {
  std::int32_t level = 0;
  if (const LuaFunction* fn = LuaFn(kGetMainRoleLevel)) {
    Guard("GetMainRoleLevel", [fn, &level] { level = fn->Invoke<std::int32_t>(); });
  }
  return level;
}

void GameRoot::OnMemoryStateChange(std::int32_t state) {
  // State 3 runs the MemoryCrash order before the scripts hear of it; other values go straight to
  // them.
  if (state == 3) GameRootOrders::Run(*this, GameRootOrders::MemoryCrash());
  if (const LuaFunction* fn = LuaFn(kOnMemoryStateChange)) {
    Guard("OnMemoryStateChange", [fn, state] { fn->Call(state); });
  }
}

std::string GameRoot::TryLoadBytesInWxCache(std::string_view path) {
  // A missing entry and an empty one look the same to the caller: both give an empty string.
  return WebGLDevice::TryLoadBytesInWxCache(path).value_or(std::string());
}
