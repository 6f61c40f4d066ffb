// Hours of simulated play against three pools that share bundles: random
// requests at every priority, cancels, releases, priority raises, budget
// switches, download failures and delays, and long idle stretches. After
// every step: each request was answered or cancelled exactly once, each
// answer is alive while held, the pools' reference counts are the holders'
// references, the bundle cache's counts are the pools' holdings, and no
// record sits in two lists.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "assets/tests/pool_fixture.h"
#include "runtime/assets/sprite.h"
#include "runtime/assets/text_asset.h"
#include "runtime/render/texture.h"

namespace AssetsTest {
namespace {

// Drives three pools at random and compares them after each step with a model kept by the fixture.
// Request, Cancel, Release, TryGet and Raise act on a pool, and those that change its requests or
// references update pending, held and refs in the same move. The callback from Answerer turns a
// pending request into a held reference. Step picks the operations and moves the clock, then Check
// compares the model with the pools and the bundle cache. BuildUniverse must run before MakePools,
// which reads bundleNames, and every random pick comes from rng, seeded per case.
struct SoakCase {
  WebGLMemory::MemoryCapacity capacity;
  std::uint32_t seed;
};

class PoolSoakTest : public PoolTest, public ::testing::WithParamInterface<SoakCase> {
 protected:
  // A request neither answered nor cancelled so far, stored under its serial id. The names are
  // kept to compare with what the callback is handed.
  struct Pending {
    WebGLAssetPools* pool;
    std::string bundle;
    std::string asset;
  };
  // One entry per reference taken, so an asset answered twice stands here twice. The Ref turns
  // false once the object is destroyed, which Check relies on.
  struct Held {
    WebGLAssetPools* pool;
    std::string bundle;
    std::string asset;
    Runtime::Ref<Runtime::Object> object;
  };
  struct PoolPick {
    WebGLAssetPools* pool;
    std::vector<std::pair<std::string, std::string>> assets;  // what it asks for
  };

  void BuildUniverse() {
    for (int i = 0; i < 2; ++i) {
      const std::string name = "d" + std::to_string(i);
      AddBundle(name, Texts("a", 2));
      bundleNames.push_back(name);
    }
    for (int i = 0; i < 14; ++i) {
      const std::string name = "t" + std::to_string(i);
      std::vector<std::string> deps;
      // t10 depends on d0, t11 on d1 and t12 on both, so each d bundle has two dependents besides
      // its direct requests.
      if (i >= 10)
        deps = i == 12 ? std::vector<std::string>{"d0", "d1"}
                       : std::vector<std::string>{"d" + std::to_string(i % 2)};
      // Replaces the d1 chosen above: t13 depends on a bundle that is not served, so its requests
      // take the failed-dependency path.
      if (i == 13) deps = {"gone"};
      // Some bundles are never counted as complete, so they stay until their assets go.
      AddBundle(name, Texts("a", 3), deps, i >= 6 && i < 10 ? 4 : 3);
      bundleNames.push_back(name);
    }
    // Neither bundle can be downloaded. "gone" fails both when asked for directly and as the
    // dependency of t13, "absent" only when asked for directly.
    AddBundle("gone", Texts("a", 1), {}, -1, /*serve=*/false);
    AddBundle("absent", Texts("a", 1), {}, -1, /*serve=*/false);
    bundleNames.push_back("gone");
    bundleNames.push_back("absent");
    // The assets of each sp bundle are split over all three pools, so its cache count can be the
    // sum of three pools' holdings.
    for (int i = 0; i < 4; ++i) {
      const std::string name = "sp" + std::to_string(i);
      AddBundle(name, {Texture("page.png"), SpriteOf("s0.png", "page.png"), SpriteOf("s1.png", "page.png"),
                       Text("pad.txt")});
      bundleNames.push_back(name);
    }
  }

  void MakePools() {
    auto& text = MakePool(Runtime::TextAsset::StaticType(), LoadRequester::Unknown);
    auto& sprite = MakePool(Runtime::Sprite::StaticType(), LoadRequester::SpritePool);
    auto& texture = MakePool(Runtime::Texture::StaticType(), LoadRequester::TexturePool);
    PoolPick textPick{&text, {}}, spritePick{&sprite, {}}, texturePick{&texture, {}};
    for (const std::string& b : bundleNames) {
      if (b.starts_with("sp")) {
        spritePick.assets.push_back({b, "s0.png"});
        spritePick.assets.push_back({b, "s1.png"});
        texturePick.assets.push_back({b, "page.png"});
        textPick.assets.push_back({b, "pad.txt"});
      } else {
        // Matches the texts built above: a0 and a1 for the d bundles, a0 to a2 for the t bundles.
        // The two unserved bundles also get three names, which fail with their bundle.
        const int count = b.starts_with("d") ? 2 : 3;
        for (int k = 0; k < count; ++k) textPick.assets.push_back({b, "a" + std::to_string(k) + ".txt"});
      }
    }
    textPick.assets.push_back({"t9", "missing.txt"});  // fails to load; stays failed
    picks = {textPick, spritePick, texturePick};
  }

