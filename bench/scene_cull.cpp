// One frame of the scene's distance culling (a slice of 101 objects) at two
// scene sizes, beside a plain sweep that tests every object every frame; and
// how many frames the mesh streaming takes to serve 2,000 renderers at two
// download latencies, beside the floor its per-frame budget sets.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "assets/download/webgl_asset_bundle_manifest.h"
#include "assets/download/webgl_bundle_cache.h"
#include "bench/bench_main.h"
#include "bench/counting_allocator.h"
#include "bench/xorshift.h"
#include "core/device/system_infos.h"
#include "runtime/assets/asset_bundle.h"
#include "runtime/assets/bundle_file.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"
#include "world/scene_loads.h"
#include "world/scene_optimize.h"

namespace {

using SrpEngine::WebGL::SceneMeshLoader;

// A culling root over `objects` objects of 1-5 renderers spread over a
// square of 4,000 units, with the centre in its middle.
struct CullScene {
  Runtime::GameObject* main = nullptr;
  SceneOptimize* so = nullptr;
  Runtime::GameObject* centre = nullptr;
  std::vector<Runtime::Renderer*> renderers;

  explicit CullScene(int objects) {
    SrpEngine::SystemInfos::s_isAssetBundle = true;
    // The seed is fixed, so every scene built with the same object count has the same layout.
    // BM_SceneCull and BM_FullSweep therefore cull identical objects at each size.
    std::uint32_t seed = 7;
    const auto next = [&seed] { return Bench::Next(seed); };
    // Maps a draw to one of 100,000 even steps from lo up to, but not including, hi: for
    // uniform(-2000, 2000) a draw of 25,000 gives -1000 and the largest draw gives about 1999.96.
    const auto uniform = [&](float lo, float hi) { return lo + (hi - lo) * static_cast<float>(next() % 100000) / 100000.0f; };
    main = Runtime::GameObject::Create("Main");
    // The root stays inactive until its children and the three parallel lists are complete, so
    // whatever SceneOptimize does on activation sees the whole scene rather than an empty one.
    main->SetActive(false);
    so = main->AddComponent<SceneOptimize>();
    Runtime::GameObject* models = Runtime::GameObject::Create("Models");
    models->transform()->SetParent(main->transform(), false);
    for (int i = 0; i < objects; ++i) {
      Runtime::GameObject* o = Runtime::GameObject::Create("o");
      o->transform()->SetParent(models->transform(), false);
      const Runtime::Vector3 at(uniform(-2000, 2000), 0, uniform(-2000, 2000));
      o->transform()->SetPosition(at);
      const auto cls = static_cast<CameraCullingDisType>(next() % 11);
      // cullingDisTypes runs longer than centerList and extentsList: each object adds its own
      // class here and then one more per renderer. An object with three parts adds four entries:
      // its class, the same class again for part 0, and two random ones. Changing the push order
      // would shift every later entry.
      so->cullingDisTypes.push_back(cls);
      so->centerList.push_back(at);
      so->extentsList.emplace_back(2, 2, 2);
      const int parts = 1 + static_cast<int>(next() % 5);
      for (int p = 0; p < parts; ++p) {
        // Part 0 is the object itself, so a one-part object has no children. Further parts are
        // children placed p units along x from the object's position.
        Runtime::GameObject* part = p == 0 ? o : Runtime::GameObject::Create("part");
        if (p > 0) part->transform()->SetParent(o->transform(), false);
        part->transform()->SetPosition(at + Runtime::Vector3(static_cast<float>(p), 0, 0));
        renderers.push_back(part->AddComponent<Runtime::MeshRenderer>());
        so->cullingDisTypes.push_back(p == 0 ? cls : static_cast<CameraCullingDisType>(next() % 11));
      }
    }
    main->SetActive(true);
    centre = Runtime::GameObject::Create("Centre");
    so->SetCenterPoint(centre->transform());
    so->OpenPlaneCull(false);
  }
  // Only the two roots are destroyed here, because everything else was parented under main. The
  // pointers in renderers must not be used after this.
  ~CullScene() {
    Runtime::Object::DestroyImmediate(main);
    Runtime::Object::DestroyImmediate(centre);
  }
};

// The reference: every object tested against the centre every frame, its
// renderers switched on a change.
struct PlainSweep {
  struct Entry {
    Runtime::Vector3 position;
    float radius2;
    std::vector<Runtime::Renderer*> renderers;
  };
  std::vector<Entry> entries;
  // Flattens the culling list into entries that hold raw renderer pointers, so a sweep must not
  // outlive the scene it was built from.
  explicit PlainSweep(const SceneOptimize& so) {
    for (const SceneOptimize::CullingItem& item : so.cullingList()) {
      Entry e;
      e.position = item.postion;
      const auto c = static_cast<std::size_t>(item.cullingDisType);
      // A class beyond the distance table gets a radius far larger than the scene. The corners of
      // the square lie about 2,828 units from its middle, so such an object stays shown.
      const float d = c < so.cullingDistance().size() ? so.cullingDistance()[c] : 316227.0f;
      // Storing the square lets Frame compare squared distances without a square root. With a
      // distance of 100 the limit is 10,000, and an object offset by (60, 0, 80) gives exactly
      // 10,000 and still counts as shown.
      e.radius2 = d * d;
      for (const auto& r : item.cullingRenderers) e.renderers.push_back(r.renderer.Get());
      entries.push_back(std::move(e));
    }
  }
  void Frame(const Runtime::Vector3& centre) {
    for (Entry& e : entries) {
      const Runtime::Vector3 d = e.position - centre;
      const bool shown = d.x * d.x + d.y * d.y + d.z * d.z <= e.radius2;
      // forceRenderingOff is the opposite of shown, so the two being equal means the renderer is
      // in the wrong state. Only then is it written, which keeps a settled sweep to reads.
      for (Runtime::Renderer* r : e.renderers)
        if (r->forceRenderingOff() == shown) r->SetForceRenderingOff(!shown);
    }
  }
};

// The warm-up loop is sized from the list: 10,000 entries give 102 calls, which at 101 objects
// each pass over the whole list before timing starts.
void BM_SceneCull(benchmark::State& state) {
  CullScene scene(static_cast<int>(state.range(0)));
  // Warm up: one pass over the whole list makes every transition.
  for (std::size_t i = 0; i <= scene.so->cullingList().size() / 100 + 1; ++i) scene.so->UpdateCull(100, false, nullptr);
  for (auto _ : state) scene.so->UpdateCull(100, false, nullptr);
  state.counters["entries"] = static_cast<double>(scene.so->cullingList().size());
}
BENCHMARK(BM_SceneCull)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

void BM_FullSweep(benchmark::State& state) {
  CullScene scene(static_cast<int>(state.range(0)));
  PlainSweep sweep(*scene.so);
  const Runtime::Vector3 centre = scene.centre->transform()->position();
  // The first sweep makes all the transitions outside the timed loop. The centre does not move
  // afterwards, so the timed sweeps only test distances.
  sweep.Frame(centre);
  for (auto _ : state) sweep.Frame(centre);
}
BENCHMARK(BM_FullSweep)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

// Answers every request `latency` frames later with a bundle of its meshes.
class LatencySource final : public SrpEngine::WebGL::WebGLAssetPools::IBundleSource {
 public:
  explicit LatencySource(int latency) : latency_(latency) {}
  void Serve(const std::string& name, std::string bytes) { bundles_.emplace_back(name, std::move(bytes)); }
  void DownloadAssetBundle(std::string_view bundleName, SrpEngine::WebGL::WebGLLoadUtility::Complete complete,
                           SrpEngine::WebGL::LoadPriority, SrpEngine::WebGL::LoadRequester) override {
    // Nothing is answered here. The latency is constant and frame_ only grows, so the queue stays
    // sorted by due frame and Step needs to look only at its front. A request made at frame 5 with
    // a latency of 2 completes in the Step that reaches frame 7.
    pending_.push_back({std::string(bundleName), frame_ + latency_, std::move(complete)});
  }
  void CancleDownload(std::string_view, SrpEngine::WebGL::LoadRequester) override {}
  void TryChangeDownloadPriority(std::string_view, SrpEngine::WebGL::LoadPriority) override {}
  void Step() {
    ++frame_;
    while (!pending_.empty() && pending_.front().due <= frame_) {
      // The request leaves the queue before its callback runs, so a callback that asks for more
      // bundles only appends behind it. With a latency of 0 those new requests would be answered
      // in this same Step.
      Pending p = std::move(pending_.front());
      pending_.pop_front();
      // The cache is asked first, so a bundle that is already cached is not opened again from its
      // bytes. A name that was never served leaves bundle null and completes with NotExists.
      Runtime::AssetBundle* bundle = SrpEngine::WebGL::WebGLBundleCache::GetAssetBundle(p.name);
      if (!bundle) {
        for (const auto& [name, bytes] : bundles_)
          if (name == p.name) {
            Runtime::AssetBundle* open = Runtime::AssetBundle::LoadFromMemory(
                {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
            SrpEngine::WebGL::WebGLBundleCache::CacheAssetBundle(p.name, open);
            bundle = SrpEngine::WebGL::WebGLBundleCache::GetAssetBundle(p.name);
          }
      }
      p.complete(bundle, bundle ? SrpEngine::WebGL::LoadResult::Succ : SrpEngine::WebGL::LoadResult::NotExists);
    }
  }

 private:
  struct Pending {
    std::string name;
    int due;
    SrpEngine::WebGL::WebGLLoadUtility::Complete complete;
  };
  int latency_;
  int frame_ = 0;
  std::deque<Pending> pending_;
  std::vector<std::pair<std::string, std::string>> bundles_;
};

std::string EncodeMeshes(const std::string& name, const std::vector<std::string>& assets) {
  Runtime::BundleFile::Contents contents;
  contents.bundleName = name;
  for (const std::string& a : assets) {
    Runtime::BundleFile::Entry e;
    e.name = a;
    e.tag = "Mesh";
    // Every mesh is the same tiny one, so the frame count reflects how the loads are scheduled and
    // not the size of the data.
    e.meta = R"({"vertexCount": 8, "subMeshes": [{"triangles": [0, 1, 2]}]})";
    contents.entries.push_back(std::move(e));
  }
  const auto bytes = Runtime::BundleFile::Encode(contents);
  return std::string(bytes.begin(), bytes.end());
}

// Frames until 2,000 renderers (half in the shared base bundle, half one
// bundle each) all have their meshes, at a download latency in frames.
int FramesToStream(int latencyFrames, const std::string& folder) {
  constexpr int kRenderers = 2000;
  SrpEngine::WebGL::WebGLBundleCache::Initialize();
  LatencySource source(latencyFrames);
  SceneMeshLoader::SetBundleSource(&source);
  std::vector<Runtime::GameObject*> objects;
  std::vector<Runtime::MeshFilter*> filters;
  std::vector<std::int32_t> ids, types;
  std::vector<std::string> base;
  std::string manifest;
  for (int i = 0; i < kRenderers; ++i) {
    Runtime::GameObject* go = Runtime::GameObject::Create("r");
    objects.push_back(go);
    filters.push_back(go->AddComponent<Runtime::MeshFilter>());
    go->AddComponent<Runtime::MeshRenderer>();
    // Even indices go to the shared bundle and odd ones get their own: renderer 0 becomes asset
    // 0_0.asset in base, renderer 1 becomes 1_1.asset in a bundle named 1_1 under the folder.
    const int type = i % 2;
    ids.push_back(i);
    types.push_back(type);
    const std::string key = std::to_string(type) + "_" + std::to_string(i);
    if (type == 0) {
      base.push_back(key + ".asset");
    } else {
      source.Serve(folder + "/" + key, EncodeMeshes(folder + "/" + key, {key + ".asset"}));
      manifest += folder + "/" + key + " 0 100 1\n";
    }
  }
  source.Serve(folder + "/base", EncodeMeshes(folder + "/base", base));
  manifest += folder + "/base 0 100 " + std::to_string(base.size()) + "\n";
  SrpEngine::WebGL::WebGLAssetBundleManifest::Clear();
  SrpEngine::WebGL::WebGLAssetBundleManifest::AnaylzyeAssetBundleTxt(manifest);
  int frames = 0;
  {
    // The inner scope destroys the loader before the mesh cache is released and the bundle source
    // is detached.
    SceneMeshLoader loader;
    loader.InitializeMeshRenderers(filters, ids, types, folder, nullptr);
    for (Runtime::GameObject* go : objects) loader.TryLoadMesh(go->GetComponent<Runtime::MeshRenderer>());
    const auto served = [&] {
      for (auto* f : filters)
        if (!f->sharedMesh()) return false;
      return true;
    };
    // Each turn counts one frame. The cap ends the loop if some mesh never arrives, and the
    // function then returns 100,000.
    while (!served() && frames < 100000) {
      ++frames;
      // Downloads are delivered before the loader's update, so a bundle due this frame can be used
      // in the same frame.
      source.Step();
      loader.Update();
    }
  }
  SceneMeshLoader::ReleaseAllMeshCache(true);
  // The source is a local object, so its pointer has to be withdrawn from the loader class before
  // this function returns.
  SceneMeshLoader::SetBundleSource(nullptr);
  for (Runtime::GameObject* go : objects) Runtime::Object::DestroyImmediate(go);
  SrpEngine::WebGL::WebGLBundleCache::OnGameStop();
  SrpEngine::WebGL::WebGLAssetBundleManifest::Clear();
  return frames;
}

void BM_StreamFrames(benchmark::State& state) {
  const int latencyMs = static_cast<int>(state.range(0));
  // Rounds up to whole frames: 50 ms is 1.5 frames and becomes 2, while 200 ms is exactly 6.
  const int latencyFrames = (latencyMs * 30 + 999) / 1000;  // at 30 frames a second
  int frames = 0;
  int run = 0;
  for (auto _ : state) frames = FramesToStream(latencyFrames, "s" + std::to_string(run++) + "/scenemeshs");
  state.counters["frames"] = frames;
  // The fewest frames the budget allows if downloads took no time. A budget of 30 assets per
  // frame, for example, would give 67.
  state.counters["floor"] = std::ceil(2000.0 / SceneMeshLoader::maxLoadintAssetCount);
}
BENCHMARK(BM_StreamFrames)->Arg(50)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);

// Steady culling frames (no transitions) allocate nothing.
int Check() {
  CullScene scene(10000);
  // The 200 warm-up calls cover the 10,000 objects about twice, so the transitions are over before
  // allocations are counted.
  const long allocations = Bench::SteadyAllocations(200, 1000, [&] { scene.so->UpdateCull(100, false, nullptr); });
  std::printf("scene_cull: %ld allocations over 1,000 steady frames\n", allocations);
  return allocations == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return Bench::Main(argc, argv, Check); }
