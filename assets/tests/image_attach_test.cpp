// Image, sprite and raw-image attaches over the sprite and texture pools.
#include "assets/attach/image_attach.h"

#include <gtest/gtest.h>

#include "assets/pools/sprite_pools.h"
#include "assets/tests/pool_fixture.h"
#include "assets/pools/typed_asset_pools.h"
#include "core/device/system_infos.h"
#include "runtime/render/camera.h"
#include "runtime/scene/game_object.h"

namespace AssetsTest {
namespace {

using namespace SrpEngine::WebGL;
using Runtime::LogType;

class ImageAttachTest : public PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    SrpEngine::SystemInfos::SetIsAssetBundle(true);
    SpritePools::Instance().Initialize();
    SpriteAtlasPools::Instance().Initialize();
    TexturePools::Instance().Initialize();
    // The fixture steps the texture pool through this list, while the sprite and atlas pools get
    // their steps from the hook below. The list holds a bare pointer, which TearDown removes.
    steppedPools.push_back(&TexturePools::Instance().pools);
    engine.AddBeforeFrameHook([] {
      SpritePools::Instance().Update();
      SpriteAtlasPools::Instance().Update();
    });
    // Both sprites are cut from the one texture w.png.
    AddBundle("ui/world", {Texture("w.png"), SpriteOf("flag", "w.png"), SpriteOf("mark", "w.png")});
    AddBundle("ui/raw", {Texture("bg.png", 8), Texture("other.png")});
    RegisterImageAttachComponents();
  }
  void TearDown() override {
    // The objects go first, so that their attaches can still give sprites and textures back to
    // running pools. DestroyImmediate is used because no frame follows that would carry out a
    // delayed destruction.
    for (auto* go : objects) Runtime::Object::DestroyImmediate(go);
    SpritePools::Instance().OnGameStop();
    SpriteAtlasPools::Instance().OnGameStop();
    TexturePools::Instance().OnGameStop();
    steppedPools.clear();
    SrpEngine::SystemInfos::SetIsAssetBundle(false);
    PoolTest::TearDown();
  }
  // Components added to an inactive object are not enabled yet, so a test can fill in bundleName
  // and assetName before SetActive(true) starts the load. TearDown destroys each object made here.
  Runtime::GameObject* Inactive(const std::string& name) {
    Runtime::GameObject* go = Runtime::GameObject::Create(name);
    go->SetActive(false);
    objects.push_back(go);
    return go;
  }
  static int TextureRefs(const std::string& asset) {
    const auto* item = TexturePools::Instance().pools.FindAssetItem("ui/raw", asset);
    // Reads 0 both for a texture that is not in the pool and for one that is there without users.
    return item ? item->refCount : 0;
  }
  std::vector<Runtime::GameObject*> objects;
};

TEST_F(ImageAttachTest, AnImageStaysSuppressedUntilItsSpriteArrivesAndAScriptLoadGivesTheOldOneBack) {
  Runtime::GameObject* go = Inactive("icon");
  go->AddComponent<Runtime::RectTransform>();
  auto* image = go->AddComponent<Runtime::UI::Image>();
  auto* attach = go->AddComponent<ImageAttach>();
  attach->bundleName = "ui/world";
  attach->assetName = "flag";
  attach->useAtlas = false;
  go->SetActive(true);
  EXPECT_TRUE(image->isForceRenderingOff());
  ASSERT_TRUE(FramesUntil([&] { return attach->sprite() != nullptr; }));
  EXPECT_FALSE(image->isForceRenderingOff());
  EXPECT_EQ(image->sprite()->name(), "flag");
  // The same sprite again: called at once.
  int calls = 0;
  attach->LoadSprite("ui/world", "flag", [&] { ++calls; }, true, true);
  EXPECT_EQ(calls, 1);
  // Another one: the old goes back first, and only the last callback runs.
  attach->LoadSprite("ui/world", "mark", [&] { calls += 10; }, true);
  // Replaces the callback of the request just above, although both ask for the same sprite.
  attach->LoadSprite("ui/world", "mark", [&] { calls += 100; }, true);
  EXPECT_TRUE(image->isForceRenderingOff());
  ASSERT_TRUE(FramesUntil([&] { return attach->sprite() != nullptr; }));
  // 1 from the sprite already held and 100 from the last request; had the replaced callback run
  // too, this would be 111.
  EXPECT_EQ(calls, 101);
  EXPECT_EQ(image->sprite()->name(), "mark");
  // Clear also empties the names, and the image is suppressed again because it has no sprite left
  // to show.
  attach->Clear();
  EXPECT_TRUE(attach->assetName.empty());
  EXPECT_TRUE(image->isForceRenderingOff());
}