  // Each answer must find its id in pending. An id that is already in finished was answered or
  // cancelled before, and the failure text says so.
  SrpEngine::WebGL::LoadAssetCallback Answerer() {
    return [this](std::uint64_t serialId, const std::string& bundle, const std::string& asset,
                  Runtime::Object* object, const std::any&) {
      const auto it = pending.find(serialId);
      if (it == pending.end()) {
        ADD_FAILURE() << "answer for a request that is not pending: " << serialId
                      << (finished.contains(serialId) ? " (answered or cancelled before)" : "");
        return;
      }
      EXPECT_EQ(it->second.bundle, bundle);
      EXPECT_EQ(it->second.asset, asset);
      // Null is a valid answer for a failed load: it ends the request but takes no reference.
      if (object) {
        EXPECT_TRUE(object->GetType().IsA(*it->second.pool->assetType()));
        Hold(it->second.pool, bundle, asset, object);
      }
      finished.insert(serialId);
      pending.erase(it);
      ++answered;
    };
  }

  void Request() {
    const PoolPick& pick = picks[rng() % picks.size()];
    const auto& [bundle, asset] = pick.assets[rng() % pick.assets.size()];
    const std::uint64_t id = nextSerial++;
    // Recorded before the call, since the pool may answer inside LoadAsset and the callback must
    // find the id by then.
    pending[id] = {pick.pool, bundle, asset};
    const auto priority = static_cast<LoadPriority>(rng() % 16);
    // One request in four sets the retry flag, so bundles and assets that failed earlier get
    // another try.
    pick.pool->LoadAsset(id, bundle, asset, priority, rng() % 4 == 0, Answerer());
  }

  void Cancel() {
    if (pending.empty()) return;
    auto it = pending.begin();
    std::advance(it, static_cast<long>(rng() % pending.size()));
    it->second.pool->CancleLoadAsset(it->first);
    // Remembered as finished, so that an answer arriving after the cancel is reported.
    finished.insert(it->first);
    pending.erase(it);
    ++cancelled;
  }

  // The pool has already counted the reference when this runs; held and refs grow together so that
  // Check can compare refs with refCount.
  void Hold(WebGLAssetPools* pool, const std::string& bundle, const std::string& asset,
            Runtime::Object* object) {
    held.push_back({pool, bundle, asset, Runtime::Ref<Runtime::Object>(object)});
    ++refs[{pool, bundle, asset}];
  }

  void Release() {
    if (held.empty()) return;
    const std::size_t i = rng() % held.size();
    held[i].pool->ReleaseAsset(held[i].bundle, held[i].asset);
    // Done while the entry still has its own names, before the last one overwrites it. A count of
    // 0 stays in the map and is still checked.
    --refs[{held[i].pool, held[i].bundle, held[i].asset}];
    held[i] = std::move(held.back());
    held.pop_back();
  }

  void TryGet() {
    const PoolPick& pick = picks[rng() % picks.size()];
    const auto& [bundle, asset] = pick.assets[rng() % pick.assets.size()];
    // A hit takes a reference just as an answer does, so it must be given back through Release.
    if (Runtime::Object* object = pick.pool->TryGetAsset(bundle, asset))
      Hold(pick.pool, bundle, asset, object);
  }

  void Raise() {
    if (pending.empty()) return;
    auto it = pending.begin();
    std::advance(it, static_cast<long>(rng() % pending.size()));
    it->second.pool->TryChangeLoadPriority(it->second.bundle, it->second.asset,
                                           static_cast<LoadPriority>(rng() % 16));
  }

  void Step() {
    source.delayFrames = 1 + static_cast<int>(rng() % 4);
    const int ops = static_cast<int>(rng() % 6);
    for (int i = 0; i < ops; ++i) {
      // Holders keep a few dozen references at a time.
      const int roll = held.size() > 60 ? 45 : static_cast<int>(rng() % 100);
      // Of 100 rolls, 42 request, 40 release, 8 cancel, 3 get, 3 raise, 1 switches the budgets and
      // 3 arrange failures. With more than 60 references held the roll is fixed at 45, a release.
      if (roll < 42) {
        Request();
      } else if (roll < 82) {
        Release();
      } else if (roll < 90) {
        Cancel();
      } else if (roll < 93) {
        TryGet();
      } else if (roll < 96) {
        Raise();
      } else if (roll < 97) {
        WebGLAssetPools::isUseBudgetLimit = !WebGLAssetPools::isUseBudgetLimit;
      } else {
        const std::string& name = bundleNames[rng() % bundleNames.size()];
        // One to six failures in a row: up to five BadErrors are retried, while a sixth makes the
        // bundle fail for good.
        source.FailNext(name, rng() % 3 == 0 ? LoadResult::ErrorFile : LoadResult::BadError,
                        1 + static_cast<int>(rng() % 6));
      }
    }
    if (rng() % 150 == 0) {
      // Between 30 and 199 seconds, so a stretch may end before or after the 120 s life of a
      // Normal device.
      Wait(30.0 + rng() % 170);  // a long idle stretch
    } else {
      Frames(1);
    }
  }

