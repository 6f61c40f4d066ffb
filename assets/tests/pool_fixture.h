// The asset pools' test bed: bundles made in memory, a scripted bundle
// source that stands in for the download scheduler (delays, failures,
// requester bits, one completion per request with one bundle-cache
// reference), a manifest, and an engine on a fake clock whose frames run
// the host's loading block over the pools under test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "assets/tests/bundle_fixture.h"
#include "assets/download/webgl_asset_bundle_manifest.h"
#include "assets/pools/webgl_asset_pools.h"
#include "assets/download/webgl_bundle_cache.h"
#include "assets/webgl_memory.h"
#include "core/object_pools.h"
#include "core/srp_time.h"
#include "runtime/assets/asset_bundle.h"
#include "runtime/assets/bundle_file.h"
#include "runtime/engine.h"
#include "runtime/log.h"

namespace AssetsTest {

using SrpEngine::WebGL::LoadPriority;
using SrpEngine::WebGL::LoadRequester;
using SrpEngine::WebGL::LoadResult;
using SrpEngine::WebGL::WebGLAssetBundleManifest;
using SrpEngine::WebGL::WebGLAssetPools;
using SrpEngine::WebGL::WebGLBundleCache;
using SrpEngine::WebGL::WebGLMemory;
using LoadState = WebGLAssetPools::LoadState;

// One asset of a test bundle.
struct AssetSpec {
  std::string name;
  std::string tag = "TextAsset";
  std::string meta;  // JSON description, may be empty
  std::string data = "x";
};

inline AssetSpec Text(std::string name) {
  return {std::move(name), "TextAsset", "", "text"};
}
inline AssetSpec Texture(std::string name, int size = 4) {
  const std::string side = std::to_string(size);
  return {std::move(name), "Texture2D",
          R"({"width": )" + side + R"(, "height": )" + side + R"(, "format": 4})", ""};
}
inline AssetSpec SpriteOf(std::string name, const std::string& texture) {
  return {std::move(name), "Sprite", R"({"texture": {"asset": ")" + texture + R"("}})", ""};
}
inline AssetSpec Clip(std::string name, float length) {
  return {std::move(name), "AnimationClip", R"({"length": )" + std::to_string(length) + "}", ""};
}

inline std::vector<AssetSpec> Texts(const std::string& prefix, int count) {
  std::vector<AssetSpec> out;
  for (int i = 0; i < count; ++i) out.push_back(Text(prefix + std::to_string(i) + ".txt"));
  return out;
}

inline std::string EncodeBundle(const std::string& name, const std::vector<AssetSpec>& assets) {
  Runtime::BundleFile::Contents contents;
  contents.bundleName = name;
  for (const AssetSpec& a : assets) {
    Runtime::BundleFile::Entry entry;
    entry.name = a.name;
    entry.tag = a.tag;
    entry.meta = a.meta;
    entry.data.assign(a.data.begin(), a.data.end());
    contents.entries.push_back(std::move(entry));
  }
  const auto bytes = Runtime::BundleFile::Encode(contents);
  return std::string(bytes.begin(), bytes.end());
}

// Stands in for the download scheduler: merges requests per name, counts
// requester bits, answers after `delayFrames` source steps, inside the call
// for a bundle the bundle cache holds and for a name it does not serve.
class FakeBundleSource final : public WebGLAssetPools::IBundleSource {
 public:
  struct Request {
    std::string bundleName;
    LoadPriority priority;
    LoadRequester requester;
    float time = 0.0f;  // frame time of the call
  };

  void Serve(const std::string& name, std::string bytes) { bundles_[name] = std::move(bytes); }
  // The next tries of `name` end with these results instead of the bundle.
  void FailNext(const std::string& name, LoadResult result, int times = 1) {
    for (int i = 0; i < times; ++i) failures_[name].push_back(result);
  }

  void DownloadAssetBundle(std::string_view bundleName, SrpEngine::WebGL::WebGLLoadUtility::Complete complete,
                           LoadPriority loadPriority, LoadRequester loadRequester) override {
    const std::string name(bundleName);
    requests.push_back({name, loadPriority, loadRequester, SrpEngine::Modules::SRPTime::GetFrameTime()});
    if (Runtime::AssetBundle* bundle = WebGLBundleCache::GetAssetBundle(name)) {
      complete(bundle, LoadResult::Succ);
      return;
    }
    if (!bundles_.contains(name)) {
      complete(nullptr, LoadResult::NotExists);
      return;
    }
    Item* item = Find(name);
    if (!item) {
      items_.push_back(std::make_unique<Item>());
      item = items_.back().get();
      item->name = name;
      const auto delay = delays.find(name);
      item->framesLeft = delay == delays.end() ? delayFrames : delay->second;
    }
    item->bits |= static_cast<int>(loadRequester);
    item->priority = std::max(item->priority, static_cast<int>(loadPriority));
    item->completes.push_back(std::move(complete));
  }
  void CancleDownload(std::string_view bundleName, LoadRequester loadRequester) override {
    cancels.push_back({std::string(bundleName), LoadPriority::Steal, loadRequester});
    if (Item* item = Find(bundleName)) item->bits &= ~static_cast<int>(loadRequester);
  }
  void TryChangeDownloadPriority(std::string_view bundleName, LoadPriority newLoadPriority) override {
    raises.push_back({std::string(bundleName), newLoadPriority, LoadRequester::Unknown});
    if (Item* item = Find(bundleName))
      item->priority = std::max(item->priority, static_cast<int>(newLoadPriority));
  }

