// The sprite pool (icon cache, deferred release, "uis/" priority) and the
// atlas pool (one request per bundle, sprites by name, counted textures).
#include "assets/pools/sprite_pools.h"

#include <gtest/gtest.h>

#include "assets/tests/pool_fixture.h"
#include "assets/webgl_base_res.h"
#include "runtime/assets/sprite.h"

namespace AssetsTest {
namespace {

using namespace SrpEngine::WebGL;
using Runtime::LogType;

// Builds an atlas spec whose JSON refers to sprites by asset name: {"btn", "bag"} gives
// {"sprites": [{"asset": "btn"}, {"asset": "bag"}]}. Names go in unescaped, so they must not
// contain quotes or backslashes. The asset name is fixed because the atlas pool's record is looked
// up under it.
AssetSpec Atlas(const std::vector<std::string>& sprites) {
  std::string list;
  // The separator goes before every entry but the first, which is recognised by the list still
  // being empty.
  for (const std::string& s : sprites) list += std::string(list.empty() ? "" : ", ") + R"({"asset": ")" + s + R"("})";
  return {"images_atlas.spriteatlas", "SpriteAtlas", R"({"sprites": [)" + list + "]}", ""};
}

// Runs both singleton pools over two small bundles, one whose name starts with "uis/" and one
// whose name does not. Requests go through Sprite and FromAtlas, which return the serial id that
// later finds the answer, releases the sprite or cancels the request.
class SpritePoolsTest : public PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    SpritePools::Instance().Initialize();
    SpriteAtlasPools::Instance().Initialize();
    // Deferred work, such as giving back released sprites and trimming the icon cache, happens in
    // Update. Without this hook Frames would run the engine but leave both pools standing still.
    engine.AddBeforeFrameHook([] {
      SpritePools::Instance().Update();
      SpriteAtlasPools::Instance().Update();
    });
    AddBundle("uis/common", {Texture("common.png", 64), SpriteOf("btn", "common.png"), SpriteOf("bag", "common.png"),
                             Atlas({"btn", "bag"})});
    AddBundle("ui/world", {Texture("w.png"), SpriteOf("flag", "w.png"), SpriteOf("mark", "w.png")});
  }
  // The pools are singletons and baseRes is static, so what a test leaves in them would reach the
  // next one. They are cleared while the base fixture is still up.
  void TearDown() override {
    SpritePools::Instance().OnGameStop();
    SpriteAtlasPools::Instance().OnGameStop();
    WebGLBundleCache::baseRes = nullptr;
    PoolTest::TearDown();
  }
  // Takes the id from the same counter as FromAtlas, so requests to the two pools never share an
  // id and their recorded answers stay apart.
  std::uint64_t Sprite(const std::string& bundle, const std::string& name, LoadPriority p = LoadPriority::Normal) {
    const std::uint64_t id = nextSerial++;
    SpritePools::Instance().LoadSprite(id, bundle, name, p, false, Recorder());
    return id;
  }
  std::uint64_t FromAtlas(const std::string& bundle, const std::string& name, LoadPriority p = LoadPriority::Normal) {
    const std::uint64_t id = nextSerial++;
    SpriteAtlasPools::Instance().LoadSprite(id, bundle, name, p, false, Recorder());
    return id;
  }
};

TEST_F(SpritePoolsTest, AUiBundleLoadsAtUIRenderSyncAndCanStillBeRaised) {
  Sprite("uis/common", "btn", LoadPriority::Sync);
  EXPECT_EQ(SpritePools::Instance().pools.FindAssetItem("uis/common", "btn")->loadPriority, LoadPriority::UIRenderSync);
  // The same request again: the first Sync was lowered to UIRenderSync when the record was made,
  // while this repeat raises the existing record to Sync.
  Sprite("uis/common", "btn", LoadPriority::Sync);
  EXPECT_EQ(SpritePools::Instance().pools.FindAssetItem("uis/common", "btn")->loadPriority, LoadPriority::Sync);
  // Other bundles keep the asked priority.
  Sprite("ui/world", "flag", LoadPriority::Low);
  EXPECT_EQ(SpritePools::Instance().pools.FindAssetItem("ui/world", "flag")->loadPriority, LoadPriority::Low);
}

