// The host's three orders. Each line is one service at its place; services
// of subsystems not in the build yet have no line until they land.
#include "host/game_root_orders.h"

#include <exception>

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
#include "core/device/system_infos.h"
#include "core/game_util.h"
#include "core/scramble/encrypt_mgr.h"
#include "core/srp_executers.h"
#include "core/srp_resource_engine.h"
#include "core/vantor_scheduler.h"
#include "host/game_root.h"
#include "host/lua_binding_re_register.h"
#include "host/lua_bundle_loader.h"
#include "net/net_client.h"
#include "net/websocket_net_client.h"
#include "platform/channel_agent.h"
#include "platform/core_hooks.h"
#include "platform/engine_facts.h"
#include "platform/query_content.h"
#include "platform/report_mgr.h"
#include "platform/webgl_channel_agent.h"
#include "platform/webgl_device.h"
#include "runtime/android/jvm.h"
#include "runtime/crash_report.h"
#include "runtime/scene/game_object.h"
#include "runtime/log.h"
#include "runtime/profiler.h"
#include "runtime/screen.h"
#include "runtime/anim/tween.h"

using namespace SrpEngine::WebGL;
using Entry = GameRootOrders::Entry;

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

// ---- on creation, before any frame ----
constexpr Entry kCreation[] = {
    {"FontData.defaultFont", [](GameRoot& h) { h.InstallDefaultFont(); }},
    {"UpdateLogEnable", [](GameRoot& h) { h.UpdateLogEnable(false); }},
    {"CrashReport",
     [](GameRoot&) {
       Runtime::CrashReport::Configure(WebGLChannelAgent::GetChannelID(), Platform::EngineFacts::Current().version,
                                       "", 0);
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
    {"Jvm.Start",
     [](GameRoot&) {
       if (GameRoot::settings().startJvm) Runtime::Jni::Jvm::Start();
     }},
    {"PlatformSources",
     [](GameRoot&) {
       WebGLChannelAgent::SetSettingSource([] { return GameRoot::settings().platSetting; });
       Platform::QueryContent::SetSource([] {
         return std::shared_ptr<const Json::Analysis::JsonObject>(GameRoot::GetQueryContentTab());
       });
       Platform::InstallCoreHooks();
       WebGLDevice::memoryCapacitySink = [](WebGLDevice::MemoryCapacity capacity) {
         WebGLMemory::memoryCapacity = static_cast<WebGLMemory::MemoryCapacity>(capacity);
       };
       WebGLMemory::reservedMemorySource = [] { return Runtime::Profiler::GetTotalReservedMemoryLong(); };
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
    {"WebGLChannelAgent.Initialize", [](GameRoot&) { WebGLChannelAgent::Initialize(); }},
    {"WebGLDevice.Initialize", [](GameRoot&) { WebGLDevice::Initialize(); }},
    {"Executers.AddExecuter", [](GameRoot& h) { SrpEngine::Executers::Instance().AddExecuter(&h, true); }},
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
    {"RenderAttachPool.Initialize", [](GameRoot&) { RenderAttachPool::Instance().Initialize(); }},
    {"WebGLLoadUtility.iWebglLoad",
     [](GameRoot& h) {
       WebGLLoadUtility::SetWebGlLoadInterface(&h);
       WebGLLoadUtility::SetDelDiskCacheFileAction([](const std::string& name) { WebGLDevice::DelFile(name); });
     }},
    {"ReportMgr.Initialize", [](GameRoot&) { ReportMgr::Initialize(); }},
    {"EncryptMgr.InitEncryptKey", [](GameRoot&) { EncryptMgr::InitEncryptKey(""); }},
    {"WebGLLoader", [](GameRoot& h) { h.CreateBootLoader(); }},
    {"LuaBundleLoader", [](GameRoot& h) { h.CreateLuaState(); }},
    {"WebGLLoader.Settings", [](GameRoot& h) { h.ConfigureBootLoader(); }},
    {"GameObjectAttachManager.Initialize",
     [](GameRoot&) {
       auto& attaches = WebGL::GameObjectAttachManager::Instance();
       attaches.hostExists = [] { return GameRoot::Instance() != nullptr; };
       attaches.isWeixin = [] { return WebGLChannelAgent::IsWeixin(); };
       attaches.Initialize();
     }},
    {"StartupWebGLLoad", [](GameRoot& h) { h.StartupWebGLLoad(); }},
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
};

constexpr Entry kLoadingBlock[] = {
    {"WebGLAssetPools.ClearInEveryFrame", [](GameRoot&) { WebGLAssetPools::ClearInEveryFrame(); }},
    {"WebGLPreLoad.Update", [](GameRoot&) { WebGLPreLoad::Update(); }},
    {"AssetLoadPools.Update", [](GameRoot&) { AssetLoadPools::Update(); }},
    {"GameObjects.Update", [](GameRoot&) { GameObjects::Update(); }},
    {"TextWarmup.Update", [](GameRoot&) { TextWarmup::Update(); }},
    {"ShaderWarmup.Update", [](GameRoot&) { ShaderWarmup::Update(); }},
    {"WebGLBundleCache.Update", [](GameRoot&) { WebGLBundleCache::Update(); }},
    {"RenderAttachPool.Update", [](GameRoot&) { RenderAttachPool::Instance().Update(); }},
    {"AnimationClipPools.Update", UpdatePool<AnimationClipPools>},
    {"MeshPools.Update", UpdatePool<MeshPools>},
    {"SpritePools.Update", UpdatePool<SpritePools>},
    {"SpriteAtlasPools.Update", UpdatePool<SpriteAtlasPools>},
    {"SkeletonDataAssetPools.Update", UpdatePool<SkeletonDataAssetPools>},
    {"TexturePools.Update", UpdatePool<TexturePools>},
    {"ActorPartDataAssetPools.Update", UpdatePool<ActorPartDataAssetPools>},
    {"PrefabPools.Update", UpdatePool<PrefabPools>},
    {"WebGLLoader.Update",
     [](GameRoot& h) {
       if (h.webGLLoader()) h.webGLLoader()->Update();
     }},
};

// ---- restart: the services' stops ----
constexpr Entry kStop[] = {
    {"GameObjectAttachManager.OnGameStop", [](GameRoot&) { WebGL::GameObjectAttachManager::Instance().OnGameStop(); }},
    {"Tweens.KillAll", [](GameRoot&) { Runtime::Tweening::Tweens::KillAll(); }},
    {"MaterialMgr.OnGameStop", StopPool<MaterialMgr>},
    {"RenderAttachPool.Shutdown", [](GameRoot&) { RenderAttachPool::Instance().Shutdown(); }},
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
    // So that the next game downloads and applies its default font again.
    {"FontAttachs.OnGameStop", [](GameRoot&) { FontAttachs::OnGameStop(); }},
    {"ReportMgr.OnGameStop", [](GameRoot&) { ReportMgr::OnGameStop(); }},
    // The scripts' connections go with the Lua state: none survives into the
    // next game, whose scheduler would never tick it.
    {"NetClient.CloseAll",
     [](GameRoot&) {
       SrpEngine::Modules::NetClient::CloseAll();
       SrpEngine::WebGL::WebSocketNetClient::CloseAll();
     }},
    // Cached script values live in the Lua state that the restart disposes.
    {"GameUtil.ClearCacheData", [](GameRoot&) { GameUtil::ClearCacheData(); }},
};

}  // namespace

std::span<const Entry> GameRootOrders::Creation() { return kCreation; }
std::span<const Entry> GameRootOrders::FirstFrame() { return kFirstFrame; }
std::span<const Entry> GameRootOrders::Frame() { return kFrame; }
std::span<const Entry> GameRootOrders::LoadingBlock() { return kLoadingBlock; }
std::span<const Entry> GameRootOrders::Stop() { return kStop; }

void GameRootOrders::Run(GameRoot& host, std::span<const Entry> order) {
  for (const Entry& entry : order) {
    if (GameRoot::stepTrace) GameRoot::stepTrace(entry.name);
    try {
      entry.run(host);
    } catch (const std::exception& e) {
      Runtime::Debug::LogError(Runtime::Format("[GameRoot] {0}: {1}", entry.name, e.what()));
    }
  }
}
