// The chain over whole frames: which cameras run which effects, where the
// uber pass writes, and who gives the final blit.
#include <gtest/gtest.h>

#include <memory>

#include "render/post/tests/post_fixture.h"

namespace PostTest {
namespace {

// These bits are combined with | into the scene and UI masks of a row, so B | D allows both
// effects.
constexpr std::int32_t B = PipelinePostProcessingSetting::Bloom;
constexpr std::int32_t D = PipelinePostProcessingSetting::Distortion;

// Disabled switches off the whole volume component, while BloomInactive leaves the volume on and
// clears the bloom component's active flag.
enum class Volume { None, Enabled, Disabled, BloomInactive };
// Read from the trace: a mesh draw by the uber pass means Screen, a blit by it means Next, and
// neither means the pass did not run.
enum class Dest { None, Screen, Next };

// Turns the camera's bloom on once the frame's flags are taken, and off
// again after the chain: the frame gave the camera no intermediate, so the
// chain must not run.
class LateBloom final : public IFeature {
 public:
  Bloom* bloom = nullptr;
  void Execute(ProcessStep, PipelineContext&) override {}
  // One object is registered for two events, and the event tells them apart: the early one sets
  // the intensity to 1, the later one to 0. Without the reset the second frame would take its
  // flags with bloom already on, and the row would no longer test a late change.
  void Execute(PassEvent event, PipelineContext&) override {
    if (bloom) bloom->intensity.Override(event == PassEvent::BeforeEarlyDrawPass ? 1.0f : 0.0f);
  }
  // Must stay None: asking for the intermediates here would give the camera what the row needs it
  // to lack.
  std::int32_t GetAttributeFlag(PipelineContext&) override { return AttributeFlag::None; }
  std::string_view featureClassName() const override { return "LateBloom"; }
};

struct Row {
  const char* name;
  std::int32_t scene, ui;
  const char* tag;  // the tested camera's
  Volume volume;
  // Bloom's intensity; not applied when there is no volume or when bloomLate leaves the value to
  // LateBloom.
  float bloom;
  DistortionMode mode;
  float strength;
  bool ownIntermediate;   // a feature of the camera asks for the intermediates
  bool nextIntermediate;  // a later camera draws into the intermediates
  bool bloomLate;         // bloom turned on after the frame's flags
  // Expected:
  bool bloomRan;
  bool waveKeyword;
  Dest dest;
  // Compared as a prefix, so a row gives just the start of the recorded text.
  const char* backBuffer;  // what the screen starts with at the frame's end
};

// The rows whose chain stays shut set ownIntermediate, except the last. The camera then does have
// intermediates, so the missing uber pass is due to the mask, volume or values, and the final blit
// brings the picture to the screen. The last row has no intermediate at all, so the screen holds
// no more than its clear. In "distortion only" bloom has intensity 1 but its mask bit is absent,
// so the wave runs alone.
const Row kRows[] = {
    {"main camera with bloom", B, 0, "MainCamera", Volume::Enabled, 1, DistortionMode::Off, 0, false, false, false, true,
     false, Dest::Screen, "Hidden/PostProcessing/Uber"},
    {"UI camera, UI mask 0", B, 0, "UICamera", Volume::Enabled, 1, DistortionMode::Off, 0, true, false, false, false,
     false, Dest::None, "Hidden/FinalBlit"},
    {"no volume", B | D, 0, "MainCamera", Volume::None, 1, DistortionMode::Wave, 1, true, false, false, false, false,
     Dest::None, "Hidden/FinalBlit"},
    {"bloom 0, distortion off", B | D, 0, "MainCamera", Volume::Enabled, 0, DistortionMode::Off, 1, true, false, false,
     false, false, Dest::None, "Hidden/FinalBlit"},
    {"later camera draws into the intermediates", B, 0, "MainCamera", Volume::Enabled, 1, DistortionMode::Off, 0, false,
     true, false, true, false, Dest::Next, "Hidden/FinalBlit"},
    {"last user of the intermediates", B, 0, "MainCamera", Volume::Enabled, 1, DistortionMode::Off, 0, true, false,
     false, true, false, Dest::Screen, "Hidden/PostProcessing/Uber"},
    {"disabled volume", B, 0, "MainCamera", Volume::Disabled, 1, DistortionMode::Off, 0, true, false, false, false,
     false, Dest::None, "Hidden/FinalBlit"},
    {"bloom component switched off", B, 0, "MainCamera", Volume::BloomInactive, 1, DistortionMode::Off, 0, true, false,
     false, false, false, Dest::None, "Hidden/FinalBlit"},
    {"distortion only", D, 0, "MainCamera", Volume::Enabled, 1, DistortionMode::Wave, 0.5f, false, false, false, false,
     true, Dest::Screen, "Hidden/PostProcessing/Uber"},
    {"wave of strength 0", D, 0, "MainCamera", Volume::Enabled, 0, DistortionMode::Wave, 0, true, false, false, false,
     false, Dest::None, "Hidden/FinalBlit"},
    {"open chain without an intermediate", B, 0, "MainCamera", Volume::Enabled, 0, DistortionMode::Off, 0, false, false,
     true, false, false, Dest::None, "clear"},
};

class PostChainTest : public PostFixture {};

TEST_F(PostChainTest, EveryCase) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    // The test framework has already run SetUp once, so the loop starts by undoing it. Each row
    // then gets a fresh engine between TearDown and SetUp, and no state of the material or trace
    // is meant to carry over from the row before.
    TearDown();
    engine = std::make_unique<Runtime::Engine>(clock);
    SetUp();
    SetMasks(row.scene, row.ui);
    Camera* camera = MakeCamera("Cam", row.tag);
    Runtime::VolumeProfile* profile = nullptr;
    if (row.volume != Volume::None) {
      profile = AddVolume(camera);
      Bloom* bloom = profile->TryGet<Bloom>();
      // A late row leaves the intensity alone, so that bloom is still off when the frame's flags
      // are taken.
      if (!row.bloomLate) bloom->intensity.Override(row.bloom);
      bloom->active = row.volume != Volume::BloomInactive;
      Distortion* distortion = profile->TryGet<Distortion>();
      distortion->mode.Override(row.mode);
      distortion->waveStrength.Override(row.strength);
      if (row.volume == Volume::Disabled) camera->gameObject()->GetComponent<Runtime::Volume>()->SetEnabled(false);
    }
    // Features are registered by address, so these locals have to live until Dispose further down,
    // after both frames have run.
    FlagFeature own(AttributeFlag::Intermediate);
    if (row.ownIntermediate) Features::Instance().AddFeature(&own, camera, PassEvent::BeforeEarlyDrawPass);
    LateBloom late;
    if (row.bloomLate) {
      // Needs a profile, so a row with bloomLate must not use Volume::None.
      late.bloom = profile->TryGet<Bloom>();
      Features::Instance().AddFeature(&late, camera, PassEvent::BeforeEarlyDrawPass);
      Features::Instance().AddFeature(&late, camera, PassEvent::AfterRenderingPostProcessing);
    }
    std::vector<Camera*> cameras{camera};
    FlagFeature next(AttributeFlag::Intermediate);
    if (row.nextIntermediate) {
      Camera* later = MakeCamera("Later", "Untagged", 1.0f);
      // Clearing depth alone keeps the colour the first camera left, which is the picture being
      // handed on.
      later->SetClearFlags(Runtime::CameraClearFlags::Depth);
      Features::Instance().AddFeature(&next, later, PassEvent::BeforeEarlyDrawPass);
      cameras.push_back(later);
    }
    // Values 4 and 5 are the events just before and just after post processing, as the expected
    // names below show. They are journalled even in rows where no effect runs.
    for (int e = 4; e < 6; ++e) Features::Instance().AddFeature(&journal, kEveryCamera, static_cast<PassEvent>(e));
    Frame(cameras);
    // The second frame shows that the outcome is stable once the first has left its state behind.
    // It is also why the expected events hold the same pair twice.
    Frame(cameras);