TEST_F(SpritePoolsTest, AReleasedSpriteGoesBackNextStepUnlessRequestedAgain) {
  const std::uint64_t a = Sprite("ui/world", "flag");
  ASSERT_TRUE(FramesUntil([&] { return AnswerOf(a) != nullptr; }));
  ASSERT_NE(AnswerOf(a)->asset, nullptr);
  EXPECT_TRUE(AnswerOf(a)->asset->IsA<Runtime::Sprite>());
  SpritePools::Instance().ReleaseSprite(a);
  // Requested in the same step as the release, before Update has run, so the sprite is still
  // pooled and the pending return must be dropped.
  const std::uint64_t b = Sprite("ui/world", "flag");
  EXPECT_EQ(AnswerOf(b)->asset, AnswerOf(a)->asset);  // at once, from the record
  Frames(1);
  // The step after the release must not take the sprite away, because b holds it now.
  EXPECT_NE(SpritePools::Instance().FindPooled("ui/world", "flag"), nullptr);
  SpritePools::Instance().ReleaseSprite(b);
  SpritePools::Instance().ReleaseSprite(b);  // unknown now: nothing
  Frames(1);
  EXPECT_EQ(SpritePools::Instance().FindPooled("ui/world", "flag"), nullptr);
  // The sprite pool has given its hold back, but the generic pool still has the record with a
  // count of 0. The second release of b must not have pushed it lower.
  EXPECT_EQ(SpritePools::Instance().pools.FindAssetItem("ui/world", "flag")->refCount, 0);
}

TEST_F(SpritePoolsTest, CancellingOneOfTwoLeavesTheOtherTheLastCancelsThePoolRequest) {
  const std::uint64_t a = Sprite("ui/world", "mark");
  const std::uint64_t b = Sprite("ui/world", "mark");
  SpritePools::Instance().CancleLoadSprite(a);
  ASSERT_TRUE(FramesUntil([&] { return AnswerOf(b) != nullptr; }));
  // A cancelled request is dropped silently; its callback does not even get a null answer.
  EXPECT_EQ(AnswerCount(a), 0);
  const std::uint64_t c = Sprite("ui/world", "flag");
  SpritePools::Instance().CancleLoadSprite(c);
  // c was the only request for "flag", so cancelling it withdraws the generic pool's request at
  // once, without waiting for a step.
  EXPECT_EQ(SpritePools::Instance().pools.PendingRequestCount(), 0);
  // Steps on so that a late answer for c would show up.
  Frames(2);
  EXPECT_EQ(AnswerCount(c), 0);
}

// Traces the cache limit: 400 released icons fit, the 401st pushes out i0, and i401 is never
// released, so it never enters the cache.
TEST_F(SpritePoolsTest, The401stReleasedIconOnNormalGivesBackTheOldest) {
  std::vector<AssetSpec> icons{Texture("icons.png")};
  for (int i = 0; i < 402; ++i) icons.push_back(SpriteOf("i" + std::to_string(i), "icons.png"));
  const std::string bundle = "uis/uires/res/k9ve/item_all";
  AddBundle(bundle, icons);
  auto baseRes = std::make_shared<WebGLBaseRes>();
  // The bundle name starts with this directory value, ending in "item_", which is what makes it an
  // icon bundle.
  baseRes->iconDir = "uis/uires/res/k9ve/item_";
  baseRes->iconCacheCount = 200;
  WebGLBundleCache::baseRes = baseRes;
  SpritePools& pool = SpritePools::Instance();
  ASSERT_EQ(pool.MaxCachedSpriteCount(), 400);  // Normal: x2
  ASSERT_TRUE(pool.IsIconBundle(bundle));
  std::vector<std::uint64_t> ids;
  for (int i = 0; i < 402; ++i) ids.push_back(Sprite(bundle, "i" + std::to_string(i)));
  ASSERT_TRUE(FramesUntil([&] { return answers.size() == 402; }, 1000));
  // Released in index order, which makes i0 the oldest entry and the first to go.
  for (int i = 0; i < 400; ++i) pool.ReleaseSprite(ids[static_cast<std::size_t>(i)]);
  Frames(1);
  // Exactly at the limit nothing is evicted: 400 is not over 400.
  EXPECT_EQ(pool.CachedSpriteCount(), 400);
  EXPECT_NE(pool.FindPooled(bundle, "i0"), nullptr);
  pool.ReleaseSprite(ids[400]);
  // The release itself may overshoot the limit; the trimming waits for the next step.
  EXPECT_EQ(pool.CachedSpriteCount(), 401);
  Frames(1);
  EXPECT_EQ(pool.CachedSpriteCount(), 400);
  EXPECT_EQ(pool.FindPooled(bundle, "i0"), nullptr);  // the oldest went back
  EXPECT_NE(pool.FindPooled(bundle, "i1"), nullptr);
  // Requesting a cached icon takes it off the cache list.
  Sprite(bundle, "i5");
  EXPECT_EQ(pool.CachedSpriteCount(), 399);
}

