// The snapshot's sharp and blurred copies, its component's texture and blur
// switches, and the general blur feature's two passes.
#include <algorithm>

#include "render/features/snapshot.h"
#include "render/features/tests/feature_scene.h"
#include "render/pipeline/pipeline_resources.h"
#include "runtime/render/frame_trace.h"
#include "runtime/screen.h"

namespace {

using namespace FeatureTest;
using Strings = std::vector<std::string>;

// Runs real frames through the pipeline and checks what was drawn by reading the recorded trace,
// not pixels. SetUp builds a main camera, one lit object and the target texture "Picture";
// AddSnapshot puts the component under test on that camera, and BlitsIn then returns the copies
// that one named buffer recorded. Tests that depend on the aspect ratio change the global screen
// size, which TearDown puts back.
class SnapshotBlurTest : public FeatureSceneTest {
 protected:
  void SetUp() override {
    FeatureSceneTest::SetUp();
    // The tests read the _Offsets value of each pass out of the BLIT operands, so it has to be
    // watched before the first frame.
    Runtime::RenderDevice::WatchMaterialFloat("_Offsets");
    main = MakeCamera("Main", "MainCamera");
    Place("Rock", lit, {0.0f, 0.0f, 6.0f});
    picture = Runtime::New<Runtime::RenderTexture>(Runtime::RenderTextureDesc{}, "Picture");
  }
  void TearDown() override {
    // The screen size is static and outlives the fixture; left at 1600x900 it would change the
    // aspect ratio seen by later tests.
    Runtime::Screen::width = Cameras::kDefaultWidth;
    Runtime::Screen::height = Cameras::kDefaultHeight;
    FeatureSceneTest::TearDown();
  }
  SnapshotCom* AddSnapshot(Runtime::RenderTexture* texture, bool blur) {
    // The camera's object is inactive while the component is added, so the texture and the blur
    // switch are both set before it is enabled. The texture is taken up on enabling, as the
    // re-enabling test shows.
    main->gameObject()->SetActive(false);
    auto* com = main->gameObject()->AddComponent<SnapshotCom>();
    com->SetRenderTexture(texture);
    com->SetIsBlur(blur);
    main->gameObject()->SetActive(true);
    return com;
  }
  // The BLIT operands of a buffer of the main camera.
  Strings BlitsIn(const std::string& buffer) {
    Strings out;
    const auto& trace = Trace();
    // Records with a negative buffer index are dropped before the name lookup, which needs a valid
    // index.
    for (const auto& record : trace.records())
      if (record.kind == TraceKind::Blit && record.buffer >= 0 && trace.Name(record.buffer) == buffer)
        out.push_back(record.operands);
    return out;
  }

