#include "world/camera_snapshot.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "render/features/snapshot.h"
#include "render/pipeline/feature_settings.h"
#include "render/pipeline/render_textures.h"
#include "render/features/tests/feature_scene.h"
#include "runtime/clock.h"
#include "runtime/lua/lua_exception.h"
#include "runtime/scene/layers.h"
#include "runtime/lua/lua_runtime.h"
#include "runtime/lua/lua_state.h"
#include "runtime/ui/raw_image.h"
#include "runtime/ui/rect_transform.h"
#include "world/camera_snapshot_lua.h"

namespace {

using namespace FeatureTest;
using Runtime::GameObject;
using Runtime::RenderTexture;
using Runtime::UI::RawImage;

class CameraSnapshotTest : public FeatureSceneTest {
 protected:
  void SetUp() override {
    FeatureSceneTest::SetUp();
    MakeScene();
    MakeShader("Qel/Snapshot", {}, 2000);  // the blur passes
    Graphics::Install(*engine);
    engine->Start();
    // The host's layer with its background image, as the startup scene has it.
    GameObject* root = GameObject::Create("GameRoot");
    GameObject* layer = GameObject::Create("UILayer");
    layer->transform()->SetParent(root->transform(), false);
    background = GameObject::Create("SnapShotBackground");
    background->transform()->SetParent(layer->transform(), false);
    background->AddComponent<Runtime::RectTransform>();

    // The UI camera draws every frame, over the world camera.
    MakeCamera("UI", "Untagged", 1.0f);
    main = MakeCamera("Main", "MainCamera");
    world = main->gameObject();
    world->SetActive(false);
    com = world->AddComponent<SnapshotCom>();
    com->SetEnabled(false);
    snapshot = world->AddComponent<CameraSnapshot>();
    world->SetActive(true);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->RunFrame();
  }
  bool MainDrew() {
    EXPECT_EQ(Trace().frame(), Runtime::Time::frameCount());
    for (const auto& pass : Reader().Passes())
      if (pass.camera == "Main") return true;
    return false;
  }
  // The "Snapshot" feature's copy of the main camera's frame, after its
  // transparents, into the snapshot texture.
  bool CopiedIntoSnapshot() {
    for (const std::string& blit : SnapshotBlits())
      if (blit.find("-> CameraSnapshot") != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> SnapshotBlits() {
    std::vector<std::string> out;
    const auto& trace = Trace();
    for (const auto& record : trace.records())
      if (record.kind == TraceKind::Blit && record.buffer >= 0 && trace.Name(record.buffer) == "Snapshot")
        out.push_back(record.operands);
    return out;
  }

  GameObject* background = nullptr;
  GameObject* world = nullptr;
  Camera* main = nullptr;
  SnapshotCom* com = nullptr;
  CameraSnapshot* snapshot = nullptr;
};

TEST_F(CameraSnapshotTest, BackgroundFreezesTheFrameTurnsTheCameraOffAndIsUndone) {
  Frames(1);
  ASSERT_TRUE(MainDrew());
  snapshot->SnapShot();
  ASSERT_TRUE(snapshot->isSnapShoting);
  RenderTexture* texture = snapshot->renderTexture.Get();
  ASSERT_NE(texture, nullptr);
  int width = 0, height = 0;
  RenderTextures::GetRenderTextureSize(RtDimensionSize::Percent30, width, height);
  EXPECT_EQ(texture->name(), "CameraSnapshot");
  EXPECT_EQ(texture->width(), width);
  EXPECT_EQ(texture->height(), height);
  EXPECT_EQ(texture->depth(), 0);
  EXPECT_EQ(texture->format(), Runtime::RenderTextureFormat::RGB565);
  RawImage* image = background->GetComponent<RawImage>();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->texture(), texture);
  EXPECT_TRUE(image->enabled());
  EXPECT_EQ(main->targetTexture(), texture);
  EXPECT_TRUE(com->enabled());
  EXPECT_TRUE(com->isBlur);

  // The first frame draws into the snapshot and copies after the transparents.
  Frames(1);
  EXPECT_TRUE(CopiedIntoSnapshot());
  EXPECT_EQ(SnapshotBlits().size(), 2u);  // blurred: there and back
  EXPECT_TRUE(main->enabled());
  // The second frame switches the camera off before it renders.
  Frames(1);
  EXPECT_FALSE(main->enabled());
  EXPECT_FALSE(MainDrew());
  Frames(3);
  EXPECT_FALSE(MainDrew());
  EXPECT_EQ(snapshot->framesShown(), 5);

  snapshot->DelSnapShotImg();
  EXPECT_FALSE(snapshot->isSnapShoting);
  EXPECT_TRUE(main->enabled());
  EXPECT_EQ(main->targetTexture(), nullptr);
  EXPECT_EQ(image->texture(), nullptr);
  EXPECT_FALSE(image->enabled());
  EXPECT_FALSE(com->enabled());
  EXPECT_EQ(snapshot->renderTexture.Get(), nullptr);
  EXPECT_FALSE(RenderTexture::IsLentTemporary(texture));
  Frames(1);
  EXPECT_TRUE(MainDrew());
  EXPECT_FALSE(CopiedIntoSnapshot());
}

TEST_F(CameraSnapshotTest, APictureLeavesTheCameraAloneAndAnswersOnceOnTheSecondFrame) {
  std::vector<RenderTexture*> answers;
  snapshot->TakePicture(RtDimensionSize::Percent50, [&](RenderTexture* t) { answers.push_back(t); });
  ASSERT_TRUE(snapshot->isSnapShoting);
  EXPECT_FALSE(com->isBlur);
  EXPECT_EQ(main->targetTexture(), nullptr);
  RawImage* image = background->GetComponent<RawImage>();
  EXPECT_FALSE(image->enabled());
  EXPECT_EQ(image->texture(), nullptr);
  Frames(1);
  EXPECT_TRUE(answers.empty());
  EXPECT_TRUE(CopiedIntoSnapshot());
  EXPECT_EQ(SnapshotBlits().size(), 1u);  // a sharp copy
  Frames(1);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], snapshot->renderTexture.Get());
  EXPECT_FALSE(com->enabled());
  EXPECT_TRUE(main->enabled());
  Frames(3);
  EXPECT_EQ(answers.size(), 1u);
  EXPECT_TRUE(MainDrew());
  snapshot->DelSnapShotImg();
  EXPECT_TRUE(main->enabled());
  EXPECT_EQ(main->targetTexture(), nullptr);
}