TEST_F(SpritePoolsTest, TwoSpritesOfOneAtlasMakeOneAtlasRequest) {
  const std::uint64_t a = FromAtlas("ui/atlas", "flag");
  // The bundle is added only after the first request. The second request joins while the first is
  // still open, so a single bundle request serves both.
  AddBundle("ui/atlas", {Texture("w.png", 32), SpriteOf("flag", "w.png"), SpriteOf("mark", "w.png"), Atlas({"flag", "mark"})});
  const std::uint64_t b = FromAtlas("ui/atlas", "mark");
  ASSERT_TRUE(FramesUntil([&] { return answers.size() >= 2; }));
  EXPECT_EQ(source.RequestCount("ui/atlas"), 1);
  // Holds are counted on two levels: the generic pool sees one for the atlas, while the atlas
  // record further down counts 2, one for each sprite handed out.
  EXPECT_EQ(SpriteAtlasPools::Instance().pools.FindAssetItem("ui/atlas", "images_atlas.spriteatlas")->refCount, 1);
  ASSERT_NE(AnswerOf(a), nullptr);
  ASSERT_NE(AnswerOf(a)->asset, nullptr);
  EXPECT_EQ(AnswerOf(a)->asset->name(), "flag");
  EXPECT_EQ(AnswerOf(b)->asset->name(), "mark");
  // One texture under both sprites: counted once.
  EXPECT_EQ(SpriteAtlasPools::Instance().GetSpriteAtlasCount(), 1);
  EXPECT_EQ(SpriteAtlasPools::Instance().GetSpriteAtlasMemSize(), WebGLMemory::graphicMem);
  EXPECT_GT(WebGLMemory::graphicMem, 0);
  EXPECT_EQ(SpriteAtlasPools::Instance().FindPooled("ui/atlas")->refCount, 2);
}

TEST_F(SpritePoolsTest, AMissingAtlasSpriteAnswersNullHoldsNothingAndIsReportedOnce) {
  AddBundle("ui/atlas", {Texture("w.png"), SpriteOf("flag", "w.png"), Atlas({"flag"})});
  const std::uint64_t flag = FromAtlas("ui/atlas", "flag");
  const std::uint64_t none = FromAtlas("ui/atlas", "none");
  ASSERT_TRUE(FramesUntil([&] { return answers.size() == 2; }));
  EXPECT_EQ(AnswerOf(none)->asset, nullptr);
  // Only "flag" holds the atlas; the null answer took no reference.
  EXPECT_EQ(SpriteAtlasPools::Instance().FindPooled("ui/atlas")->refCount, 1);
  // Releasing an id that got null must change nothing, or it would drop the hold that belongs to
  // "flag".
  SpriteAtlasPools::Instance().ReleaseSprite(none);
  // The atlas is already pooled, so this request is answered within the call and no frame is run
  // before the check.
  const std::uint64_t again = FromAtlas("ui/atlas", "none");
  EXPECT_EQ(AnswerOf(again)->asset, nullptr);
  EXPECT_EQ(log.CountContaining(LogType::Error, "[SpriteAtlasPools]GetSpriteFromAtlas sprite not exists in atlas, ui/atlas none"), 1);
  EXPECT_EQ(SpriteAtlasPools::Instance().FindPooled("ui/atlas")->refCount, 1);
  // The last sprite's release gives the atlas back at the next step; its
  // textures stay counted until the generic pool unloads the atlas.
  SpriteAtlasPools::Instance().ReleaseSprite(flag);
  Frames(1);
  EXPECT_EQ(SpriteAtlasPools::Instance().FindPooled("ui/atlas"), nullptr);
  EXPECT_EQ(SpriteAtlasPools::Instance().pools.FindAssetItem("ui/atlas", "images_atlas.spriteatlas")->refCount, 0);
  EXPECT_EQ(SpriteAtlasPools::Instance().GetSpriteAtlasCount(), 1);
  EXPECT_GT(WebGLMemory::graphicMem, 0);
  // Past its life time the generic pool unloads it and the textures with it.
  Wait(400);
  // Loops over frames, as the unload need not fall in the first step after the wait.
  ASSERT_TRUE(FramesUntil([] { return SpriteAtlasPools::Instance().GetSpriteAtlasCount() == 0; }));
  EXPECT_EQ(WebGLMemory::graphicMem, 0);
  EXPECT_EQ(SpriteAtlasPools::Instance().GetSpriteAtlasMemSize(), 0);
}

TEST_F(SpritePoolsTest, ADuplicateSerialIdIsRefusedWithNull) {
  const std::uint64_t a = Sprite("ui/world", "flag");
  // Reuses an id that is still in flight. The refusal comes within the call, and the original
  // request for "flag" goes on and answers later.
  SpritePools::Instance().LoadSprite(a, "ui/world", "mark", LoadPriority::Normal, false, Recorder());
  ASSERT_EQ(AnswerCount(a), 1);
  EXPECT_EQ(AnswerOf(a)->asset, nullptr);
  ASSERT_TRUE(FramesUntil([&] { return AnswerCount(a) == 2; }));
  // The id has two answers by now, the refusal and the real one, so the latest is read directly.
  EXPECT_NE(answers.back().asset, nullptr);
}

}  // namespace
}  // namespace AssetsTest
