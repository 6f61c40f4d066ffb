// The game client's main job, headless: boots against an update server (its
// own loopback one on the built-in sample content, or --query-url), shows
// each boot step as it happens, starts Lua, runs the game for a bounded
// number of frames and prints a summary. Exit status 0 when the boot
// succeeded, 1 when it failed.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#include <unistd.h>

#include "app/client_options.h"
#include "app/game_server.h"
#include "app/update_server.h"
#include "actors/pool/actor_object_pool.h"
#include "assets/pools/asset_load_pools.h"
#include "assets/pools/game_objects.h"
#include "assets/attach/game_object_attach.h"
#include "assets/attach/render_attach_pool.h"
#include "runtime/render/material.h"
#include "runtime/render/renderer.h"
#include "assets/download/webgl_load_utility.h"
#include "audio/audio_manager.h"
#include "audio/audio_source_pool.h"
#include "core/digest/md5_digest.h"
#include "host/game_root.h"
#include "host/lua_binder.h"
#include "host/show_fps.h"
#include "host/webgl_loader_view.h"
#include "platform/engine_facts.h"
#include "platform/webgl_plat_setting.h"
#include "render/features/post_effect_helper.h"
#include "render/features/water_wave.h"
#include "render/pipeline/feature_settings.h"
#include "render/pipeline/features.h"
#include "render/pipeline/pipeline_asset.h"
#include "render/pipeline/pipeline_project.h"
#include "render/pipeline/srp_engine.h"
#include "render/modules/bounds_cullings.h"
#include "render/modules/effects.h"
#include "render/quality/quality_config.h"
#include "core/layer/game_layers.h"
#include "render/samples/sample_scene.h"
#include "runtime/clock.h"
#include "runtime/engine.h"
#include "runtime/scene/layers.h"
#include "runtime/scene/game_object.h"
#include "runtime/http/http_client.h"
#include "runtime/log.h"
#include "runtime/lua/lua_state.h"
#include <lua.hpp>
#include <string>
#include "runtime/paths.h"
#include "runtime/render/render_pipeline.h"
#include "runtime/ui/canvas.h"
#include "runtime/ui/text.h"
#include "world/scene_loads.h"
#include "ui/emoji/emoji_text_util.h"
#include "ui/emoji/emoji_texts.h"

namespace {

// A short digest of what an update-server folder serves: its version file,
// manifests and Lua lists, which name every bundle with its md5.
std::string SampleContentKey(const std::filesystem::path& folder) {
  std::map<std::string, std::string> digests;  // by path, so that the walk's order does not matter
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!it->is_regular_file() || !(name == "version.txt" || name.starts_with("AssetBundle.txt") ||
                                    name.starts_with("lua_md5_list")))
      continue;
    std::string error;
    if (auto digest = Digest::Md5OfFile(it->path(), error)) digests[it->path().string()] = Digest::ToHex(*digest, false);
  }
  std::string listed;
  for (const auto& [path, digest] : digests) listed += path + digest;
  return "sample-" + Digest::ToHex(Digest::Md5Of(std::string_view(listed)), false).substr(0, 12);
}

using SrpEngine::WebGL::WebGLLoader;
using Step = WebGLLoader::LoadStepType;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// What the host's loading view shows now ("" before it exists).
std::string LoadingViewText() {
  GameRoot* host = GameRoot::Instance();
  WebGLLoaderView* view = host ? host->loaderView() : nullptr;
  Runtime::UI::Text* text = view ? view->progressTxt() : nullptr;
  return text ? text->text() : std::string();
}

bool LoadingViewAnimating() {
  GameRoot* host = GameRoot::Instance();
  WebGLLoaderView* view = host ? host->loaderView() : nullptr;
  return view && view->sliderTweener() && view->sliderTweener()->IsActive();
}

// What the client shows of the boot while it runs and at the end.
class BootDisplay {
 public:
  explicit BootDisplay(bool interactive) : interactive_(interactive), start_(Clock::now()) {}

