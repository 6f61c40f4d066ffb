// The typed pools: their settings over the generic pool, the clip pool's
// smaller budget, the texture pool's hook cost in the sweep, the part-data
// registry hook and the skeleton data's memory and piece unloads.
#include "assets/pools/typed_asset_pools.h"

#include <gtest/gtest.h>

#include "assets/skeleton_data_asset.h"
#include "assets/tests/pool_fixture.h"
#include "runtime/assets/animation_assets.h"
#include "runtime/assets/text_asset.h"
#include "runtime/render/mesh.h"
#include "runtime/render/texture.h"

namespace AssetsTest {
namespace {

using namespace SrpEngine::WebGL;
using Runtime::LogType;

// Common base for the typed pool tests. Start brings up a pool's singleton and has its generic
// pool stepped with the frames, so a test names just the pools it needs and then drives loads,
// releases and waits through the base fixture.
class TypedPoolTest : public PoolTest {
 protected:
  // Initialises a typed pool and steps its generic pool in the loading block.
  template <class P>
  P& Start() {
    P& typed = P::Instance();
    typed.Initialize();
    // Only pools in this list are stepped by the fixture; queued loads and the sweep of a pool
    // left out would not run.
    steppedPools.push_back(&typed.pools);
    return typed;
  }
};

inline AssetSpec Mesh(std::string name) {
  return {std::move(name), "Mesh", R"({"vertexCount": 3})", ""};
}

TEST_F(TypedPoolTest, EachTypedPoolConfiguresTheGenericPool) {
  // One row for each typed pool. hook tells whether the pool installs an assetPool object in its
  // setting, which the clip and mesh pools do not.
  struct Case {
    WebGLAssetPools* pools;
    const Runtime::Type* type;
    LoadRequester requester;
    int maxTotal;
    bool hook;
    bool onlyInAbMode;
  };
  // The settings exist only after Initialize, so each row starts its pool while the table is
  // built.
  const Case cases[] = {
      {&Start<TexturePools>().pools, &Runtime::Texture::StaticType(), LoadRequester::TexturePool, 6, true,
       false},
      {&Start<MeshPools>().pools, &Runtime::Mesh::StaticType(), LoadRequester::MeshPool, 6, false, true},
      {&Start<AnimationClipPools>().pools, &Runtime::AnimationClip::StaticType(),
       LoadRequester::AnimationPool, 3, false, false},
      {&Start<ActorPartDataAssetPools>().pools, &ActorPartDataAsset::StaticType(),
       LoadRequester::ActorPartDataAssetPools, 6, true, false},
      {&Start<SkeletonDataAssetPools>().pools, &Skeleton2D::SkeletonDataAsset::StaticType(),
       LoadRequester::SkeletonPool, 6, true, false},
  };
  for (const Case& c : cases) {
    // Adds the asset type's name to failure messages, as the checks below are the same for all
    // rows.
    SCOPED_TRACE(c.type->Name());
    EXPECT_TRUE(c.pools->IsInitialized());
    EXPECT_EQ(c.pools->assetType(), c.type);
    EXPECT_EQ(c.pools->setting().loadRequester, c.requester);
    EXPECT_EQ(c.pools->setting().maxTotalLoadCountInFrame, c.maxTotal);
    EXPECT_EQ(c.pools->setting().assetPool != nullptr, c.hook);
    EXPECT_EQ(c.pools->setting().isOnlyUseInAbMode, c.onlyInAbMode);
    // The other tests wait 121 to get just past this life time.
    EXPECT_EQ(c.pools->setting().lifeTimes[0], 120);  // Normal
  }
}

TEST_F(TypedPoolTest, TheClipPoolLoadsThreePerStepWithinTheSharedBudget) {
  std::vector<AssetSpec> assets;
  // More clips and textures are made than are requested below: 5 of 6 clips and 6 of 8 textures.
  // The rest must not appear in any count.
  for (int i = 0; i < 6; ++i) assets.push_back(Clip("c" + std::to_string(i) + ".anim", 1.0f));
  for (int i = 0; i < 8; ++i) assets.push_back(Texture("t" + std::to_string(i) + ".png"));
  HoldInCache("mixed", assets);
  auto& clips = Start<AnimationClipPools>();
  auto& textures = Start<TexturePools>();
  // Totals run since the process started: the singletons outlive each test.
  const auto timesBefore = textures.GetTotalLoadTextureTimes();
  const auto sizeBefore = textures.GetTotalLoadTextureSize();
  const auto callback = Recorder();
  // Eleven requests in all against a shared budget of 8 per step. The first step takes 3 clips,
  // the clip pool's own limit, and 5 textures, one short of the texture pool's limit of 6. The
  // second takes the 2 clips and 1 texture left over.
  for (int i = 0; i < 5; ++i)
    clips.LoadClip(nextSerial++, "mixed", "c" + std::to_string(i) + ".anim", LoadPriority::High, false,
                   callback);
  for (int i = 0; i < 6; ++i) {
    textures.LoadTexture(nextSerial++, "mixed", "t" + std::to_string(i) + ".png",
                         i < 4 ? LoadPriority::High : LoadPriority::UIRawImage, false, callback);
  }
  Frames(1);
  EXPECT_EQ(clips.GetClipCount(), 3);
  EXPECT_EQ(textures.GetTextureCount(), 5);  // 8 over all pools
  Frames(1);
  EXPECT_EQ(clips.GetClipCount(), 5);
  EXPECT_EQ(textures.GetTextureCount(), 6);
  EXPECT_EQ(textures.GetTotalLoadTextureTimes() - timesBefore, 6);
  EXPECT_EQ(textures.GetTextureSize(), 6 * 64);  // 4x4 RGBA32
  EXPECT_EQ(textures.GetTotalLoadTextureSize() - sizeBefore, 6 * 64);
  EXPECT_EQ(textures.GetActorTextureCount(), 0);
  // Equal to the textures' size alone, so the five loaded clips add nothing to the graphic memory.
  EXPECT_EQ(WebGLMemory::graphicMem, 6 * 64);
}

TEST_F(TypedPoolTest, ATextureUnloadCostsTheSweepElevenUnits) {
  std::vector<AssetSpec> assets;
  for (int i = 0; i < 4; ++i) {
    assets.push_back(Texture("t" + std::to_string(i) + ".png"));
    assets.push_back(Mesh("m" + std::to_string(i) + ".mesh"));
  }
  HoldInCache("kit", assets);
  auto& textures = Start<TexturePools>();
  auto& meshes = Start<MeshPools>();
  const auto meshTimesBefore = meshes.GetTotalLoadMeshTimes();
  for (int i = 0; i < 4; ++i) {
    textures.LoadTexture(nextSerial++, "kit", "t" + std::to_string(i) + ".png", LoadPriority::Sync, false,
                         Recorder());
    meshes.LoadMesh(nextSerial++, "kit", "m" + std::to_string(i) + ".mesh", LoadPriority::Sync, false,
                    Recorder());
  }
  // No frame has run yet: Sync requests are answered within the call, so all eight answers are
  // already there.
  ASSERT_EQ(answers.size(), 8u);
  // Every asset was loaded once, so one release each brings the counts to 0 and makes them
  // candidates for the sweep.
  for (int i = 0; i < 4; ++i) {
    textures.ReleaseTexture("kit", "t" + std::to_string(i) + ".png");
    meshes.ReleaseLoadMesh("kit", "m" + std::to_string(i) + ".mesh");
  }
  // Past the life time of 120, so all eight assets are due and only the sweep's budget limits how
  // many go.
  Wait(121);
  // One step: a look and an unload with the hook is 12 units of 10; without it 7, then 14.
  EXPECT_EQ(textures.GetTextureCount(), 3);
  // The first mesh leaves the sweep at 7, under 10, so a second is unloaded, and 14 ends it: 4 - 2
  // = 2. A texture's 12 ends its sweep after one. Both happen in the same step, so each pool has a
  // budget of its own.
  EXPECT_EQ(meshes.GetMeshCount(), 2);
  EXPECT_GT(meshes.GetTotalLoadMeshSize(), 0);
  EXPECT_EQ(meshes.GetTotalLoadMeshTimes() - meshTimesBefore, 4);
}

// Writes down each call with the part's root bone name, so a test can check order and number of
// calls at once.
class RecordingRegistry final : public ActorPartDataAssetPools::IRenderAttachRegistry {
 public:
  void RegisterRenderAttach(ActorPartDataAsset& partData) override {
    calls.push_back("register " + partData.rootBoneName);
  }
  void UnRegisterRenderAttach(ActorPartDataAsset& partData) override {
    calls.push_back("unregister " + partData.rootBoneName);
  }
  std::vector<std::string> calls;
};

TEST_F(TypedPoolTest, PartDataRegistersWithTheRenderAttachmentRegistry) {
  RecordingRegistry registry;
  // The pool class keeps a pointer to this local object, so the test sets it back to null before
  // the registry goes out of scope.
  ActorPartDataAssetPools::SetRenderAttachRegistry(&registry);
  auto& parts = Start<ActorPartDataAssetPools>();
  AddBundle("parts",
            {{"body.asset", "ActorPartDataAsset", R"({"rootBoneName": "Bip001"})", ""}, Text("pad.txt")});
  parts.LoadActorPartDataAsset(nextSerial++, "parts", "body.asset", LoadPriority::Normal, false, Recorder());
  ASSERT_TRUE(FramesUntil([&] { return !answers.empty(); }));
  ASSERT_NE(answers[0].asset, nullptr);
  EXPECT_EQ(registry.calls, (std::vector<std::string>{"register Bip001"}));
  // A successful TryGet takes a reference of its own on top of the one from the load, which is why
  // two releases follow.
  ActorPartDataAsset* got = parts.TryGetActorPartDataAsset("parts", "body.asset");
  ASSERT_EQ(got, answers[0].asset);
  // Counts assets, not references: still 1 although two holds are out.
  EXPECT_EQ(parts.GetActorPartDataAssetCount(), 1);
  // In the bundle but never loaded through this pool: TryGet answers null and does not start a
  // load.
  EXPECT_EQ(parts.TryGetActorPartDataAsset("parts", "pad.txt"), nullptr);

  // Ref watches the object without keeping it alive; it turns false when the asset is destroyed.
  Runtime::Ref<Runtime::Object> asset(got);
  parts.ReleaseActorPartDataAsset("parts", "body.asset");
  parts.ReleaseActorPartDataAsset("parts", "body.asset");
  Wait(121);
  // Unregistered exactly once, at the unload, although there were two releases.
  EXPECT_EQ(registry.calls, (std::vector<std::string>{"register Bip001", "unregister Bip001"}));
  EXPECT_FALSE(asset);
  ActorPartDataAssetPools::SetRenderAttachRegistry(nullptr);
}

// A skeleton "hero" with `atlases` atlas assets, each with one material on a 64x64 page.
std::vector<AssetSpec> Skeleton(int atlases) {
  // One atlas gives six assets: hero.json, page0.png, hero0.mat, hero0.atlas.txt, atlas0.asset and
  // hero.asset. Each further atlas adds four more, numbered by its index.
  std::vector<AssetSpec> assets{Text("hero.json")};
  std::string list;
  for (int i = 0; i < atlases; ++i) {
    const std::string n = std::to_string(i);
    assets.push_back(Texture("page" + n + ".png", 64));
    // The texture is bound as _MainTex, the one that mainTexture() returns when the tests look up
    // the page.
    assets.push_back({"hero" + n + ".mat", "Material",
                      R"({"textures": [{"name": "_MainTex", "texture": {"asset": "page)" + n + R"(.png"}}]})",
                      ""});
    assets.push_back(Text("hero" + n + ".atlas.txt"));
    assets.push_back({"atlas" + n + ".asset", "SkeletonAtlasAsset",
                      R"({"atlasText": {"asset": "hero)" + n +
                          R"(.atlas.txt"}, "materials": [{"asset": "hero)" + n + R"(.mat"}]})",
                      ""});
    // For two atlases the list becomes {"asset": "atlas0.asset"}, {"asset": "atlas1.asset"}.
    list += (i ? ", " : "") + std::string(R"({"asset": "atlas)") + n + R"(.asset"})";
  }
  // Comes after the loop because it needs the finished list of atlases.
  assets.push_back({"hero.asset", "SkeletonDataAsset",
                    R"({"skeletonText": {"asset": "hero.json"}, "atlasAssets": [)" + list + "]}", ""});
  return assets;
}

