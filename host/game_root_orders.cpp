// The host's orders. Each line is one service at its place; services of
// subsystems not in the build yet have no line until they land.
//
// Some services step others inside their own step, and those calls stay
// there rather than becoming lines here:
// - SrpResourceEngine.ExecuteUpdate (the frame) advances the module engine's
//   frame count and runs its scheduler.
// - WebGLLoader.Update (the last line of the loading block) steps the loading
//   stack (WebGLLoadingStack: the background downloads, the download
//   scheduler, the disk-cache writes, the base resources and the download of
//   all bundles); the bundle-fetch tool and bench/download run the same
//   function after the bundle cache, as this block does.
// - WebGLLoader.StopLoad (the restart) disposes the loader, which clears the
//   download scheduler, the disk-cache writes, the warm-ups, the background
//   downloads, the asset pools' global data and the download of all bundles.
// - SrpResourceEngine.DisposeEngine disposes the module engine's scheduler
//   and its render-step participants.
// - The engine runs SRPEngine.OnRuntimeStart and the module engine's start
//   as runtime-load hooks; the process's start only registers them.
#include "host/game_root_orders.h"

#include <lua.hpp>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "actors/pool/actor_object_pool.h"
#include "assets/asset_settings_types.h"
#include "assets/pools/asset_load_pools.h"
#include "assets/attach/attach_components.h"
#include "assets/attach/game_object_attach.h"
#include "assets/pools/game_objects.h"
#include "assets/attach/material_mgr.h"
#include "assets/pools/material_pools.h"
#include "assets/pools/prefab_pools.h"
#include "assets/attach/render_attach_pool.h"
#include "assets/pools/sprite_pools.h"
#include "assets/pools/typed_asset_pools.h"
#include "assets/shader_warmup.h"
#include "assets/text_warmup.h"
#include "assets/pools/webgl_asset_pools.h"
#include "assets/download/webgl_bundle_cache.h"
#include "assets/webgl_game_engine_event.h"
#include "assets/download/webgl_load_utility.h"
#include "assets/webgl_memory.h"
#include "assets/pools/webgl_preload.h"
#include "audio/audio_component.h"
#include "audio/audio_controller.h"
#include "audio/audio_to_lua.h"
#include "audio/audio_types.h"
#include "assets/editor_resource_mgr.h"
#include "core/device/system_infos.h"
#include "core/failure_text.h"
#include "core/game_util.h"
#include "core/scramble/encrypt_mgr.h"
#include "core/srp_executers.h"
#include "core/srp_resource_engine.h"
#include "ui/override_order_group_mgr.h"
#include "ui/ui_startup.h"
#include "core/vantor_scheduler.h"
#include "host/game_root.h"
#include "host/lua_binder.h"
#include "host/lua_binding_re_register.h"
#include "host/lua_bundle_loader.h"
#include "host/lua_const.h"
#include "host/lua_log.h"
#include "net/net_client.h"
#include "net/websocket_net_client.h"
#include "platform/channel_agent.h"
#include "platform/core_hooks.h"
#include "platform/device_tool.h"
#include "platform/engine_facts.h"
#include "platform/query_content.h"
#include "platform/report_mgr.h"
#include "platform/webgl_channel_agent.h"
#include "platform/webgl_device.h"
#include "render/features/feature_components.h"
#include "render/modules/bounds_cullings.h"
#include "render/modules/effects.h"
#include "render/quality/quality_config.h"
#include "render/quality/sorting_order_groups.h"
#include "render/pipeline/pipeline_project.h"
#include "render/pipeline/srp_engine.h"
#include "render/pipeline/srp_manager.h"
#include "runtime/android/jvm.h"
#include "runtime/anim/tween.h"
#include "runtime/assets/asset_bundle.h"
#include "runtime/assets/resources.h"
#include "runtime/crash_report.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/lua/lua_state.h"
#include "runtime/profiler.h"
#include "runtime/render/render_pipeline.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/scene.h"
#include "runtime/screen.h"
#include "runtime/ui/graphic.h"
#include "runtime/ui/text_generator.h"
#include "ui/emoji/emoji_texts.h"
#include "world/camera_follow.h"
#include "world/scene_components.h"
#include "world/scene_loads.h"
#include "world/scene_mesh_loader.h"
#include "world/scene_optimize.h"