  void OnProgress(Step step, float progress) {
    const int index = static_cast<int>(step);
    if (progress >= 1.0f) {
      if (done_.contains(index)) return;
      EndBar();
      done_[index] = SecondsSince(start_);
      std::printf("  %-24s ok   %7.3f s   %s\n", WebGLLoader::StepName(step), done_[index],
                  LoadingViewText().c_str());
      std::fflush(stdout);
      return;
    }
    // Partial progress comes from the base-resource pre-download. Without a
    // terminal only every quarter gets a line.
    if (!interactive_) {
      const int quarter = static_cast<int>(progress * 4);
      if (quarter == lastQuarter_) return;
      lastQuarter_ = quarter;
    }
    constexpr int kWidth = 30;
    const int filled = static_cast<int>(progress * kWidth);
    std::printf("%s  %-24s [%s%s] %5.1f%%   %s%s", interactive_ ? "\r" : "", WebGLLoader::StepName(step),
                std::string(filled, '#').c_str(), std::string(kWidth - filled, '.').c_str(), progress * 100.0f,
                LoadingViewText().c_str(), interactive_ ? "" : "\n");
    barShown_ = interactive_;
    std::fflush(stdout);
  }
  void OnLuaStarted() {
    EndBar();
    luaStart_ = SecondsSince(start_);
    std::printf("  %-24s ok   %7.3f s\n", "Lua start", *luaStart_);
    std::fflush(stdout);
  }
  void OnComplete(const WebGLLoader::LoadResult& result) {
    EndBar();
    complete_ = result.isSucc;
    reason_ = result.failedReason;
    bootTime_ = SecondsSince(start_);
  }

  std::optional<bool> complete() const { return complete_; }
  const std::string& reason() const { return reason_; }
  double bootTime() const { return bootTime_; }
  const std::map<int, double>& steps() const { return done_; }
  std::optional<double> luaStart() const { return luaStart_; }

 private:
  void EndBar() {
    if (barShown_) std::printf("\n");
    barShown_ = false;
  }

  bool interactive_;
  Clock::time_point start_;
  std::map<int, double> done_;
  std::optional<double> luaStart_;
  std::optional<bool> complete_;
  std::string reason_;
  double bootTime_ = 0;
  bool barShown_ = false;
  int lastQuarter_ = -1;
};

// What the render device did: when the render host started, the clear-only
// frames before it, what each camera of the last frame drew, and the trace
// of one chosen frame.
class RenderWatch {
 public:
  void OnFrame(const Runtime::FrameTrace& trace, int traceFrame) {
    const bool running = Qel::Rendering::SRP::SRPEngine::isEngineRunning();
    if (running && startFrame_ < 0) startFrame_ = trace.frame();
    if (startFrame_ < 0 && trace.Count(Runtime::TraceKind::Camera) == 0 && trace.Count(Runtime::TraceKind::Clear) == 1)
      ++clearOnlyBefore_;
    if (trace.frame() == traceFrame) traced_ = trace.Text();
    if (trace.Count(Runtime::TraceKind::Camera) > 0) {
      lastCameraFrame_ = trace.frame();
      cameras_.clear();
      // Each camera's draw line, then the features that ran on it, by class name.
      for (std::string& line : Qel::Rendering::SRP::Samples::CameraSummary(trace)) {
        const std::string camera = line.substr(0, line.find(':'));
        cameras_.push_back(std::move(line));
        const auto ran = Qel::Rendering::SRP::Features::Instance().FeaturesRanLastFrame(camera);
        if (ran.empty()) continue;
        std::string features = camera + " features:";
        for (std::size_t i = 0; i < ran.size(); ++i) features += (i ? ", " : " ") + ran[i];
        cameras_.push_back(std::move(features));
      }
    }
  }
  void Print() const {
    if (startFrame_ >= 0)
      std::printf("  render host: started at boot (frame %d), %d clear-only frames before it\n", startFrame_,
                  clearOnlyBefore_);
    else
      std::printf("  render host: not started, %d clear-only frames\n", clearOnlyBefore_);
    std::printf("  rendered: %d frames, %d cameras\n", Runtime::Graphics::framesRendered(),
                Runtime::Graphics::camerasRendered());
    if (!cameras_.empty()) std::printf("  cameras of frame %d:\n", lastCameraFrame_);
    for (const std::string& line : cameras_) std::printf("    %s\n", line.c_str());
    if (!traced_.empty()) std::printf("trace:\n%s", traced_.c_str());
  }

