// The any-type loader: merged requests, references per serial id, the
// deferred release, cancels, routes by type and the refusals.
#include "assets/pools/asset_load_pools.h"

#include <gtest/gtest.h>

#include "assets/pools/prefab_pools.h"
#include "assets/tests/pool_fixture.h"
#include "assets/pools/typed_asset_pools.h"
#include "assets/pools/webgl_preload.h"
#include "runtime/assets/sprite.h"
#include "runtime/assets/text_asset.h"
#include "runtime/render/texture.h"

namespace AssetsTest {
namespace {

using namespace SrpEngine::WebGL;
using Runtime::LogType;

// Two layers count references here. AssetLoadPools counts one per serial id, while the typed pool
// below it sees a single reference for all of them; the tests read the first through FindPooled
// and the second through Requests.
class AssetLoadPoolsTest : public PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    TexturePools::Instance().Initialize();
    PrefabPools::Instance().Initialize();
    steppedPools.push_back(&TexturePools::Instance().pools);
    steppedPools.push_back(&PrefabPools::Instance().pools);
    AssetLoadPools::Initialize();
    // Deferred releases are carried out in Update, so a test has to let a frame pass before it can
    // see them.
    engine.AddBeforeFrameHook([] { AssetLoadPools::Update(); });
    AddBundle("textures/world", {Texture("stone.png"), Texture("grass.png"), Text("notes.txt")});
  }
  void TearDown() override {
    // The any-type loader stops first because it holds references into the typed pools and gives
    // them back there. The pools are shared instances, so whatever stayed in them would reach the
    // next test.
    AssetLoadPools::OnGameStop();
    TexturePools::Instance().OnGameStop();
    PrefabPools::Instance().OnGameStop();
    steppedPools.clear();
    PoolTest::TearDown();
  }
  // Each call uses a fresh serial id, which the tests then use to find the answer. The callback
  // may run before this returns, as it does for an asset that is already pooled.
  std::uint64_t Load(const std::string& asset, const Runtime::Type& type = Runtime::Texture::StaticType(),
                     LoadPriority priority = LoadPriority::Normal, const std::string& bundle = "textures/world") {
    const std::uint64_t id = nextSerial++;
    AssetLoadPools::LoadAsset(id, bundle, asset, type, priority, Recorder(), std::any(int(id)));
    return id;
  }
  // The reference count in the texture pool, not the one of AssetLoadPools; 0 also when the pool
  // has no such item.
  int Requests(const std::string& bundle, const std::string& asset) {
    const auto* item = TexturePools::Instance().pools.FindAssetItem(bundle, asset);
    return item ? item->refCount : 0;
  }
};

// The second request arrives while the first is loading and joins it. Both get the same object, in
// the order they asked, with a count of 2 above and 1 in the texture pool.
TEST_F(AssetLoadPoolsTest, ConcurrentRequestsShareOnePoolRequestAndCountTwo) {
  const std::uint64_t a = Load("stone.png");
  const std::uint64_t b = Load("stone.png", Runtime::Texture2D::StaticType());
  EXPECT_EQ(TexturePools::Instance().pools.PendingRequestCount(), 1);
  ASSERT_TRUE(FramesUntil([&] { return answers.size() == 2; }));
  EXPECT_EQ(answers[0].serialId, a);
  EXPECT_EQ(answers[1].serialId, b);
  ASSERT_NE(answers[0].asset, nullptr);
  EXPECT_EQ(answers[0].asset, answers[1].asset);
  EXPECT_EQ(AssetLoadPools::FindPooled("textures/world", "stone.png")->refCount, 2);
  EXPECT_EQ(Requests("textures/world", "stone.png"), 1);  // one typed-pool reference
  EXPECT_EQ(AssetLoadPools::assetCount, 1);
  // The 2D-texture request found the texture route: no pool of its own.
  EXPECT_EQ(AssetLoadPools::DynamicPoolCount(), 0);
}

// The one shared request goes from Low to High with the second caller and stays at High when the
// third asks with Steal.
TEST_F(AssetLoadPoolsTest, AHigherPriorityRaisesTheRequestALowerOneLeavesIt) {
  Load("stone.png", Runtime::Texture::StaticType(), LoadPriority::Low);
  Load("stone.png", Runtime::Texture::StaticType(), LoadPriority::High);
  const auto* item = TexturePools::Instance().pools.FindAssetItem("textures/world", "stone.png");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->loadPriority, LoadPriority::High);
  Load("stone.png", Runtime::Texture::StaticType(), LoadPriority::Steal);
  EXPECT_EQ(item->loadPriority, LoadPriority::High);
}