  // Everything the step must leave true.
  void Check() {
    std::map<WebGLAssetPools*, int> pendingPerPool;
    for (const auto& [id, p] : pending) {
      ++pendingPerPool[p.pool];
      ASSERT_TRUE(p.pool->IsPending(id)) << "request " << id << " lost";
    }
    for (const Held& h : held) {
      ASSERT_TRUE(h.object) << "held asset destroyed: " << h.bundle << " " << h.asset;
      // A sprite can be alive while its texture is gone, for instance if the texture pool unloaded
      // it, so the page is checked too.
      if (const auto* sprite = dynamic_cast<const Runtime::Sprite*>(h.object.Get())) {
        ASSERT_NE(sprite->texture(), nullptr)
            << "held sprite lost its texture: " << h.bundle << " " << h.asset;
      }
    }
    for (const PoolPick& pick : picks) {
      ASSERT_EQ(pick.pool->Validate(), "");
      ASSERT_EQ(pick.pool->PendingRequestCount(), pendingPerPool[pick.pool]);
      for (const auto& [bundle, asset] : pick.assets) {
        const auto* item = pick.pool->FindAssetItem(bundle, asset);
        const int expected = refs[{pick.pool, bundle, asset}];
        // No record counts as no references, since an unreferenced record may have been swept or
        // still be waiting for it.
        ASSERT_EQ(item ? item->refCount : 0, expected) << bundle << " " << asset;
      }
    }
    for (const std::string& name : bundleNames) {
      int holdings = 0;
      for (const PoolPick& pick : picks) holdings += pick.pool->HeldBundleReferences(name);
      const int count = WebGLBundleCache::RefCount(name);
      if (WebGLBundleCache::UnloadType(name) == WebGLBundleCache::AssetBundleUnloadType::UnloadFalse) {
        // The cache took the last holder's reference over for its unload.
        ASSERT_EQ(holdings, 0) << name;
        ASSERT_EQ(count, 1) << name;
      } else {
        // RefCount is -1 for a bundle that is not open, which must match zero holdings.
        ASSERT_EQ(std::max(count, 0), holdings) << name;
      }
    }
  }

  std::mt19937 rng;
  std::vector<std::string> bundleNames;
  std::vector<PoolPick> picks;
  std::map<std::uint64_t, Pending> pending;
  std::set<std::uint64_t> finished;
  std::vector<Held> held;
  std::map<std::tuple<WebGLAssetPools*, std::string, std::string>, int> refs;  // per record, as held
  int answered = 0;
  int cancelled = 0;
};

TEST_P(PoolSoakTest, HoursOfRequestsAndReleasesKeepEveryInvariant) {
  const SoakCase& c = GetParam();
  rng.seed(c.seed);
  WebGLMemory::memoryCapacity = c.capacity;
  WebGLMemory::isNeedUnloadAsset = true;  // Low devices unload under their monitor
  // At half a second a frame, 12000 single frames give only 6000 s; the idle stretches, about 80
  // of them, carry the run past two hours.
  clock.SetFrameDelta(0.5);
  BuildUniverse();
  MakePools();
  const double start = clock.Now();
  for (int step = 0; step < 12000; ++step) {
    Step();
    Check();
    // A failed ASSERT returns from Check only, so the loop has to stop itself and name the step
    // and seed that reproduce it.
    if (HasFatalFailure()) {
      ADD_FAILURE() << "at step " << step << ", seed " << c.seed;
      return;
    }
  }
  EXPECT_GE(clock.Now() - start, 2.0 * 3600.0);

  // Drain: every request left is answered, then everything released goes.
  WebGLAssetPools::isUseBudgetLimit = true;
  for (int i = 0; i < 400 && !pending.empty(); ++i) {
    Frames(1);
    Check();
  }
  EXPECT_TRUE(pending.empty()) << pending.size() << " requests never answered";
  while (!held.empty()) Release();
  // 3000 s without a reference, ten times the 300 s base life of Big devices, so lives lengthened
  // by use can end as well.
  for (int i = 0; i < 100; ++i) Wait(30.0);
  Check();
  for (const PoolPick& pick : picks) {
    // Only failed loads (kept to answer at once) may keep a bundle record.
    EXPECT_EQ(pick.pool->assetCount, 0);
    for (const std::string& name : bundleNames) {
      // t9 is left out because missing.txt was asked of it, and that failed record may keep the
      // bundle.
      if (name != "t9") {
        EXPECT_EQ(pick.pool->HeldBundleReferences(name), 0) << name;
      }
    }
  }
  // Guards against a run that passes only because little was asked for.
  EXPECT_GT(answered, 1000);
  EXPECT_GT(cancelled, 100);
}

INSTANTIATE_TEST_SUITE_P(Seeds, PoolSoakTest,
                         ::testing::Values(SoakCase{WebGLMemory::MemoryCapacity::Normal, 1},
                                           SoakCase{WebGLMemory::MemoryCapacity::Low, 2},
                                           SoakCase{WebGLMemory::MemoryCapacity::Big, 3}));

}  // namespace
}  // namespace AssetsTest