 private:
  int startFrame_ = -1;
  int clearOnlyBefore_ = 0;
  int lastCameraFrame_ = -1;
  std::vector<std::string> cameras_;
  std::string traced_;
};

// The ground's layer, named "Walkable" by the project's layers.
constexpr int kSampleWalkableLayer = 8;

// The sample's screen with its own render-order group, as the scripts left it:
// the orders of its items, and the 3D model's first renderer.
std::pair<std::string, std::string> UIOrderSummary() {
  Runtime::GameObject* layer = Runtime::GameObject::Find("GameRoot/UILayer");
  Runtime::Transform* panel = nullptr;
  for (int i = 0; layer && i < layer->transform()->childCount() && !panel; ++i) {
    Runtime::Transform* child = layer->transform()->GetChild(i);
    // Instances are named after their asset ("uiorderpanel").
    std::string name = child->gameObject()->name();
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name.starts_with("uiorderpanel")) panel = child;
  }
  if (!panel) return {"no screen loaded", "none"};
  const auto order = [](Runtime::Transform* t) {
    auto* canvas = t ? t->gameObject()->GetComponent<Runtime::UI::Canvas>() : nullptr;
    return canvas ? std::to_string(canvas->sortingOrder()) : std::string("-");
  };
  const auto rendererOrder = [](Runtime::Transform* t) {
    std::vector<Runtime::Renderer*> renderers;
    if (t) t->gameObject()->GetComponentsInChildren(renderers, true);
    return renderers.empty() ? std::string("-") : std::to_string(renderers.front()->sortingOrder());
  };
  Runtime::Transform* stage = panel->Find("ModelStage");
  std::string orders = "group " + order(panel) + ": popup " + order(panel->Find("Popup")) + ", model " +
                       rendererOrder(stage) + ", effect " + rendererOrder(panel->Find("Effect")) +
                       ", clear-depth " + order(panel->Find("UIClearZDepth"));
  std::vector<Runtime::Renderer*> renderers;
  if (stage) stage->gameObject()->GetComponentsInChildren(renderers, true);
  if (renderers.empty()) return {orders, "no renderer taken"};
  Runtime::Renderer* body = renderers.front();
  const std::string layerName = Runtime::LayerMask::LayerToName(body->gameObject()->layer());
  const std::vector<Runtime::Material*> materials = body->sharedMaterials();
  const int queue = !materials.empty() && materials.front() ? materials.front()->renderQueue() : -1;
  return {orders, "'" + body->gameObject()->name() + "' on layer " + layerName + ", render queue " +
                      std::to_string(queue)};
}

// The project's layer names, set before the first frame. An unreadable file
// leaves only the ground's layer named, so that the sample still walks.
void LoadProjectLayers(const std::filesystem::path& file) {
  std::ifstream in(file);
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.contains("layers") || !doc["layers"].is_object()) {
    std::printf("client: project layers unreadable (%s)\n", file.filename().string().c_str());
    Runtime::LayerMask::SetLayerName(kSampleWalkableLayer, "Walkable");
    return;
  }
  for (const auto& [index, name] : doc["layers"].items()) {
    int layer = -1;
    const auto [end, ec] = std::from_chars(index.data(), index.data() + index.size(), layer);
    if (ec == std::errc() && end == index.data() + index.size() && layer >= 0 &&
        layer < Runtime::LayerMask::kLayerCount && name.is_string())
      Runtime::LayerMask::SetLayerName(layer, name.get<std::string>());
  }
}