TEST_F(AssetLoadPoolsTest, AReleaseAndARequestInOneStepReuseTheObject) {
  const std::uint64_t a = Load("stone.png");
  const std::uint64_t b = Load("stone.png");
  ASSERT_TRUE(FramesUntil([&] { return answers.size() == 2; }));
  Runtime::Object* stone = answers[0].asset;
  AssetLoadPools::ReleaseAsset(a);
  AssetLoadPools::ReleaseAsset(b);
  // Two releases but one entry, since it is the asset that waits and not the serial ids.
  EXPECT_EQ(AssetLoadPools::WaitReleaseCount(), 1);
  // Asking again before the next frame takes the asset off the waiting list. The frame that
  // follows must then leave the typed-pool reference at 1.
  const std::uint64_t c = Load("stone.png");
  ASSERT_EQ(answers.size(), 3u);  // at once
  EXPECT_EQ(answers[2].asset, stone);
  EXPECT_EQ(AssetLoadPools::WaitReleaseCount(), 0);
  Frames(1);
  EXPECT_EQ(Requests("textures/world", "stone.png"), 1);
  AssetLoadPools::ReleaseAsset(c);
  // With no new request in between, this frame completes the release: the item leaves the loader
  // and the texture pool's count falls to 0.
  Frames(1);
  EXPECT_EQ(AssetLoadPools::FindPooled("textures/world", "stone.png"), nullptr);
  EXPECT_EQ(Requests("textures/world", "stone.png"), 0);
  EXPECT_EQ(AssetLoadPools::assetCount, 0);
  // Released, cancelled or unknown serial ids do nothing.
  AssetLoadPools::ReleaseAsset(c);
  AssetLoadPools::ReleaseAsset(424242);
  EXPECT_TRUE(log.Texts(LogType::Error).empty());
}

// A shared request lives as long as one caller is left. Cancelling a keeps it for b; c is alone on
// its request, so cancelling c ends the request in the texture pool too.
TEST_F(AssetLoadPoolsTest, CancellingOneOfTwoLeavesTheOtherCancellingTheLastCancelsThePoolRequest) {
  const std::uint64_t a = Load("stone.png");
  const std::uint64_t b = Load("stone.png");
  AssetLoadPools::CancleLoadAsset(a);
  EXPECT_EQ(TexturePools::Instance().pools.PendingRequestCount(), 1);
  ASSERT_TRUE(FramesUntil([&] { return answers.size() == 1; }));
  EXPECT_EQ(answers[0].serialId, b);
  const std::uint64_t c = Load("grass.png");
  AssetLoadPools::CancleLoadAsset(c);
  EXPECT_EQ(TexturePools::Instance().pools.PendingRequestCount(), 0);
  EXPECT_EQ(AssetLoadPools::LoadingCount(), 0);
  // Leaves time for a late answer before checking that neither cancelled id got one.
  Frames(3);
  EXPECT_EQ(AnswerCount(a) + AnswerCount(c), 0);
}

// None of the pools set up here takes text assets, so the loader creates one. That pool is not in
// steppedPools; the answer arrives because AssetLoadPools::Update steps it.
TEST_F(AssetLoadPoolsTest, AnotherTypeGetsAPoolOfItsOwnSteppedHere) {
  const std::uint64_t id = Load("notes.txt", Runtime::TextAsset::StaticType());
  EXPECT_EQ(AssetLoadPools::DynamicPoolCount(), 1);
  ASSERT_TRUE(FramesUntil([&] { return AnswerOf(id) != nullptr; }));
  ASSERT_NE(AnswerOf(id)->asset, nullptr);
  EXPECT_TRUE(AnswerOf(id)->asset->IsA<Runtime::TextAsset>());
  // Releases by object instead of serial id, and returns true because the object is pooled.
  EXPECT_TRUE(AssetLoadPools::ReleaseInObj(AnswerOf(id)->asset));
}

// Pooled assets are found by bundle and asset name, so the Sprite request meets the loaded
// texture. It is answered with null within the call, and the count stays at 1 because a refusal
// takes no reference.
TEST_F(AssetLoadPoolsTest, AnAssetPooledUnderAnotherTypeIsRefusedNotHandedOut) {
  const std::uint64_t tex = Load("stone.png");
  ASSERT_TRUE(FramesUntil([&] { return AnswerOf(tex) != nullptr; }));
  const std::uint64_t asSprite = Load("stone.png", Runtime::Sprite::StaticType());
  ASSERT_NE(AnswerOf(asSprite), nullptr);
  EXPECT_EQ(AnswerOf(asSprite)->asset, nullptr);
  EXPECT_EQ(log.CountContaining(LogType::Error, "pooled asset is a Texture2D, not a Sprite: textures/world, stone.png"), 1);
  EXPECT_EQ(AssetLoadPools::FindPooled("textures/world", "stone.png")->refCount, 1);
}

