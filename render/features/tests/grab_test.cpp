// The grab feature and its component: where the copy goes, in which
// format, which of several grabs at one pass event runs, and the switch.
#include <algorithm>

#include "render/features/grab.h"
#include "render/features/tests/feature_scene.h"
#include "render/pipeline/render_textures.h"
#include "runtime/render/frame_trace.h"
#include "runtime/screen.h"

namespace {

using namespace FeatureTest;
using Runtime::GameObject;
using Strings = std::vector<std::string>;

// Runs single frames over a one-rock scene and reads the recorded trace to see which grab copied,
// into what and in which format. Grabs enter the registry either through a component or straight
// through Features::AddFeature, and a grab that lives on a test's stack is removed again before
// the test ends. The system-info cache is shared state, so the fixture clears it around each test.
// Grabs counts the copies and GrabTemp names the temporary they went to.
class GrabTest : public FeatureSceneTest {
 protected:
  void SetUp() override {
    FeatureSceneTest::SetUp();
    RenderTextures::ClearSystemInfoCache();
    main = MakeCamera("Main", "MainCamera");
    Place("Rock", lit, {0.0f, 0.0f, 6.0f});
  }
  void TearDown() override {
    RenderTextures::ClearSystemInfoCache();
    FeatureSceneTest::TearDown();
  }
  GrabCom* AddGrabCom(const char* name) {
    auto* go = GameObject::Create(name);
    return go->AddComponent<GrabCom>();
  }
  std::vector<std::string> Grabs(const std::string& camera) {
    std::vector<std::string> out;
    for (const auto& pass : Reader().Passes())
      if (pass.camera == camera && pass.buffer == "GrabFeature" && pass.kind == "BLIT") out.push_back(pass.kind);
    return out;
  }
  std::string GrabTemp(const std::string& camera) {
    // A match must start at index 0, and the trailing space keeps out longer names with the same
    // beginning. With no match the result is empty, which the override test reads as "no temporary
    // was made".
    for (const std::string& temp : Operands(camera, TraceKind::Temp))
      if (temp.rfind("_GrabTexture ", 0) == 0) return temp;
    return {};
  }

  Camera* main = nullptr;
};

TEST_F(GrabTest, AGrabComCopiesTheMainCameraAfterOpaquesAndSkyIntoAFullSizeRGB565Texture) {
  auto* com = AddGrabCom("Glass");
  const auto items = RegistrationsOf(com->grab());
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->cameraTagFlag, CameraTagFlag::MainCamera);
  EXPECT_EQ(items[0]->passEvent, PassEvent::AfterRenderingOpaques);
  EXPECT_EQ(items[0]->featureName, "Grab");
  EXPECT_EQ(com->grab()->colorRtForamt, ColorRtForamt::RGB565);
  Frame({main});
  const std::string size = std::to_string(Runtime::Screen::width) + "x" + std::to_string(Runtime::Screen::height);
  EXPECT_EQ(GrabTemp("Main"), "_GrabTexture " + size + " RGB565 d0");
  // After the opaques and the sky, from the camera's current colour target.
  const Strings records = Records("Main");
  // A missing line yields records.size(), so a frame without a sky or opaque record fails the
  // comparisons below.
  const auto at = [&](const std::string& line) { return std::find(records.begin(), records.end(), line) - records.begin(); };
  EXPECT_LT(at("SKY "), at("BLIT GrabFeature"));
  EXPECT_LT(at("DRAW Opaques"), at("BLIT GrabFeature"));
  EXPECT_EQ(Trace().Count(TraceKind::Refused), 0);

  // A device that cannot render to RGB565 gets the default format.
  Runtime::GpuCapabilities caps;
  // The mask holds one bit per format at the enum's value; 1ull keeps the shift 64 bits wide.
  caps.renderTextureFormats &= ~(1ull << static_cast<int>(Runtime::RenderTextureFormat::RGB565));
  Runtime::SystemInfo::SetCapabilities(caps);
  // Must follow SetCapabilities: the first frame may have cached RGB565 as supported, and that
  // answer would outlive the change.
  RenderTextures::ClearSystemInfoCache();
  Frame({main});
  EXPECT_EQ(GrabTemp("Main"), "_GrabTexture " + size + " Default d0");
}

TEST_F(GrabTest, OfTwoDefaultGrabsAtOnePassEventOnlyTheFirstRegisteredCopies) {
  Grab unnamed;  // as the reflective water registers its own
  Features::Instance().AddFeature(&unnamed, main, PassEvent::AfterRenderingOpaques);
  AddGrabCom("First");
  AddGrabCom("Second");
  Frame({main});
  EXPECT_EQ(Grabs("Main").size(), 1u);
  // Two component grabs remain, so the limit of one copy is shown to hold without the grab that
  // was registered first.
  Features::Instance().RemoveFeature(&unnamed);
  Frame({main});
  EXPECT_EQ(Grabs("Main").size(), 1u);
}

TEST_F(GrabTest, TheGrabSwitchStopsAGrabComsGrabButNotAnUnnamedOne) {
  auto* com = AddGrabCom("Glass");
  Switch("Grab", false);
  Frame({main});
  EXPECT_TRUE(Grabs("Main").empty());
  Grab unnamed;
  // Registered without a name, so the "Grab" switch has nothing to match; the single copy below is
  // this one's, as the component's grab is still switched off.
  Features::Instance().AddFeature(&unnamed, main, PassEvent::AfterRenderingOpaques);
  Frame({main});
  EXPECT_EQ(Grabs("Main").size(), 1u);
  Features::Instance().RemoveFeature(&unnamed);
  com->SetEnabled(false);
  EXPECT_EQ(com->grab(), nullptr);
}

TEST_F(GrabTest, WithAnOverrideTargetTheCopyGoesThereAndTheGrabAsksOnlyForIntermediates) {
  Runtime::RenderTexture* target = Runtime::RenderTexture::GetTemporary(64, 64);
  target->SetName("Frosted");
  Grab grab;
  PipelineContext context;
  EXPECT_EQ(grab.GetAttributeFlag(context), AttributeFlag::Intermediate | AttributeFlag::SingleInPassEvent);
  grab.SetOverrideDestRt(Runtime::TargetId::Texture(target));
  // With a destination of its own the grab drops SingleInPassEvent and so no longer asks to be the
  // one copy at its pass event.
  EXPECT_EQ(grab.GetAttributeFlag(context), AttributeFlag::Intermediate);
  Features::Instance().AddFeature(&grab, main, PassEvent::AfterRenderingOpaques);
  Frame({main});
  EXPECT_TRUE(GrabTemp("Main").empty());
  bool copied = false;
  for (const std::string& blit : Operands("Main", TraceKind::Blit))
    if (blit.find("-> Frosted") != std::string::npos) copied = true;
  EXPECT_TRUE(copied);
  // The camera's target is bound again after the copy.
  const auto bindings = Reader().Bindings("Main");
  ASSERT_GE(bindings.size(), 2u);
  const auto frosted = std::find_if(bindings.begin(), bindings.end(), [](const auto& b) { return b.color == "Frosted"; });
  ASSERT_NE(frosted, bindings.end());
  // Guards the dereference of the next binding below, in case the copy's target was the last one
  // bound.
  ASSERT_NE(frosted + 1, bindings.end());
  EXPECT_NE((frosted + 1)->color, "Frosted");
  // The registration goes first, then the target, so no registered grab still points at a released
  // texture.
  Features::Instance().RemoveFeature(&grab);
  Runtime::RenderTexture::ReleaseTemporary(target);
}

}  // namespace