// The project's pipeline asset from the render settings the client ships
// with; a bare asset when they cannot be read, so that the client still
// renders.
Qel::Rendering::SRP::QelRenderPipelineAsset* ProjectPipelineAsset(const std::filesystem::path& file) {
  namespace SRP = Qel::Rendering::SRP;
  static SRP::PipelineProjectSettings project;  // lives for the run, like the engine's project settings
  project = SRP::LoadPipelineProjectSettingsFile(file);
  SRP::QelRenderPipelineAsset* asset = project.renderPipeline.Get();
  if (!asset) {
    asset = Runtime::New<SRP::QelRenderPipelineAsset>();
    asset->SetName("defaultpipeline");
    asset->SetHideFlags(Runtime::HideFlags::DontUnloadUnusedAsset);
    std::printf("client: render pipeline '%s' with default settings (%s unreadable)\n", asset->name().c_str(),
                file.filename().string().c_str());
    return asset;
  }
  int on = 0, names = 0;
  if (SRP::FeaturesSettings* features = asset->featuresSetting.Get())
    for (const auto& [name, setting] : features->featureSettingDic()) on += setting->enable ? 1 : 0;
  for (const std::string& name : asset->renderingLayerMaskNames()) names += name.empty() ? 0 : 1;
  std::printf("client: render pipeline '%s' from %s: %d of 16 feature switches on, %d rendering-layer names\n",
              asset->name().c_str(), file.filename().string().c_str(), on, names);
  return asset;
}

// A wave or a timed distortion still plays on a camera of the scene.
bool PostEffectsPlaying(const Qel::Rendering::SRP::Samples::SampleScene& scene) {
  namespace SRP = Qel::Rendering::SRP;
  for (Runtime::Camera* camera : scene.cameras) {
    Runtime::GameObject* go = camera ? camera->gameObject() : nullptr;
    if (!go) continue;
    if (auto* wave = go->GetComponent<SRP::WaterWaveCom>(); wave && wave->isPlaying()) return true;
    if (auto* helper = go->GetComponent<SRP::PostEffectHelper>(); helper && helper->IsPlaying()) return true;
  }
  return false;
}

}  // namespace

// The sample's actor module sets this global once its last actor is in.
bool SampleActorsDone() {
  GameRoot* host = GameRoot::Instance();
  Runtime::Lua::LuaState* state = host ? host->LuaState() : nullptr;
  if (!state) return false;
  lua_State* L = state->L();
  lua_getglobal(L, "SampleActorsDone");
  const bool done = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  return done;
}


// What the sample's walking main role reported on arrival; "" until then.
std::string SampleMotion() {
  GameRoot* host = GameRoot::Instance();
  Runtime::Lua::LuaState* state = host ? host->LuaState() : nullptr;
  if (!state) return "";
  lua_State* L = state->L();
  lua_getglobal(L, "SampleMotion");
  std::string text = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
  lua_pop(L, 1);
  return text;
}