  // One scheduler pass: due items complete, items without requesters end with Cancel.
  void Update() {
    std::vector<std::unique_ptr<Item>> due;
    for (auto it = items_.begin(); it != items_.end();) {
      Item& item = **it;
      if (item.bits == 0 || --item.framesLeft <= 0) {
        due.push_back(std::move(*it));
        it = items_.erase(it);
      } else {
        ++it;
      }
    }
    for (auto& item : due) Complete(*item);
  }

  int InFlight() const { return static_cast<int>(items_.size()); }
  int RequesterBits(std::string_view name) {
    Item* item = Find(name);
    return item ? item->bits : 0;
  }
  int Priority(std::string_view name) {
    Item* item = Find(name);
    return item ? item->priority : -1;
  }
  int RequestCount(std::string_view name) const {
    return static_cast<int>(std::count_if(requests.begin(), requests.end(),
                                          [&](const Request& r) { return r.bundleName == name; }));
  }

  // Lets a download of `name` finish in the next pass.
  void FinishSoon(std::string_view name) {
    if (Item* item = Find(name)) item->framesLeft = 1;
  }

  int delayFrames = 1;
  std::map<std::string, int> delays;  // per bundle, over delayFrames
  std::vector<Request> requests;
  std::vector<Request> cancels;
  std::vector<Request> raises;

 private:
  struct Item {
    std::string name;
    int bits = 0;
    int priority = 0;
    int framesLeft = 1;
    std::vector<SrpEngine::WebGL::WebGLLoadUtility::Complete> completes;
  };
  Item* Find(std::string_view name) {
    for (auto& item : items_)
      if (item->name == name) return item.get();
    return nullptr;
  }
  void Complete(Item& item) {
    if (item.bits == 0) {
      for (auto& complete : item.completes) complete(nullptr, LoadResult::Cancel);
      return;
    }
    auto& queue = failures_[item.name];
    if (!queue.empty()) {
      const LoadResult result = queue.front();
      queue.pop_front();
      for (auto& complete : item.completes) complete(nullptr, result);
      return;
    }
    Runtime::AssetBundle* open = WebGLBundleCache::PeekAssetBundle(item.name);
    if (!open) {
      open = OpenInMemory(bundles_[item.name]);
      if (!open || !WebGLBundleCache::CacheAssetBundle(item.name, open)) {
        ADD_FAILURE() << "cannot open " << item.name;
        return;
      }
    }
    for (auto& complete : item.completes)
      complete(WebGLBundleCache::GetAssetBundle(item.name), LoadResult::Succ);
  }