// Mended: a picture taken over a background snapshot no longer leaves the
// camera off or drawing into the released texture once the snapshot ends.
TEST_F(CameraSnapshotTest, APictureOverABackgroundStillUndoesWhatTheBackgroundDid) {
  snapshot->SnapShot();
  RenderTexture* texture = snapshot->renderTexture.Get();
  int answers = 0;
  snapshot->TakePicture(RtDimensionSize::Full, [&](RenderTexture* t) { answers += t == texture; });
  EXPECT_TRUE(snapshot->isTakePicture);
  Frames(2);
  EXPECT_EQ(answers, 1);  // the second frame is still to come: it answers
  EXPECT_TRUE(main->enabled());
  snapshot->DelSnapShotImg();
  EXPECT_TRUE(main->enabled());
  EXPECT_EQ(main->targetTexture(), nullptr);

  // The same after the camera went off.
  snapshot->SnapShot();
  Frames(2);
  ASSERT_FALSE(main->enabled());
  snapshot->TakePicture(RtDimensionSize::Full, [&](RenderTexture*) { ++answers; });
  Frames(2);
  EXPECT_EQ(answers, 1);  // its frame had passed
  snapshot->DelSnapShotImg();
  EXPECT_TRUE(main->enabled());
  EXPECT_EQ(main->targetTexture(), nullptr);
}

// Mended: a snapshot that cannot start is not left marked active, and a
// picture answers with nothing once.
TEST_F(CameraSnapshotTest, ASnapshotThatCannotStartIsNotActive) {
  background->SetActive(false);  // Find no longer sees it
  snapshot->SnapShot();
  EXPECT_FALSE(snapshot->isSnapShoting);
  std::vector<RenderTexture*> answers;
  snapshot->TakePicture(RtDimensionSize::Percent30, [&](RenderTexture* t) { answers.push_back(t); });
  EXPECT_FALSE(snapshot->isSnapShoting);
  EXPECT_EQ(answers, std::vector<RenderTexture*>{nullptr});
  Frames(3);
  EXPECT_EQ(answers.size(), 1u);
  background->SetActive(true);
  snapshot->SnapShot();  // a later one starts
  EXPECT_TRUE(snapshot->isSnapShoting);
  snapshot->DelSnapShotImg();

  // A picture needs SnapshotCom, which alone fills it.
  GameObject* bare = GameObject::Create("Bare");
  bare->AddComponent<Camera>();
  auto* lone = bare->AddComponent<CameraSnapshot>();
  answers.clear();
  lone->TakePicture(RtDimensionSize::Percent30, [&](RenderTexture* t) { answers.push_back(t); });
  EXPECT_FALSE(lone->isSnapShoting);
  EXPECT_EQ(answers, std::vector<RenderTexture*>{nullptr});
}

TEST_F(CameraSnapshotTest, ScriptsTakeAndDropSnapshots) {
  Runtime::Lua::LuaState L;
  L.Start();
  L.BeginModule(nullptr);
  RegisterCameraSnapshot(L);
  L.EndModule();
  Runtime::Lua::Push(L.L(), snapshot);
  lua_setglobal(L.L(), "snap");
  L.DoString("snap:SnapShot()");
  EXPECT_TRUE(snapshot->isSnapShoting);
  L.DoString("snap:DelSnapShotImg()");
  EXPECT_FALSE(snapshot->isSnapShoting);
  L.DoString("got = 0 snap:TakePicture(50, function(t) got = got + 1 end)");
  Frames(2);
  L.DoString("assert(got == 1, got)");
  try {
    L.DoString("snap:TakePicture(55, function() end)");
    ADD_FAILURE();
  } catch (const Runtime::Lua::LuaException& e) {
    EXPECT_NE(std::string(e.what()).find("invalid arguments to method: CameraSnapshot.TakePicture"),
              std::string::npos)
        << e.what();
  }
}

}  // namespace