int main(int argc, char** argv) {
  CLI::App app{"Game client: boots the game headless against an update server and runs its frames"};
  App::ClientOptions args;
  args.sampleDir = GAME_SAMPLE_UPDATE_DIR;
  App::AddClientOptions(app, args);
  CLI11_PARSE(app, argc, argv);

  // The sample keeps one version while its content changes from build to
  // build, and copies of the manifest and Lua list are kept per version: by
  // default each content gets a data folder of its own, so a rebuilt sample
  // is never served from an older one's cache.
  if (!app.count("--data-dir") && args.queryUrl.empty())
    args.dataDir = (std::filesystem::path(args.dataDir) / SampleContentKey(args.sampleDir)).string();

  std::error_code ec;
  std::filesystem::create_directories(args.dataDir, ec);
  if (ec) {
    std::fprintf(stderr, "client: cannot create data folder %s: %s\n", args.dataDir.c_str(), ec.message().c_str());
    return 1;
  }
  Runtime::Paths::SetPersistentDataPath(args.dataDir);

  std::unique_ptr<App::UpdateServer> server;
  std::unique_ptr<App::GameServer> gameServer;
  if (args.queryUrl.empty()) {
    App::UpdateServerOptions options;
    // The sample game server; the launch query names it to the scripts.
    gameServer = std::make_unique<App::GameServer>();
    if (gameServer->Start()) {
      options.gameServer = gameServer->Address();
    } else {
      std::printf("client: the sample game server could not start; the scripts skip their network part\n");
      gameServer.reset();
    }
    options.folder = args.sampleDir;
    options.packageVersion = Platform::EngineFacts::Current().version;
    server = std::make_unique<App::UpdateServer>(options);
    if (!server->Start()) {
      std::printf("boot failed: the sample update server could not start (folder %s)\n", args.sampleDir.c_str());
      return 1;
    }
    args.queryUrl = server->QueryUrl();
  }

  SrpEngine::WebGL::WebGLPlatSetting setting;
  setting.queryUrl = args.queryUrl;
  setting.platType = SrpEngine::WebGL::WebGLPlatType::Android;
  // The overlay shows in a debug build or with the platform's debug flag.
  setting.isDebug = args.overlay;
  if (args.overlay) ShowFPS::SetSwich("true");
  GameRoot::Settings& settings = GameRoot::settings();
  settings.platSetting = setting;
  settings.startJvm = !args.noJvm;
  // A development client: with every level on, the scripts' own lines show.
  settings.debugBuild = args.logLevel == "all";

  const bool interactive = isatty(fileno(stdout));
  BootDisplay display(interactive);
  GameRoot::bootObserver().progress = [&](Step step, float p) { display.OnProgress(step, p); };
  GameRoot::bootObserver().luaStarted = [&] { display.OnLuaStarted(); };
  GameRoot::bootObserver().complete = [&](const WebGLLoader::LoadResult& r) { display.OnComplete(r); };

  std::printf("client: booting against %s\n", server ? "the built-in sample server" : args.queryUrl.c_str());
  std::fflush(stdout);

  // The project's pipeline asset, as the engine's project settings give it
  // before the first frame; the quality tiers swap it later.
  Qel::Rendering::SRP::QelRenderPipelineAsset* pipelineAsset =
      ProjectPipelineAsset(std::filesystem::path(GAME_SAMPLE_PROJECT_DIR) / "render_pipeline.json");
  Qel::Rendering::SRP::Samples::InstallBuiltinShaders(*pipelineAsset);
  Runtime::Graphics::SetRenderPipelineAsset(pipelineAsset);
  RenderWatch renderWatch;
  if (args.traceFrame >= 0) Runtime::RenderDevice::SetLevel(Runtime::TraceLevel::Full);
  Runtime::RenderDevice::SetFrameEndListener(
      [&](const Runtime::FrameTrace& trace) { renderWatch.OnFrame(trace, args.traceFrame); });

  Runtime::RealClock clock;
  // The sample project's named layers: the scene's ground collider is on
  // "Walkable" (the movers cast against it), the UI's 3D content on the UI layers.
  LoadProjectLayers(std::filesystem::path(GAME_SAMPLE_PROJECT_DIR) / "layers.json");
  Runtime::Engine engine(clock);
  GameRoot::RegisterScenes();
  Qel::Rendering::SRP::Samples::RenderWithBuiltinShaders(engine);
  engine.Start();
  // The sample's render scene, drawn every frame while the render host is
  // up; the startup scene's UI camera shows its model.
  Runtime::GameObject* uiCameraObject = Runtime::GameObject::Find("GameRoot/UICamera");
  Qel::Rendering::SRP::Samples::SampleScene renderScene = Qel::Rendering::SRP::Samples::BuildMainAndUI(
      uiCameraObject ? uiCameraObject->GetComponent<Runtime::Camera>() : nullptr);
  // The UI camera also draws the 3D content shown inside UI screens.
  if (Runtime::Camera* uiCamera = uiCameraObject ? uiCameraObject->GetComponent<Runtime::Camera>() : nullptr)
    for (int layer : {GameLayers::UI3D(), GameLayers::UI3DEffect(), GameLayers::UIEffect1()})
      if (layer >= 0) uiCamera->SetCullingMask(uiCamera->cullingMask() | (1 << layer));
  Qel::Rendering::SRP::Samples::AddLayerFeatures(renderScene);
  Qel::Rendering::SRP::Samples::AddPostEffects(renderScene);
  Qel::Rendering::SRP::Samples::AddReflectiveWater(renderScene);
  Qel::Rendering::SRP::Samples::AddSceneFeatures(renderScene);
  Qel::Rendering::SRP::Samples::AddBackgroundDome(renderScene);
  Qel::Rendering::SRP::Samples::AddSparkEffect(renderScene);
  Qel::Rendering::SRP::Samples::AddGeometryOutline(renderScene);
  for (Runtime::GameObject* go : renderScene.objects) Runtime::DontDestroyOnLoad(go);
  // The host sets its own log filter on creation; "off" silences it.
  if (args.logLevel == "off") Runtime::Debug::SetFilter(Runtime::LogFilter::Off);

  // Frames run until the boot has ended (bounded by the time-out), then
  // the requested number more.
  const auto start = Clock::now();
  int ran = 0;
  while (!display.complete() && SecondsSince(start) < args.bootTimeout) {
    Runtime::HttpClient::Main().Wait(args.realtime ? 33 : 2);
    engine.RunFrame();
    ++ran;
  }
  const int bootFrames = ran;
  if (display.complete() && *display.complete()) {
    for (int i = 0; i < args.frames; ++i) {
      if (args.realtime) std::this_thread::sleep_for(std::chrono::milliseconds(33));
      else Runtime::HttpClient::Main().Wait(0);
      engine.RunFrame();
      ++ran;
    }
    // The loading view's percentage runs on for up to a second after the
    // last report; let it settle before it is shown.
    // So does a post effect the scripts started on the main camera.
    const auto settling = Clock::now();
    while (!SampleActorsDone() && SecondsSince(settling) < 10.0) {
      Runtime::HttpClient::Main().Wait(args.realtime ? 33 : 1);
      engine.RunFrame();
      ++ran;
    }
    while ((LoadingViewAnimating() || PostEffectsPlaying(renderScene)) && SecondsSince(settling) < 2.0) {
      Runtime::HttpClient::Main().Wait(args.realtime ? 33 : 1);
      engine.RunFrame();
      ++ran;
    }
  }

  GameRoot* host = GameRoot::Instance();
  if (!display.complete() || !*display.complete()) {
    std::string reason = display.complete() ? display.reason() : "the boot did not end within the time-out";
    if (reason.empty()) reason = "资源下载失败";
    std::printf("boot failed: %s\n", reason.c_str());
    // What the player sees: the loading view's message box.
    WebGLLoaderView* view = host ? host->loaderView() : nullptr;
    if (Runtime::UI::Text* box = view ? view->boxContentTxt() : nullptr; box && !box->text().empty())
      std::printf("  loading view: %s [确定 restarts]\n", box->text().c_str());
    return 1;
  }

  namespace W = SrpEngine::WebGL;
  std::printf("boot ok\n");
  for (const auto& [index, seconds] : display.steps()) {
    std::printf("  step %-24s %7.3f s\n", WebGLLoader::StepName(static_cast<Step>(index)), seconds);
  }
  if (display.luaStart()) std::printf("  lua start                     %7.3f s\n", *display.luaStart());
  std::printf("  boot                          %7.3f s in %d frames\n", display.bootTime(), bootFrames);
  const int transfers = W::WebGLLoadUtility::totaDownloadCount();
  const int requested = W::WebGLLoadUtility::downloadedAsstetBundleCount() +
                        (host && host->webGLLoader() ? host->webGLLoader()->LuaBundleRequests() : 0);
  std::printf("  bundles: %d requested, %d transferred, %d from the disk cache\n", requested, transfers,
              std::max(0, requested - transfers));
  if (server) {
    std::printf("  network: %llu bytes served in %d requests\n",
                static_cast<unsigned long long>(server->BytesServed()), server->Hits());
  }
  if (gameServer) {
    // The client's disconnect may still be on its way to the server.
    if (gameServer->Connections() > 0)
      gameServer->server().WaitFor([&] { return gameServer->Disconnects() >= gameServer->Connections(); },
                                   std::chrono::seconds(2));
    std::printf("  game server: %d connects, client sent %zu messages (%llu bytes), received %zu messages (%llu bytes), "
                "%d disconnects\n",
                gameServer->Connections(), gameServer->MessagesReceived(),
                static_cast<unsigned long long>(gameServer->BytesReceived()), gameServer->MessagesSent(),
                static_cast<unsigned long long>(gameServer->BytesSent()), gameServer->Disconnects());
  }
  std::printf("  frames: %d\n", ran);
  std::printf("  instances: %d from templates (%d cached), %d assets held for the scripts\n", W::GameObjects::goCount,
              W::GameObjects::goCountInPool, W::AssetLoadPools::assetCount);
  {
    const W::RenderAttachPool& attach = W::RenderAttachPool::Instance();
    std::printf("  render attachments: %lld sets built, %lld reused from the cache, %d kept\n",
                static_cast<long long>(attach.builtSetCount()), static_cast<long long>(attach.reusedSetCount()),
                attach.GetAssetAttachCount());
  }
  {
    const W::ActorObjectPool& actors = W::ActorObjectPool::Instance();
    std::printf("  actors: %lld loaded, %lld reused from the cache, %lld failed; pool %d waiting, %d actor objects, "
                "%d instances, %d templates\n",
                actors.loadedCount(), actors.reusedCount(), actors.failedCount(), actors.GetWaitingLoadCount(),
                actors.GetActorObjectCount(), actors.GetGoItemCount(), actors.GetPrefabItemCount());
  }
  {
    const std::string motion = SampleMotion();
    std::printf("  actor motion: %s\n", motion.empty() ? "main role did not arrive" : motion.c_str());
  }
  {
    const WebGL::GameObjectAttachManager& attaches = WebGL::GameObjectAttachManager::Instance();
    std::printf("  object attachments: %lld instances delivered, %d loading, %d waiting\n", attaches.loadedCount(),
                attaches.LoadingCount(), attaches.WaitingCount());
  }
  {
    const auto [orders, model] = UIOrderSummary();
    std::printf("  ui orders: %s\n", orders.c_str());
    std::printf("  ui 3d model: %s\n", model.c_str());
  }
  {
    const bool music = Vantor::AudioManager::InstanceExisted() && Vantor::AudioManager::Instance()->AnyPlaying();
    std::printf("  audio: %lld sources started, %lld stopped, %d free in the source pools, music %s\n",
                static_cast<long long>(Runtime::AudioSource::StartedCount()),
                static_cast<long long>(Runtime::AudioSource::StoppedCount()), Vantor::AudioSourcePool::AllFreeCount(),
                music ? "playing" : "silent");
  }
  {
    namespace SRP = Qel::Rendering::SRP;
    std::printf("  post effects: water waves %ld started, %ld ended; distortions %ld started, %ld ended\n",
                SRP::WaterWaveCom::startedCount, SRP::WaterWaveCom::endedCount, SRP::PostEffectDistortion::startedCount,
                SRP::PostEffectDistortion::endedCount);
    auto times = [](int n) { return n == 1 ? "time" : "times"; };
    const Vantor::QualityConfig* config = Vantor::QualityConfig::Instance();
    const Runtime::RenderPipelineAsset* pipeline = Runtime::Graphics::renderPipelineAsset();
    std::printf("  quality: tier %d of %d, pipeline '%s', tiers applied %d %s, listeners told %d %s\n",
                Vantor::QualityConfig::GetQualityLevelValue(), config ? config->GetLevelCount() : 0,
                pipeline ? pipeline->name().c_str() : "", Vantor::QualityConfig::appliedCount(),
                times(Vantor::QualityConfig::appliedCount()), Vantor::QualityConfig::listenerCallCount(),
                times(Vantor::QualityConfig::listenerCallCount()));
    const int effects = SrpEngine::Modules::Effects::Instance().registeredCount();
    const auto& cullings = SrpEngine::Modules::WebGLBoundsCullings::Instance();
    std::printf("  effect modules: %d effect%s registered, %d culling slots, %d renderer%s culled\n", effects,
                effects == 1 ? "" : "s", cullings.usedSlotCount(), cullings.invisibleSlotCount(),
                cullings.invisibleSlotCount() == 1 ? "" : "s");
    // The scene the scripts loaded, as they saw it announced, and the path
    // they found on its logic grid.
    Runtime::Lua::LuaTable sample;
    if (host && host->LuaState()) sample = host->LuaState()->GetTable("SceneSample", false);
    const std::string name = sample.Get<std::string>("loaded", "");
    const std::string key = sample.Get<std::string>("key", "");
    if (SrpEngine::WebGL::SceneLoads::loadedCount() > 0)
      std::printf("  scenes: %d loaded (\"%s\", key \"%s\"), %d failed\n", SrpEngine::WebGL::SceneLoads::loadedCount(),
                  name.c_str(), key.c_str(), SrpEngine::WebGL::SceneLoads::failedCount());
    else
      std::printf("  scenes: 0 loaded, %d failed\n", SrpEngine::WebGL::SceneLoads::failedCount());
    const Runtime::Lua::LuaTable grid = sample.Get<Runtime::Lua::LuaTable>("grid", {});
    if (grid.IsValid())
      std::printf("  logic grid: %dx%d, path (%d,%d) -> (%d,%d) with %d turning points\n", grid.Get<int>("width", 0),
                  grid.Get<int>("height", 0), grid.Get<int>("sx", 0), grid.Get<int>("sy", 0), grid.Get<int>("ex", 0),
                  grid.Get<int>("ey", 0), grid.Get<int>("points", 0));
    else
      std::printf("  logic grid: none loaded\n");
  }
  {
    // The emoji table of the settings bundle, its material, and one chat-like
    // text through the markup.
    using namespace EmojiTextSpace;
    const EmojiTextUtil::EmojiLookup* table = EmojiTextUtil::emojiLookup();
    const char* material = EmojiTexts::TryGetEmojiMat() ? "material loaded" : "no material";
    static constexpr const char* kSample = "Hi [smile] <button><1>Go</button> [banner]";
    const std::int32_t handle = EmojiTextUtil::AllocEmojiTextHandle();
    EmojiTextSetting setting;
    setting.fontSize = 20;
    const std::string display = EmojiTextUtil::ParseText(kSample, setting, handle);
    int glyphs = 0;
    int buttons = 0;
    for (std::int32_t p = 0, index = 0; EmojiTextUtil::TryGetNewIndex(handle, glyphs, p); ++glyphs)
      if (EmojiTextUtil::TryGetButtonIndex(handle, glyphs, index)) ++buttons;
    const std::size_t cells = EmojiTextUtil::GetEmojiIndex(handle).size();
    EmojiTextUtil::ReleaseEmojiTextHandle(handle);
    std::printf("  emoji: %zu names in the table, %s; \"%s\" parsed to \"%s\": %d glyphs, %zu emoji cells, "
                "%d button glyphs\n",
                table ? table->size() : 0, material, kSample, display.c_str(), glyphs, cells, buttons);
  }
  std::printf("  lua errors: %d\n", host ? host->luaErrorCount() : 0);
  std::printf("  script bindings: %zu of the registry's %zu slots filled\n", LuaBinder::DefaultTable().Size(),
              LuaBinder::AllSlots().size());
  std::printf("  %s\n", Qel::Rendering::SRP::Samples::GeometryOutlineSummary(renderScene).c_str());
  renderWatch.Print();
  std::printf("  loading view: %s\n", LoadingViewText().c_str());
  if (args.overlay) {
    Runtime::GameObject* go = Runtime::GameObject::Find("GameRoot/UILayer/ShowFPS");
    ShowFPS* fps = go ? go->GetComponent<ShowFPS>() : nullptr;
    Runtime::UI::Text* text = fps ? fps->text.Get() : nullptr;
    std::printf("overlay:\n%s\n", text ? text->text().c_str() : "(none)");
  }
  return 0;
}