using namespace SrpEngine::WebGL;
using Entry = GameRootOrders::Entry;
using ProcessEntry = GameRootOrders::ProcessEntry;
using SettingEntry = GameRootOrders::SettingEntry;
using SRPEngine = Qel::Rendering::SRP::SRPEngine;

namespace {

template <class Pool>
void InitializePool(GameRoot&) {
  Pool::Instance().Initialize();
}
template <class Pool>
void UpdatePool(GameRoot&) {
  Pool::Instance().Update();
}
template <class Pool>
void StopPool(GameRoot&) {
  Pool::Instance().OnGameStop();
}

void StopBootLoader(GameRoot& host) {
  if (host.webGLLoader()) host.webGLLoader()->StopLoad();
}

// "create_cfg_ud"(t): a zero-size userdata with t as its metatable.
int CreateCfgUd(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_newuserdata(L, 0);
  lua_pushvalue(L, 1);
  lua_setmetatable(L, -2);
  return 1;
}

// ---- the process's start, before the first engine runs ----
constexpr ProcessEntry kProcessStart[] = {
    {"RegisterAssetSettingsTypes", [] { RegisterAssetSettingsTypes(); }},
    {"RegisterPipelineSettingsTypes", [] { Qel::Rendering::SRP::RegisterPipelineSettingsTypes(); }},
    {"RegisterFeatureComponents", [] { Qel::Rendering::SRP::RegisterFeatureComponents(); }},
    {"RegisterAudioTypes", [] { Vantor::RegisterAudioTypes(); }},
    {"RegisterWorldComponents", [] { RegisterWorldComponents(); }},
    {"SceneManager.AddToBuild",
     [] {
       Runtime::SceneManager::ClearBuild();
       Runtime::SceneManager::AddToBuild("Startup", GameRoot::BuildStartupScene);
       Runtime::SceneManager::AddToBuild("Restart", [] {});
     }},
    {"Graphics.Install",
     [] {
       if (Runtime::Engine* engine = Runtime::Engine::Current()) Runtime::Graphics::Install(*engine);
     }},
    {"SRPEngine.OnRuntimeStart",
     [] {
       if (Runtime::Engine* engine = Runtime::Engine::Current())
         engine->AddRuntimeLoadHook([] { SRPEngine::OnRuntimeStart(); });
     }},
    // The render layer's modules, started and stopped by the module engine
    // (effects first, disposed in reverse).
    {"SrpResourceEngine.SetEffectsModule",
     [] { SrpEngine::SrpResourceEngine::SetEffectsModule(SrpEngine::Modules::Effects::EngineModule()); }},
    {"SrpResourceEngine.SetBoundsCullingsModule",
     [] {
       SrpEngine::SrpResourceEngine::SetBoundsCullingsModule(SrpEngine::Modules::WebGLBoundsCullings::EngineModule());
     }},
    {"SrpResourceEngine.RegisterRuntimeLoadHook",
     [] {
       if (Runtime::Engine* engine = Runtime::Engine::Current())
         SrpEngine::SrpResourceEngine::RegisterRuntimeLoadHook(*engine);
     }},
};

// ---- the process's exit, with the current host or none ----
constexpr ProcessEntry kProcessExit[] = {
    {"WebGLLoader.StopLoad",
     [] {
       if (GameRoot* host = GameRoot::Instance()) StopBootLoader(*host);
     }},
    {"Stop",
     [] {
       if (GameRoot* host = GameRoot::Instance()) GameRootOrders::Run(*host, GameRootOrders::Stop());
     }},
    // A mend: the host is a participant of the module engine, whose list
    // outlives it; a later pipeline switch (a tier applied) would run the
    // destroyed host.
    {"Executers.RemoveExectuter",
     [] {
       if (GameRoot* host = GameRoot::Instance()) SrpEngine::Executers::Instance().RemoveExectuter(host);
     }},
    {"AssetBundle.UnloadAllAssetBundles", [] { Runtime::AssetBundle::UnloadAllAssetBundles(true); }},
};

// ---- on creation, before any frame ----
constexpr Entry kCreation[] = {
    // On the phone the JVM is there before the engine; the crash report's
    // channel id comes from the Java side.
    {"Jvm.Start",
     [](GameRoot&) {
       if (GameRoot::settings().startJvm) Runtime::Jni::Jvm::Start();
     }},
    {"FontData.defaultFont", [](GameRoot& h) { Runtime::FontData::SetDefaultFont(h.defaultFont()); }},
    {"UpdateLogEnable", [](GameRoot& h) { h.UpdateLogEnable(false); }},
    {"CrashReport",
     [](GameRoot&) {
       Runtime::CrashReport::Configure(Vantor::ChannelAgent::GetChannelID(),
                                       Platform::EngineFacts::Current().version, "", 0);
       Runtime::CrashReport::Init(GameRoot::settings().crashReportAppId);
       Runtime::CrashReport::EnableExceptionHandler(true);
     }},
    {"Screen.sleepTimeout", [](GameRoot&) { Runtime::Screen::sleepTimeout = Runtime::Screen::NeverSleep; }},
    {"DontDestroyOnLoad", [](GameRoot& h) { Runtime::DontDestroyOnLoad(h.gameObject()); }},
    {"SrpResourceEngine.isAutoUpdate", [](GameRoot&) { SrpEngine::SrpResourceEngine::isAutoUpdate = false; }},
    {"ActorPool",
     [](GameRoot& h) {
       Runtime::GameObject* root = Runtime::GameObject::Create("ActorPool");
       root->SetActive(false);
       Runtime::DontDestroyOnLoad(root);
       h.SetActorPoolRoot(root);
     }},
    // Queued work of the game framework (the restart's second half among it)
    // runs only once the schedulers' objects exist.
    {"Vantor.CreateFrameworkSchedulers", [](GameRoot&) { Vantor::CreateFrameworkSchedulers(); }},
    {"PlatformSources",
     [](GameRoot&) {
       WebGLChannelAgent::SetSettingSource([] { return GameRoot::settings().platSetting; });
       Platform::QueryContent::SetSource([] {
         return std::shared_ptr<const Json::Analysis::JsonObject>(GameRoot::GetQueryContentTab());
       });
       Platform::InstallCoreHooks();
       InstallFollowCameraHook();
       WebGLDevice::memoryCapacitySink = [](WebGLDevice::MemoryCapacity capacity) {
         WebGLMemory::memoryCapacity = static_cast<WebGLMemory::MemoryCapacity>(capacity);
       };
       WebGLMemory::reservedMemorySource = [] { return Runtime::Profiler::GetTotalReservedMemoryLong(); };
     }},
    // GameUtil's sound-player questions, and the script state the audio
    // callbacks are looked up in.
    {"AudioHooks",
     [](GameRoot&) {
       Vantor::InstallAudioPlayerHooks();
       AudioToLua::SetStateSource([]() -> Runtime::Lua::LuaState* {
         GameRoot* host = GameRoot::Instance();
         return host ? host->LuaState() : nullptr;
       });
     }},
    {"LuaBindingReRegister.Install", [](GameRoot&) { LuaBindingReRegister::Install(); }},
    // A loading screen lets the message client deliver everything waiting.
    {"BaseNetClient.isUseProcessBudgetLimit",
     [](GameRoot&) {
       static const int handle = WebGLGameEngineEvent::AddBudgetLimitSwitch(
           [](bool use) { SrpEngine::WebGL::BaseNetClient::SetUseProcessBudgetLimit(use); });
       (void)handle;
     }},
};

// ---- on the first frame, before the first frame step ----
constexpr Entry kFirstFrame[] = {
    {"SystemInfos.s_isAssetBundle", [](GameRoot&) { SrpEngine::SystemInfos::SetIsAssetBundle(true); }},
    {"Graphic.defaultGraphicMaterial.shader",
     [](GameRoot& h) { Runtime::UI::Graphic::defaultGraphicMaterial()->SetShader(h.defaultUIShader()); }},
    {"WebGLChannelAgent.Initialize", [](GameRoot&) { WebGLChannelAgent::Initialize(); }},
    {"WebGLDevice.Initialize", [](GameRoot&) { WebGLDevice::Initialize(); }},
    {"Executers.AddExecuter", [](GameRoot& h) { SrpEngine::Executers::Instance().AddExecuter(&h, true); }},
    {"UIStartup.Initialize", [](GameRoot&) { Vantor::UIStartup::Initialize(WebGLDevice::IsLowMem()); }},
    {"WebGLMemory.Initialize", [](GameRoot&) { WebGLMemory::Initialize(); }},
    {"WebGLBundleCache.Initialize", [](GameRoot&) { WebGLBundleCache::Initialize(); }},
    {"AnimationClipPools.Initialize", InitializePool<AnimationClipPools>},
    {"SkeletonDataAssetPools.Initialize", InitializePool<SkeletonDataAssetPools>},
    {"TexturePools.Initialize", InitializePool<TexturePools>},
    {"SpriteAtlasPools.Initialize", InitializePool<SpriteAtlasPools>},
    {"SpritePools.Initialize", InitializePool<SpritePools>},
    {"MaterialPools.Initialize", InitializePool<MaterialPools>},
    {"MeshPools.Initialize", InitializePool<MeshPools>},
    {"ActorPartDataAssetPools.Initialize", InitializePool<ActorPartDataAssetPools>},
    {"PrefabPools.Initialize", InitializePool<PrefabPools>},
    {"GameObjects.Initialize", [](GameRoot&) { GameObjects::Initialize(); }},
    {"AssetLoadPools.Initialize", [](GameRoot&) { AssetLoadPools::Initialize(); }},
    {"SceneLoads.Initialize",
     [](GameRoot&) {
       SceneLoadSucc::announce = [](SceneLoadSucc* component, const std::string& key) {
         if (GameRoot* host = GameRoot::Instance()) host->CallLuaSceneLoadSucc(component, key);
       };
       SceneLoads::Initialize();
     }},
    {"RenderAttachPool.Initialize", [](GameRoot&) { RenderAttachPool::Instance().Initialize(); }},
    {"ActorObjectPool.Initialize",
     [](GameRoot& h) {
       Runtime::GameObject* root = h.actorPoolRoot();
       ActorObjectPool::Instance().Initialize(root ? root->transform() : nullptr);
     }},
    {"AudioComponent.Initialize", [](GameRoot&) { AudioComponent::Instance().Initialize(); }},
    {"EmojiTexts.Initialize", [](GameRoot&) { EmojiTextSpace::EmojiTexts::Initialize(); }},
    {"WebGLLoadUtility.iWebglLoad",
     [](GameRoot& h) {
       WebGLLoadUtility::SetWebGlLoadInterface(&h);
       WebGLLoadUtility::SetDelDiskCacheFileAction([](const std::string& name) { WebGLDevice::DelFile(name); });
     }},
    {"ReportMgr.Initialize", [](GameRoot&) { ReportMgr::Initialize(); }},
    {"EncryptMgr.InitEncryptKey", [](GameRoot&) { EncryptMgr::InitEncryptKey(""); }},
    {"WebGLLoader",
     [](GameRoot& h) {
       WebGLLoader& loader = h.CreateBootLoader();
       loader.loadStepCallback = [](const std::string& step) { ReportMgr::OnWebGLLoadStepCallback(step); };
       loader.saveFallbackUrlCallback = [](const Json::Analysis::JsonArray* urls) {
         WebGLChannelAgent::SaveFallbackUrl(urls);
       };
       loader.setDataCDNFunc = [](const std::string& url) { WebGLDevice::SetDataCDN(url); };
       loader.installerOrder = [](const std::string& order) { return Vantor::DeviceTool::UpdateApk(order); };
       loader.appVersion = Platform::EngineFacts::Current().version;
     }},
    {"LuaBundleLoader",
     [](GameRoot& h) {
       LuaBundleLoader::Services services;
       services.releaseAssetBundle = [](const std::string& name) { WebGLBundleCache::ReleaseAssetBundle(name); };
       services.isLowMem = [] { return WebGLDevice::IsLowMem(); };
       services.tryGetSuffixLuaBundleName = [](const std::string& luaName) -> std::optional<std::string> {
         std::string name = WebGLLoader::TryGetSuffixLuaBundleName(luaName);
         if (name.empty()) return std::nullopt;
         return name;
       };
       h.CreateLuaState(std::make_unique<LuaBundleLoader>(std::move(services)));
     }},
    {"WebGLLoader.Settings",
     [](GameRoot& h) {
       WebGLLoader& loader = *h.webGLLoader();
       loader.SetIsUseDxt(WebGLDevice::IsUseDXT());
       loader.SetIsMobileWeb(WebGLDevice::IsMobileWeb());
       h.ConfigureBootLoader();
     }},
    {"GameObjectAttachManager.Initialize",
     [](GameRoot&) {
       auto& attaches = WebGL::GameObjectAttachManager::Instance();
       attaches.hostExists = [] { return GameRoot::Instance() != nullptr; };
       attaches.isWeixin = [] { return WebGLChannelAgent::IsWeixin(); };
       attaches.actorPool = &ActorObjectPool::Instance();
       attaches.Initialize();
     }},
    {"StartupWebGLLoad", [](GameRoot& h) { h.StartupWebGLLoad(); }},
};

// ---- the boot start ----
constexpr Entry kBootStart[] = {
    {"WebGLLoaderView", [](GameRoot& h) { h.CreateLoaderView(); }},
    {"WebGLLoader.StartLoad",
     [](GameRoot& h) {
       WebGLLoader::LoadParams params;
       params.isLoadAssetBundle = SrpEngine::SystemInfos::GetIsAssetBundle();
       params.queryUrls = WebGLChannelAgent::GetQueryUrls();
       params.auditQueryUrl = WebGLChannelAgent::GetAuditQueryUrl();
       params.debugUpdateUrl = GameRoot::settings().debugUpdateUrl;
       params.auditKey = GameRoot::settings().auditKey;
       GameRoot::BootCallbacks boot = h.JoinBoot();
       h.webGLLoader()->StartLoad(std::move(params), std::move(boot.progress), std::move(boot.luaStart),
                                  std::move(boot.complete));
     }},
};

// ---- every frame ----
constexpr Entry kFrame[] = {
    {"SrpResourceEngine.ExecuteUpdate", [](GameRoot&) { SrpEngine::SrpResourceEngine::ExecuteUpdate(); }},
    {"LuaLooper.LuaUpdate", [](GameRoot& h) { h.LuaFrame(); }},
    {"MaterialMgr.Update", [](GameRoot&) { MaterialMgr::Instance().Update(); }},
    {"WebGLMemory.Update", [](GameRoot&) { WebGLMemory::Update(); }},
    {"LuaBundleLoader.Update",
     [](GameRoot& h) {
       if (h.luaLoader()) h.luaLoader()->Update();
     }},
    {"LoadingBlock", [](GameRoot& h) { h.RunLoadingBlock(); }},
    {"GameObjectAttachManager.Update", [](GameRoot&) { WebGL::GameObjectAttachManager::Instance().Update(); }},
    {"AudioComponent.Update", [](GameRoot&) { AudioComponent::Instance().Update(); }},
};

constexpr Entry kLoadingBlock[] = {
    {"WebGLAssetPools.ClearInEveryFrame", [](GameRoot&) { WebGLAssetPools::ClearInEveryFrame(); }},
    {"WebGLPreLoad.Update", [](GameRoot&) { WebGLPreLoad::Update(); }},
    {"AssetLoadPools.Update", [](GameRoot&) { AssetLoadPools::Update(); }},
    {"GameObjects.Update", [](GameRoot&) { GameObjects::Update(); }},
    {"TextWarmup.Update", [](GameRoot&) { TextWarmup::Update(); }},
    {"ShaderWarmup.Update", [](GameRoot&) { ShaderWarmup::Update(); }},
    {"WebGLBundleCache.Update", [](GameRoot&) { WebGLBundleCache::Update(); }},
    {"ActorObjectPool.Update", [](GameRoot&) { ActorObjectPool::Instance().Update(); }},
    {"SceneLoads.Update", [](GameRoot&) { SceneLoads::Update(); }},
    {"RenderAttachPool.Update", [](GameRoot&) { RenderAttachPool::Instance().Update(); }},
    {"AnimationClipPools.Update", UpdatePool<AnimationClipPools>},
    {"MeshPools.Update", UpdatePool<MeshPools>},
    {"SpritePools.Update", UpdatePool<SpritePools>},
    {"SpriteAtlasPools.Update", UpdatePool<SpriteAtlasPools>},
    {"SkeletonDataAssetPools.Update", UpdatePool<SkeletonDataAssetPools>},
    {"TexturePools.Update", UpdatePool<TexturePools>},
    {"ActorPartDataAssetPools.Update", UpdatePool<ActorPartDataAssetPools>},
    {"PrefabPools.Update", UpdatePool<PrefabPools>},
    // Steps the loading stack inside (see the top of this file).
    {"WebGLLoader.Update",
     [](GameRoot& h) {
       if (h.webGLLoader()) h.webGLLoader()->Update();
     }},
};

// ---- the game's start: the Lua start ----
constexpr Entry kGameStart[] = {
    // First: the render-order groups tick before any script can build a screen.
    {"OverrideOrderGroupMgr.OnGameStartup", [](GameRoot&) { OverrideOrderGroupMgr::Instance().OnGameStartup(); }},
    // struct and bit are open in every state already; the MIME core sits in
    // package.preload.
    {"LuaConst.openLuaSocket", [](GameRoot&) { LuaConst::openLuaSocket = true; }},
    // cjson goes into the loaded-modules table directly.
    {"cjson",
     [](GameRoot& h) {
       h.LuaState()->DoString(
           "package.loaded['cjson'] = package.preload['cjson']('cjson')\n"
           "package.loaded['cjson.safe'] = package.preload['cjson.safe']('cjson.safe')",
           "=GameRoot");
     }},
    {"LuaLog.OpenLibs", [](GameRoot& h) { LuaLog::OpenLibs(h.LuaState()->L()); }},
    {"create_cfg_ud", [](GameRoot& h) { h.LuaState()->SetGlobalFunction("create_cfg_ud", CreateCfgUd); }},
    {"lua_settop", [](GameRoot& h) { lua_settop(h.LuaState()->L(), 0); }},
    {"LuaBinder.Bind", [](GameRoot& h) { LuaBinder::Bind(*h.LuaState()); }},
    {"GameUtil.SetRoutineHost", [](GameRoot& h) { GameUtil::SetRoutineHost(&h); }},
    {"LuaLooper", [](GameRoot& h) { h.AddLuaLooper(); }},
    {"GAME_ASSETBUNDLE",
     [](GameRoot& h) {
       lua_State* l = h.LuaState()->L();
       lua_pushboolean(l, 1);
       lua_setglobal(l, "GAME_ASSETBUNDLE");
       lua_pushboolean(l, 1);
       lua_setglobal(l, "GAME_ANDROID");
     }},
    {"LuaState.Start", [](GameRoot& h) { h.StartLuaState(); }},
    {"lib/startup.lua", [](GameRoot& h) { h.RunStartupScript(); }},
};

// ---- the settings-loaded step ----
// The emoji table and material first, then the quality configuration: the
// tier list of the settings bundle becomes current as it loads.
void LoadEmojiSetting(GameRoot&, Runtime::AssetBundle* settingBundle) {
  using EmojiTextSpace::EmojiTexts;
  if (SrpEngine::SystemInfos::s_isAssetBundle) EmojiTexts::LoadAndBuildEmojiSetting(settingBundle);
  else EmojiTexts::TryLoadEmojiEditor();
}

void LoadQualityConfig(GameRoot&, Runtime::AssetBundle* settingBundle) {
  static constexpr const char* kAsset = "qualityconfig_mobileapp.asset";
  if (SrpEngine::SystemInfos::s_isAssetBundle) {
    if (settingBundle) settingBundle->LoadAsset<Vantor::QualityConfig>(kAsset);
    return;
  }
  ::EditorResourceMgr::LoadObject("misc/setting", kAsset, Vantor::QualityConfig::StaticType());
}

constexpr SettingEntry kSettingLoaded[] = {
    {"EmojiTexts.LoadAndBuildEmojiSetting", LoadEmojiSetting},
    // Loads only when the game runs from bundles.
    {"EmojiTexts.TryLoadEmoji", [](GameRoot&, Runtime::AssetBundle*) { EmojiTextSpace::EmojiTexts::TryLoadEmoji(); }},
    {"QualityConfig.ClearInstance", [](GameRoot&, Runtime::AssetBundle*) { Vantor::QualityConfig::ClearInstance(); }},
    {"QualityConfig.Load", LoadQualityConfig},
};

// ---- restart: the first half ----
constexpr Entry kRestart[] = {
    {"SceneManager.LoadScene", [](GameRoot&) { Runtime::SceneManager::LoadScene(1); }},
    {"SRPManager.OnGameStop", [](GameRoot&) { Qel::Rendering::SRP::SRPManager::Instance().OnGameStop(); }},
    {"Executers.RemoveExectuter", [](GameRoot& h) { SrpEngine::Executers::Instance().RemoveExectuter(&h); }},
    {"SRPEngine.UnloadAllAssets", [](GameRoot&) { SRPEngine::UnloadAllAssets(); }},
    {"LuaBundleLoader.Dispose", [](GameRoot& h) { h.DropLuaLoader(); }},
    {"GameStop", [](GameRoot& h) { h.StopLua(); }},
    {"Vantor.Scheduler.Delay", [](GameRoot& h) { Vantor::Scheduler::Delay(h.TakeRestartSecondHalf()); }},
    // Disposes the loader, which clears the loading services (see the top of this file).
    {"WebGLLoader.StopLoad", StopBootLoader},
    {"Stop", [](GameRoot& h) { GameRootOrders::Run(h, GameRootOrders::Stop()); }},
    {"SrpResourceEngine.DisposeEngine", [](GameRoot&) { SrpEngine::SrpResourceEngine::DisposeEngine(); }},
    {"SRPEngine.DisposeEngine", [](GameRoot&) { SRPEngine::DisposeEngine(); }},
    {"AssetBundle.UnloadAllAssetBundles", [](GameRoot&) { Runtime::AssetBundle::UnloadAllAssetBundles(true); }},
    {"Resources.UnloadUnusedAssets", [](GameRoot&) { Runtime::Resources::UnloadUnusedAssets(); }},
    {"LuaLooper.Destroy", [](GameRoot& h) { h.DestroyLuaLooper(); }},
};

// ---- restart: the second half, a frame of the game framework later ----
// The old Lua state is disposed first, by the queued task itself, so that it
// goes even when this host has.
constexpr Entry kRestartSecondHalf[] = {
    {"WebGLLoader.Dispose", [](GameRoot& h) { h.DropBootLoader(); }},
    {"ActorPool", [](GameRoot& h) { h.DestroyActorPoolRoot(); }},
    {"GameRoot.Destroy", [](GameRoot& h) { h.Retire(); }},
    // Brings a fresh host through the whole start-up again.
    {"SceneManager.LoadScene", [](GameRoot&) { Runtime::SceneManager::LoadScene(0); }},
    {"SRPEngine.StartUpEngine", [](GameRoot&) { SRPEngine::StartUpEngine(); }},
    {"SrpResourceEngine.StartUpEngine", [](GameRoot&) { SrpEngine::SrpResourceEngine::StartUpEngine(); }},
};

// ---- restart: the services' stops ----
constexpr Entry kStop[] = {
    {"GameObjectAttachManager.OnGameStop", [](GameRoot&) { WebGL::GameObjectAttachManager::Instance().OnGameStop(); }},
    {"Tweens.KillAll", [](GameRoot&) { Runtime::Tweening::Tweens::KillAll(); }},
    {"OverrideOrderGroupMgr.OnGameStop", [](GameRoot&) { OverrideOrderGroupMgr::Instance().OnGameStop(); }},
    {"MaterialMgr.OnGameStop", StopPool<MaterialMgr>},
    {"ActorObjectPool.Shutdown", [](GameRoot&) { ActorObjectPool::Instance().Shutdown(); }},
    {"EffectOrderGroup.OnGameStop", [](GameRoot&) { SrpEngine::EffectOrderGroup::OnGameStop(); }},
    {"EmojiTexts.OnGameStop", [](GameRoot&) { EmojiTextSpace::EmojiTexts::OnGameStop(); }},
    {"RenderAttachPool.Shutdown", [](GameRoot&) { RenderAttachPool::Instance().Shutdown(); }},
    {"SceneMeshLoader.OnGameStop", [](GameRoot&) { SceneMeshLoader::OnGameStop(); }},
    {"SceneLoads.OnGameStop", [](GameRoot&) { SceneLoads::OnGameStop(); }},
    {"GameObjects.OnGameStop", [](GameRoot&) { GameObjects::OnGameStop(); }},
    {"WebGLPreLoad.OnGameStop", [](GameRoot&) { WebGLPreLoad::OnGameStop(); }},
    {"AssetLoadPools.OnGameStop", [](GameRoot&) { AssetLoadPools::OnGameStop(); }},
    {"AnimationClipPools.OnGameStop", StopPool<AnimationClipPools>},
    {"SkeletonDataAssetPools.OnGameStop", StopPool<SkeletonDataAssetPools>},
    {"PrefabPools.OnGameStop", StopPool<PrefabPools>},
    {"ActorPartDataAssetPools.OnGameStop", StopPool<ActorPartDataAssetPools>},
    {"SpriteAtlasPools.OnGameStop", StopPool<SpriteAtlasPools>},
    {"SpritePools.OnGameStop", StopPool<SpritePools>},
    {"MaterialPools.OnGameStop", StopPool<MaterialPools>},
    {"TexturePools.OnGameStop", StopPool<TexturePools>},
    {"MeshPools.OnGameStop", StopPool<MeshPools>},
    {"WebGLBundleCache.OnGameStop", [](GameRoot&) { WebGLBundleCache::OnGameStop(); }},
    {"WebGLMemory.OnGameStop", [](GameRoot&) { WebGLMemory::OnGameStop(); }},
    {"RendererVisibles.OnGameStop", [](GameRoot&) { RendererVisibles::OnGameStop(); }},
    // A mend of the restart sequence, which does not call it: the next game
    // downloads and applies its default font again.
    {"FontAttachs.OnGameStop", [](GameRoot&) { FontAttachs::OnGameStop(); }},
    {"ReportMgr.OnGameStop", [](GameRoot&) { ReportMgr::OnGameStop(); }},
    {"AudioComponent.OnGameStop", [](GameRoot&) { AudioComponent::Instance().OnGameStop(); }},
    // The scripts' connections go with the Lua state: none survives into the
    // next game, whose scheduler would never tick it.
    {"NetClient.CloseAll",
     [](GameRoot&) {
       SrpEngine::Modules::NetClient::CloseAll();
       SrpEngine::WebGL::WebSocketNetClient::CloseAll();
     }},
    // A mend: nothing else clears the cache but overwriting a key, and the
    // cached script values live in the Lua state that the restart disposes.
    {"GameUtil.ClearCacheData", [](GameRoot&) { GameUtil::ClearCacheData(); }},
};

// ---- the render pipeline's frame begin (GameRoot::Execute) ----
constexpr Entry kRenderBegin[] = {
    {"SceneOptimizeMgr.OnPipelineMonitorRenderBegin", [](GameRoot&) { SceneOptimizeMgr::OnPipelineMonitorRenderBegin(); }},
};

// ---- the memory state reaching Crash, before the scripts hear of it ----
constexpr Entry kMemoryCrash[] = {
    {"SceneMeshLoader.OnMemoryCrash", [](GameRoot&) { SceneMeshLoader::OnMemoryCrash(); }},
};

}  // namespace