TEST_F(ImageAttachTest, DisablingWhileTheTemplateSpriteLoadsCancelsAndReEnablingAsksAgain) {
  Runtime::GameObject* go = Inactive("icon");
  go->AddComponent<Runtime::UI::Image>();
  auto* attach = go->AddComponent<ImageAttach>();
  attach->bundleName = "ui/world";
  attach->assetName = "flag";
  attach->useAtlas = false;
  go->SetActive(true);
  // No frame has run since the enable, so this is the id of a request still under way.
  const std::uint64_t first = attach->spriteSerialId();
  go->SetActive(false);
  // Zero stands for no request. The id after enabling again must differ from the first, which
  // shows a new request and not the cancelled one taken up again.
  EXPECT_EQ(attach->spriteSerialId(), 0u);
  go->SetActive(true);
  EXPECT_NE(attach->spriteSerialId(), first);
  ASSERT_TRUE(FramesUntil([&] { return attach->sprite() != nullptr; }));
}

// A "uis/" bundle's sprite goes at priority 13, which the pool answers
// inside the call; the same sprite held under another bundle name waits for
// a step at the attach's own priority.
TEST_F(ImageAttachTest, AUiBundleSpriteArrivesInsideTheEnable) {
  struct Case {
    const char* bundle;
    bool insideTheEnable;
  };
  for (const Case c : {Case{"uis/common", true}, Case{"ux/common", false}}) {
    // Both cases hold the same assets in the cache, so neither waits for a download and the bundle
    // name alone makes the difference.
    HoldInCache(c.bundle, {Texture("common.png", 16), SpriteOf("btn", "common.png")});
    Runtime::GameObject* go = Inactive(std::string("button in ") + c.bundle);
    auto* image = go->AddComponent<Runtime::UI::Image>();
    auto* attach = go->AddComponent<ImageAttach>();
    attach->bundleName = c.bundle;
    attach->assetName = "btn";
    attach->useAtlas = false;
    go->SetActive(true);
    // Checked before any frame runs, so a sprite found here was delivered inside SetActive. In the
    // other case the image has to be suppressed at this point.
    EXPECT_EQ(attach->sprite() != nullptr, c.insideTheEnable) << c.bundle;
    EXPECT_EQ(image->isForceRenderingOff(), !c.insideTheEnable) << c.bundle;
    engine.RunFrames(2);
    ASSERT_NE(attach->sprite(), nullptr) << c.bundle;
    EXPECT_FALSE(image->isForceRenderingOff()) << c.bundle;
  }
}

TEST_F(ImageAttachTest, ASpriteRendererIsSuppressedUntilItsSpriteAndTurnsAwayFromTheCamera) {
  Runtime::GameObject* cameraGo = Inactive("camera");
  auto* camera = cameraGo->AddComponent<Runtime::Camera>();
  // The attach is not handed this camera; the MainCamera tag is what marks it as the one to turn
  // by.
  cameraGo->SetTag("MainCamera");
  cameraGo->SetActive(true);
  (void)camera;
  cameraGo->transform()->SetForward({1, 0, 0});
  Runtime::GameObject* go = Inactive("flag");
  auto* renderer = go->AddComponent<Runtime::SpriteRenderer>();
  auto* attach = go->AddComponent<SpriteAttach>();
  attach->billBoard = true;
  // Requested while the object is still inactive; the load has to carry on through the enable.
  attach->LoadSprite("ui/world", "flag", false);
  go->SetActive(true);
  EXPECT_TRUE(renderer->forceRenderingOff());
  ASSERT_TRUE(FramesUntil([&] { return attach->sprite() != nullptr; }));
  EXPECT_FALSE(renderer->forceRenderingOff());
  // The sprite takes the reverse of the camera's direction: the camera looks along (1, 0, 0), so
  // forward.x comes out at -1 within rounding.
  EXPECT_NEAR(go->transform()->forward().x, -1.0f, 1e-4f);
  go->SetActive(false);  // a sprite attach gives its sprite back when disabled
  EXPECT_EQ(attach->sprite(), nullptr);
}

TEST_F(ImageAttachTest, ARawImageGivesBackTheNamesItLoadedNotWhatAScriptWroteSince) {
  Runtime::GameObject* go = Inactive("bg");
  go->AddComponent<Runtime::RectTransform>();
  auto* raw = go->AddComponent<Runtime::UI::RawImage>();
  auto* own = Runtime::New<Runtime::Material>();
  raw->SetMaterial(own);
  auto* attach = go->AddComponent<RawImageAttach>();
  attach->bundleName = "ui/raw";
  attach->assetName = "bg.png";
  go->SetActive(true);
  EXPECT_TRUE(raw->isForceRenderingOff());
  ASSERT_TRUE(FramesUntil([&] { return attach->texture() != nullptr; }));
  EXPECT_FALSE(raw->isForceRenderingOff());
  // The texture is set on the material that the image already had, not on a replacement.
  EXPECT_EQ(own->mainTexture(), attach->texture());
  EXPECT_EQ(TextureRefs("bg.png"), 1);
  // Changes the name behind the attach's back. If Clear went by this variable, it would give back
  // other.png, which was not loaded, and bg.png would keep its reference.
  attach->assetName = "other.png";  // a script writes the variable
  attach->Clear();
  EXPECT_EQ(TextureRefs("bg.png"), 0);
  EXPECT_EQ(log.CountContaining(LogType::Error, "other.png"), 0);
}

}  // namespace
}  // namespace AssetsTest