    const std::vector<std::string> events{"BeforeRenderingPostProcessing", "AfterRenderingPostProcessing",
                                          "BeforeRenderingPostProcessing", "AfterRenderingPostProcessing"};
    EXPECT_EQ(journal.For("Cam"), events);
    EXPECT_EQ(HasBuffer("Cam", "PostPosing Bloom"), row.bloomRan);
    EXPECT_EQ(UberMaterial()->IsKeywordEnabled("_DISTORTION_WAVE"), row.waveKeyword);
    const auto records = Records("Cam");
    auto has = [&](const char* r) { return std::find(records.begin(), records.end(), r) != records.end(); };
    // The mesh is looked for first, so a camera that recorded both would count as Screen.
    const Dest dest = has("MESH UberPost") ? Dest::Screen : has("BLIT UberPost") ? Dest::Next : Dest::None;
    EXPECT_EQ(dest, row.dest);
    EXPECT_EQ(Reader().BackBuffer().rfind(row.backBuffer, 0), 0u) << Reader().BackBuffer();
    EXPECT_TRUE(Trace().unsubmitted().empty());
    EXPECT_EQ(Trace().Count(TraceKind::Refused), 0);
    // Dispose drops the registrations of this row's features before they go out of scope, and
    // Initialize readies the registry for the next row. The journal belongs to the fixture, so its
    // lines are cleared by hand or the next row would see them too.
    Features::Instance().Dispose();
    Features::Instance().Initialize();
    journal.lines.clear();
    for (Camera* c : cameras) Runtime::Object::DestroyImmediate(c->gameObject());
    // The profile is an object apart from the camera's game object, so it is destroyed separately.
    // It is null in the row without a volume.
    if (profile) Runtime::Object::DestroyImmediate(profile);
  }
}