TEST_F(AssetLoadPoolsTest, RefusalsAnswerOnceWithNull) {
  const std::uint64_t a = Load("stone.png");
  // Reuses the id of a request that is still loading. The refusal answers at once under that id
  // and leaves the first request alone, so the id ends up with two answers: null, then the
  // texture.
  AssetLoadPools::LoadAsset(a, "textures/world", "grass.png", Runtime::Texture::StaticType(), LoadPriority::Normal,
                            Recorder());
  ASSERT_EQ(AnswerCount(a), 1);
  EXPECT_EQ(AnswerOf(a)->asset, nullptr);
  EXPECT_EQ(log.CountContaining(LogType::Error, "[AssetLoadPools]InternalLoadAsset, serial id is in use already"), 1);
  ASSERT_TRUE(FramesUntil([&] { return AnswerCount(a) == 2; }));
  EXPECT_NE(answers.back().asset, nullptr);
  // A missing asset answers null and pools nothing.
  const std::uint64_t missing = Load("none.png");
  ASSERT_TRUE(FramesUntil([&] { return AnswerOf(missing) != nullptr; }));
  EXPECT_EQ(AnswerOf(missing)->asset, nullptr);
  EXPECT_EQ(AssetLoadPools::FindPooled("textures/world", "none.png"), nullptr);
  // An object that is not pooled.
  auto* stray = Runtime::New<Runtime::Texture2D>(2, 2);
  stray->SetName("stray");
  EXPECT_FALSE(AssetLoadPools::ReleaseInObj(stray));
  EXPECT_EQ(log.CountContaining(LogType::Error, "[AssetLoadPools]ReleaseInOb, can not find pool asset item, stray"), 1);
  // Without a callback there is nobody to answer, so the log line is the only trace of this
  // refusal.
  AssetLoadPools::LoadAsset(nextSerial++, "textures/world", "stone.png", Runtime::Texture::StaticType(),
                            LoadPriority::Normal, nullptr);
  EXPECT_EQ(log.CountContaining(LogType::Error, "[AssetLoadPools]InternalLoadAsset, callback can not be null"), 1);
}

// TryGetAsset never starts a load: before the asset is pooled it returns null and the source sees
// no request. Afterwards it adds a reference, which makes 2 with the one from Load, and
// ReleaseInObj gives that one back.
TEST_F(AssetLoadPoolsTest, TryGetTakesAReferenceOnlyOnAPooledAssetAndPreloadsGoThroughHere) {
  EXPECT_EQ(AssetLoadPools::TryGetAsset("textures/world", "stone.png", Runtime::Texture::StaticType()), nullptr);
  EXPECT_EQ(source.RequestCount("textures/world"), 0);
  const std::uint64_t id = Load("stone.png");
  ASSERT_TRUE(FramesUntil([&] { return AnswerOf(id) != nullptr; }));
  Runtime::Object* stone = AssetLoadPools::TryGetAsset("textures/world", "stone.png", Runtime::Texture::StaticType());
  EXPECT_EQ(stone, AnswerOf(id)->asset);
  EXPECT_EQ(AssetLoadPools::FindPooled("textures/world", "stone.png")->refCount, 2);
  EXPECT_TRUE(AssetLoadPools::ReleaseInObj(stone));
  EXPECT_NE(WebGLPreLoad::GetAssetLoader(), nullptr);
}

// Stops with one asset loaded and another still loading, so both the return of a reference and the
// cancel of a request are checked. The preload's asset loader is unset as well.
TEST_F(AssetLoadPoolsTest, GameStopGivesEveryTypedPoolReferenceBack) {
  const std::uint64_t a = Load("stone.png");
  ASSERT_TRUE(FramesUntil([&] { return AnswerOf(a) != nullptr; }));
  Load("grass.png");
  AssetLoadPools::OnGameStop();
  EXPECT_EQ(Requests("textures/world", "stone.png"), 0);
  EXPECT_EQ(TexturePools::Instance().pools.PendingRequestCount(), 0);
  EXPECT_EQ(AssetLoadPools::assetCount, 0);
  EXPECT_EQ(WebGLPreLoad::GetAssetLoader(), nullptr);
  // Brings the loader back to the state SetUp left, since TearDown stops it once more.
  AssetLoadPools::Initialize();
}

}  // namespace
}  // namespace AssetsTest