std::span<const ProcessEntry> GameRootOrders::ProcessStart() { return kProcessStart; }
std::span<const ProcessEntry> GameRootOrders::ProcessExit() { return kProcessExit; }
std::span<const Entry> GameRootOrders::Creation() { return kCreation; }
std::span<const Entry> GameRootOrders::FirstFrame() { return kFirstFrame; }
std::span<const Entry> GameRootOrders::BootStart() { return kBootStart; }
std::span<const Entry> GameRootOrders::Frame() { return kFrame; }
std::span<const Entry> GameRootOrders::LoadingBlock() { return kLoadingBlock; }
std::span<const Entry> GameRootOrders::GameStart() { return kGameStart; }
std::span<const SettingEntry> GameRootOrders::SettingLoaded() { return kSettingLoaded; }
std::span<const Entry> GameRootOrders::Restart() { return kRestart; }
std::span<const Entry> GameRootOrders::RestartSecondHalf() { return kRestartSecondHalf; }
std::span<const Entry> GameRootOrders::Stop() { return kStop; }
std::span<const Entry> GameRootOrders::RenderBegin() { return kRenderBegin; }
std::span<const Entry> GameRootOrders::MemoryCrash() { return kMemoryCrash; }

namespace {

template <class... Args>
void RunLines(bool traced, std::span<const GameRootOrders::Line<Args...>> order, std::type_identity_t<Args>... args) {
  for (const auto& line : order) {
    if (traced && GameRoot::stepTrace) GameRoot::stepTrace(line.name);
    try {
      line.run(args...);
    } catch (const std::exception& e) {
      Core::CountCurrentLuaFailure();
      Runtime::Debug::LogError(Runtime::Format("[GameRoot] {0}: {1}", line.name, e.what()));
    }
  }
}

}  // namespace

void GameRootOrders::Run(std::span<const ProcessEntry> order) { RunLines(false, order); }

void GameRootOrders::Run(GameRoot& host, std::span<const Entry> order) { RunLines(true, order, host); }

void GameRootOrders::Run(GameRoot& host, std::span<const SettingEntry> order, Runtime::AssetBundle* settingBundle) {
  RunLines(true, order, host, settingBundle);
}