// A later camera whose chain opens asks for the intermediates: the camera
// before it sees that in its next-camera flags and hands its picture on.
TEST_F(PostChainTest, AnOpeningChainReachesThePreviousCamerasFlags) {
  // No feature asks for the intermediates here, unlike in the table. The flag on the second camera
  // has to come from its own open chain, in this case from the wave.
  SetMasks(B | D, 0);
  Camera* main = MakeCamera("Main", "MainCamera");
  AddVolume(main)->TryGet<Bloom>()->intensity.Override(1.0f);
  Camera* second = MakeCamera("Second", "Untagged", 1.0f);
  second->SetClearFlags(Runtime::CameraClearFlags::Depth);
  Distortion* wave = AddVolume(second)->TryGet<Distortion>();
  wave->mode.Override(DistortionMode::Wave);
  Frame({main, second});
  const auto& flags = Forward().context().attributeFlags;
  ASSERT_EQ(flags.size(), 2u);
  // Flags are stored in the order of the cameras passed to Frame, so index 1 is the second camera.
  EXPECT_TRUE(flags[1] & AttributeFlag::Intermediate);
  const auto mainRecords = Records("Main");
  // A blit means that the first camera's uber pass wrote into the intermediates instead of the
  // screen, leaving its result for the second camera to draw over.
  EXPECT_NE(std::find(mainRecords.begin(), mainRecords.end(), "BLIT UberPost"), mainRecords.end());
  const auto secondRecords = Records("Second");
  EXPECT_NE(std::find(secondRecords.begin(), secondRecords.end(), "MESH UberPost"), secondRecords.end());
  // The second camera's uber pass already wrote to the screen, so a final blit would be a needless
  // second copy.
  EXPECT_FALSE(HasBuffer("Second", "FinalBlit"));
  EXPECT_EQ(Reader().BackBuffer().rfind("Hidden/PostProcessing/Uber", 0), 0u) << Reader().BackBuffer();
}

// The lookup gives null for a null camera, for a camera without a volume and for a profile that
// lacks the component. Removing Distortion must leave Bloom reachable, so one missing component
// does not hide the others.
TEST_F(PostChainTest, ProfileComponents) {
  Camera* main = MakeCamera("Main", "MainCamera");
  EXPECT_EQ(PostProcessing::GetProfileComponent<Distortion>(nullptr), nullptr);
  EXPECT_EQ(PostProcessing::GetProfileComponent<Distortion>(main), nullptr);
  Runtime::VolumeProfile* profile = AddVolume(main);
  EXPECT_EQ(PostProcessing::GetProfileComponent<Distortion>(main), profile->TryGet<Distortion>());
  profile->Remove<Distortion>();
  EXPECT_EQ(PostProcessing::GetProfileComponent<Distortion>(main), nullptr);
  EXPECT_EQ(PostProcessing::GetProfileComponent<Bloom>(main), profile->TryGet<Bloom>());
}

TEST_F(PostChainTest, WithoutTheShadersNothingIsDrawn) {
  SetMasks(B, 0);
  // Mask and intensity would otherwise open the chain, so the missing shaders are what keeps both
  // buffers out of the trace. The picture must still reach the screen, through the final blit.
  resources->postShaders.bloom = nullptr;
  resources->postShaders.uber = nullptr;
  Camera* main = MakeCamera("Main", "MainCamera");
  AddVolume(main)->TryGet<Bloom>()->intensity.Override(1.0f);
  Frame({main});
  EXPECT_FALSE(HasBuffer("Main", "PostPosing Bloom"));
  EXPECT_FALSE(HasBuffer("Main", "UberPost"));
  EXPECT_EQ(Reader().BackBuffer().rfind("Hidden/FinalBlit", 0), 0u) << Reader().BackBuffer();
}

}  // namespace
}  // namespace PostTest