  std::map<std::string, std::string> bundles_;
  std::map<std::string, std::deque<LoadResult>> failures_;
  std::vector<std::unique_ptr<Item>> items_;
};

// What one request received.
struct PoolAnswer {
  std::uint64_t serialId = 0;
  Runtime::Object* asset = nullptr;
  int frame = 0;
};

class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousCapacity = WebGLMemory::memoryCapacity;
    WebGLMemory::memoryCapacity = WebGLMemory::MemoryCapacity::Normal;
    WebGLMemory::curKillLessHpPercent = 0.0f;
    WebGLMemory::isNeedUnloadAsset = false;
    WebGLMemory::graphicMem = 0;
    WebGLAssetPools::DestroyGlobalPoolData();
    WebGLAssetPools::ClearInEveryFrame();
    WebGLAssetPools::SetBundleSource(&source);
    WebGLAssetBundleManifest::Clear();
    WebGLBundleCache::Initialize();
    TickModuleFrames(engine);
    engine.AddBeforeFrameHook([this] { LoadingBlock(); });
    engine.Start();
    engine.RunFrame();  // samples this engine's frame time
  }

  void TearDown() override {
    for (WebGLAssetPools* pool : steppedPools) pool->Destroy();
    WebGLAssetPools::SetBundleSource(nullptr);
    WebGLBundleCache::OnGameStop();
    WebGLAssetBundleManifest::Clear();
    WebGLAssetPools::DestroyGlobalPoolData();
    WebGLMemory::memoryCapacity = previousCapacity;
    WebGLMemory::curKillLessHpPercent = 0.0f;
    WebGLMemory::graphicMem = 0;
  }

  // The host's loading block: the scheduler pass, then the pools in order.
  void LoadingBlock() {
    ++frame;
    source.Update();
    WebGLAssetPools::ClearInEveryFrame();
    WebGLBundleCache::Update();
    for (WebGLAssetPools* pool : steppedPools) pool->Update();
  }

  // A bundle served by the source and listed in the manifest with its asset
  // count (or `countOverride`) and dependencies.
  void AddBundle(const std::string& name, const std::vector<AssetSpec>& assets,
                 const std::vector<std::string>& deps = {}, int countOverride = -1, bool serve = true) {
    if (serve) source.Serve(name, EncodeBundle(name, assets));
    std::string line = name + " 0123456789abcdef 100 " +
                       std::to_string(countOverride >= 0 ? countOverride : static_cast<int>(assets.size()));
    for (const auto& dep : deps) line += " " + dep;
    manifestLines[name] = line;
    std::string text;
    for (const auto& [n, l] : manifestLines) text += l + "\n";
    WebGLAssetBundleManifest::Clear();
    ASSERT_TRUE(WebGLAssetBundleManifest::AnaylzyeAssetBundleTxt(text));
  }

  // A bundle open in the bundle cache, with one reference kept by the test.
  void HoldInCache(const std::string& name, const std::vector<AssetSpec>& assets) {
    AddBundle(name, assets);
    Runtime::AssetBundle* bundle = OpenInMemory(EncodeBundle(name, assets));
    ASSERT_NE(bundle, nullptr);
    ASSERT_TRUE(WebGLBundleCache::CacheAssetBundle(name, bundle));
    ASSERT_EQ(WebGLBundleCache::GetAssetBundle(name), bundle);
  }

  // A pool of `type` stepped by the loading block, in the order of the calls.
  WebGLAssetPools& MakePool(const Runtime::Type& type, LoadRequester requester = LoadRequester::Unknown,
                            const std::function<void(WebGLAssetPools::Setting&)>& tweak = {}) {
    pools.push_back(std::make_unique<WebGLAssetPools>());
    WebGLAssetPools::Setting setting;
    setting.loadRequester = requester;
    if (tweak) tweak(setting);
    pools.back()->Initialize(type, setting);
    steppedPools.push_back(pools.back().get());
    return *pools.back();
  }

  // Requests with a fresh serial id; answers land in `answers`.
  std::uint64_t Load(WebGLAssetPools& pool, const std::string& bundle, const std::string& asset,
                     LoadPriority priority = LoadPriority::Normal, bool retry = false) {
    const std::uint64_t id = nextSerial++;
    pool.LoadAsset(id, bundle, asset, priority, retry, Recorder());
    return id;
  }
  SrpEngine::WebGL::LoadAssetCallback Recorder() {
    return [this](std::uint64_t serialId, const std::string&, const std::string&, Runtime::Object* asset,
                  const std::any&) {
      answers.push_back({serialId, asset, frame});
    };
  }
  const PoolAnswer* AnswerOf(std::uint64_t serialId) const {
    for (const auto& a : answers)
      if (a.serialId == serialId) return &a;
    return nullptr;
  }
  int AnswerCount(std::uint64_t serialId) const {
    return static_cast<int>(std::count_if(answers.begin(), answers.end(),
                                          [&](const PoolAnswer& a) { return a.serialId == serialId; }));
  }

  void Frames(int count) { engine.RunFrames(count); }
  // Runs frames until `done`; false after `bound` frames.
  bool FramesUntil(const std::function<bool()>& done, int bound = 200) {
    for (int i = 0; i < bound && !done(); ++i) engine.RunFrame();
    return done();
  }
  float Now() const { return SrpEngine::Modules::SRPTime::GetFrameTime(); }
  // Advances the frame clock by `seconds` over one frame.
  void Wait(double seconds) {
    clock.AdvanceRealTime(seconds - clock.frameDelta());
    engine.RunFrame();
  }

  Runtime::LogCapture log;
  Runtime::FakeClock clock{0.1};
  Runtime::Engine engine{clock};
  FakeBundleSource source;
  std::vector<std::unique_ptr<WebGLAssetPools>> pools;
  std::vector<WebGLAssetPools*> steppedPools;
  std::map<std::string, std::string> manifestLines;
  std::vector<PoolAnswer> answers;
  std::uint64_t nextSerial = 1000;
  int frame = 0;
  WebGLMemory::MemoryCapacity previousCapacity = WebGLMemory::MemoryCapacity::Low;
};

}  // namespace AssetsTest