TEST_F(TypedPoolTest, SkeletonDataCountsItsAtlasPageAndUnloadsItsPieces) {
  auto& skeletons = Start<SkeletonDataAssetPools>();
  AddBundle("spine/hero", Skeleton(1));
  skeletons.LoadSkeletonDataAsset(nextSerial++, "spine/hero", "hero.asset", LoadPriority::Normal, false,
                                  Recorder());
  ASSERT_TRUE(FramesUntil([&] { return !answers.empty(); }));
  auto* data = static_cast<Skeleton2D::SkeletonDataAsset*>(answers[0].asset);
  ASSERT_NE(data, nullptr);
  // The single 64x64 page at four bytes a pixel, 16384 bytes.
  EXPECT_EQ(WebGLMemory::graphicMem, 64 * 64 * 4);
  EXPECT_EQ(skeletons.GetSkeletonDataCount(), 1);
  Skeleton2D::SkeletonAtlasAsset* atlas = data->atlasAssets[0].Get();
  // The watchers are taken while the asset is loaded; after the unload, data and atlas can no
  // longer be followed to reach the pieces.
  Runtime::Ref<Runtime::Object> text(data->skeletonText.Get()), atlasText(atlas->atlasText.Get()),
      material(atlas->materials[0].Get()), page(atlas->materials[0]->mainTexture()), ref(data);

  skeletons.ReleaseSkeletonDataAsset("spine/hero", "hero.asset");
  Wait(121);
  EXPECT_FALSE(ref);
  // The unload goes through the whole chain: skeleton text, atlas text, material and page are
  // destroyed along with the data asset.
  EXPECT_FALSE(text);
  EXPECT_FALSE(atlasText);
  EXPECT_FALSE(material);
  EXPECT_FALSE(page);
  // What was added at load is taken off again in full.
  EXPECT_EQ(WebGLMemory::graphicMem, 0);
}