  Camera* main = nullptr;
  Runtime::RenderTexture* picture = nullptr;
};

// The vertical pass writes into Picture and the horizontal pass reads Picture back. The horizontal
// offset is the vertical one divided by the aspect ratio: 0.005859375 / (1600 / 900) = 0.0032959.
TEST_F(SnapshotBlurTest, OnA1600x900CameraEachBlurPassRunsWithItsOwnOffsets) {
  Runtime::Screen::width = 1600;
  Runtime::Screen::height = 900;
  MakeShader("Qel/Snapshot", {}, 2000);
  AddSnapshot(picture, true);
  Frame({main});
  const Strings blits = BlitsIn("Snapshot");
  ASSERT_EQ(blits.size(), 2u);
  EXPECT_NE(blits[0].find("-> Picture"), std::string::npos) << blits[0];
  EXPECT_NE(blits[0].find("_Offsets=(0, 0.00585938, 0, 0)"), std::string::npos) << blits[0];
  // A result of 0 means the operands start with the text, so Picture is the source here and not
  // the target.
  EXPECT_EQ(blits[1].find("Picture ->"), 0u) << blits[1];
  EXPECT_NE(blits[1].find("_Offsets=(0.0032959, 0, 0, 0)"), std::string::npos) << blits[1];
  EXPECT_NEAR(Snapshot::HorizontalOffsets(1600.0f / 900.0f).x, 0.0032959f, 1e-7f);
  EXPECT_FLOAT_EQ(Snapshot::VerticalOffsets().y, 0.005859375f);
  EXPECT_EQ(Trace().Count(TraceKind::Refused), 0);
}

TEST_F(SnapshotBlurTest, TurningTheBlurOffTakesEffectAtTheNextCopyWithoutRegisteringAgain) {
  MakeShader("Qel/Snapshot", {}, 2000);
  SnapshotCom* com = AddSnapshot(picture, true);
  const IFeature* feature = com->snapshot();
  Frame({main});
  EXPECT_EQ(BlitsIn("Snapshot").size(), 2u);
  com->SetIsBlur(false);
  EXPECT_EQ(com->snapshot(), feature);
  Frame({main});
  // One copy, not three: the trace is expected to hold the latest frame alone.
  const Strings blits = BlitsIn("Snapshot");
  ASSERT_EQ(blits.size(), 1u);
  EXPECT_NE(blits[0].find("-> Picture"), std::string::npos);
  EXPECT_EQ(blits[0].find('#'), std::string::npos) << blits[0];  // no material
  // A single registration shows that the switch is read when the copy runs, with no removing and
  // adding again.
  EXPECT_EQ(RegistrationsOf(feature).size(), 1u);
}

TEST_F(SnapshotBlurTest, ReEnablingAfterANewTextureDrawsIntoTheNewTexture) {
  SnapshotCom* com = AddSnapshot(picture, false);
  Frame({main});
  auto* next = Runtime::New<Runtime::RenderTexture>(Runtime::RenderTextureDesc{}, "Next");
  com->SetRenderTexture(next);
  Frame({main});
  EXPECT_NE(BlitsIn("Snapshot")[0].find("-> Picture"), std::string::npos);  // until enabled again
  // Switching the component off and on is what makes it pick up the new texture.
  com->SetEnabled(false);
  com->SetEnabled(true);
  Frame({main});
  ASSERT_EQ(BlitsIn("Snapshot").size(), 1u);
  EXPECT_NE(BlitsIn("Snapshot")[0].find("-> Next"), std::string::npos);
}

TEST_F(SnapshotBlurTest, TheSwitchOffStopsTheCopyAndWithoutTheShaderOnlyTheSharpCopyDraws) {
  // With the blur on, a missing shader means no copy at all, not a sharp one in its place; the
  // sharp copy appears once the blur is off, as it needs no material.
  SnapshotCom* com = AddSnapshot(picture, true);  // no "Qel/Snapshot" shader loaded
  EXPECT_EQ(com->snapshot()->shader.Get(), nullptr);
  Frame({main});
  EXPECT_TRUE(BlitsIn("Snapshot").empty());
  com->SetIsBlur(false);
  Frame({main});
  EXPECT_EQ(BlitsIn("Snapshot").size(), 1u);
  Switch("Snapshot", false);
  Frame({main});
  EXPECT_TRUE(BlitsIn("Snapshot").empty());

  // A component on an object without a camera makes no feature.
  auto* bare = Runtime::GameObject::Create("NoCamera")->AddComponent<SnapshotCom>();
  EXPECT_EQ(bare->snapshot(), nullptr);
}

TEST_F(SnapshotBlurTest, TheBlurFeatureSetsBothOffsetsAndTakesAndReleasesItsTextureInItsBuffer) {
  auto* blurMaterial = Runtime::New<Runtime::Material>(MakeShader("Hidden/Blur", {}, 2000));
  blurMaterial->SetName("BlurMat");
  resources->featureMaterials.blur = blurMaterial;
  Runtime::Screen::width = 1600;
  Runtime::Screen::height = 900;
  Blur blur;
  PipelineContext context;
  EXPECT_EQ(blur.GetAttributeFlag(context), AttributeFlag::Intermediate | AttributeFlag::SingleInPassEvent);
  Features::Instance().AddFeature(&blur, main, PassEvent::AfterRenderingTransparents);
  Frame({main});
  Strings kinds;
  for (const auto& pass : Reader().Passes())
    if (pass.camera == "Main" && pass.buffer == "BlurFeature") kinds.push_back(pass.kind);
  // Each offset is set as a global inside the buffer just before its own blit. Setting both ahead
  // of the first blit would leave both passes with the second value.
  EXPECT_EQ(kinds, (Strings{"GLOBAL", "TEMP", "BLIT", "GLOBAL", "BLIT", "RELEASE"}));
  const Strings globals = Operands("Main", TraceKind::Global);
  Strings offsets;
  // Other globals of the same camera are in the list too, so only the entries starting with
  // _Offsets are kept.
  for (const std::string& g : globals)
    if (g.rfind("_Offsets", 0) == 0) offsets.push_back(g);
  ASSERT_EQ(offsets.size(), 2u);
  EXPECT_NE(offsets[0].find("(0.000000, 0.005859"), std::string::npos) << offsets[0];
  EXPECT_NE(offsets[1].find("(0.003296, 0.000000"), std::string::npos) << offsets[1];
  const Strings blits = BlitsIn("BlurFeature");
  ASSERT_EQ(blits.size(), 2u);
  EXPECT_NE(blits[0].find("-> _BlurTexture"), std::string::npos) << blits[0];
  EXPECT_EQ(blits[1].find("_BlurTexture ->"), 0u) << blits[1];
  EXPECT_EQ(Trace().Count(TraceKind::Refused), 0);
  // The feature is a local variable registered by address, so it must be removed before the
  // function returns.
  Features::Instance().RemoveFeature(&blur);
}

}  // namespace