TEST_F(TypedPoolTest, ASkeletonWithTwoAtlasesOnlyLosesItsText) {
  auto& skeletons = Start<SkeletonDataAssetPools>();
  AddBundle("spine/twin", Skeleton(2));
  skeletons.LoadSkeletonDataAsset(nextSerial++, "spine/twin", "hero.asset", LoadPriority::Normal, false,
                                  Recorder());
  ASSERT_TRUE(FramesUntil([&] { return !answers.empty(); }));
  auto* data = static_cast<Skeleton2D::SkeletonDataAsset*>(answers[0].asset);
  ASSERT_EQ(data->atlasAssets.size(), 2u);
  // With two atlases no page is counted, unlike the single-atlas case, so nothing has to be taken
  // off at unload either.
  EXPECT_EQ(WebGLMemory::graphicMem, 0);
  Runtime::Ref<Runtime::Object> text(data->skeletonText.Get()),
      page(data->atlasAssets[0]->materials[0]->mainTexture());
  skeletons.ReleaseSkeletonDataAsset("spine/twin", "hero.asset");
  Wait(121);
  EXPECT_FALSE(text);
  // Only the skeleton text is unloaded; the atlases' pieces stay alive and the pool logs an error
  // instead.
  EXPECT_TRUE(page);
  // The text must match to the character, double spaces included; it ends with the skeleton's name
  // and its number of atlases.
  EXPECT_EQ(log.Count(LogType::Error, "[SkeletonDataAssetPools]OnUnloadAsset  Error! hero  2"), 1);
}

}  // namespace
}  // namespace AssetsTest
