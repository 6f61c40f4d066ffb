// Anti-aliasing and motion vectors. The frame holds neither, so a small
// feature runs them at the camera's post step, the way an owner would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "render/post/anti_aliasing_post.h"
#include "render/post/motion_vectors.h"
#include "render/pipeline/render_textures.h"
#include "render/post/tests/post_fixture.h"
#include "runtime/log.h"
#include "runtime/render/material.h"
#include "runtime/render/render_texture.h"
#include "runtime/render/texture.h"
#include "runtime/screen.h"

namespace PostTest {
namespace {

using Runtime::LogCapture;
using Runtime::LogType;

// The post mask bit that the tests switch on for scene cameras, UI cameras or both.
constexpr std::int32_t AA = PipelinePostProcessingSetting::AntiAliasing;

// Runs whichever pieces it holds, with the intermediates the effect needs.
class Driver final : public IFeature {
 public:
  // Both pieces start out null, and a null piece is skipped. A test therefore gets only what it
  // hands over, and a driver left empty leaves the frame alone.
  AntiAliasingPost* post = nullptr;
  MotionVectors* motion = nullptr;
  // One entry per camera the feature is called for, kept until a test clears it, so the size also
  // tells how often the effect was asked.
  std::vector<bool> opened;
  std::vector<std::int32_t> flags;
  // The work hangs on the pass event below, so the process steps have nothing to do here.
  void Execute(ProcessStep, PipelineContext&) override {}
  void Execute(PassEvent, PipelineContext& context) override {
    if (post) {
      const bool open = post->IsOpening(context);
      // The answer and the flags are recorded even when the effect stays closed, which lets the
      // tests check refusals as well.
      opened.push_back(open);
      flags.push_back(post->GetAttributeFlag(context));
      if (open) post->Execute(ProcessStep::CamerRender, context);
    }
    if (motion) motion->Execute(ProcessStep::CamerRender, context);
  }
  // Requested on the effect's behalf: the frame does not know about the driver's pieces, and
  // without this flag there might be no intermediate picture to read.
  std::int32_t GetAttributeFlag(PipelineContext&) override { return AttributeFlag::Intermediate; }
  std::string_view featureClassName() const override { return "Driver"; }
};

class AntiAliasingPostTest : public PostFixture {
 protected:
  void SetUp() override {
    // The base set-up comes first, because the lines below write into the resources it provides.
    PostFixture::SetUp();
    aaShader = MakeShader("Hidden/PostProcessing/AntiAliasing", {}, 2000);
    // Six passes make indexes 0 to 5 valid. The expectations below use 0 for FXAA, 1 to 3 for
    // SMAA, and 4 and 5 for the TAA solver.
    for (int i = 0; i < 6; ++i) aaShader->AddPass({"SRPDefaultUnlit", {}});
    resources->postShaders.antiAliasing = aaShader;
    resources->postTextures.smaaAreaTex = Runtime::New<Runtime::Texture2D>(160, 560);
    resources->postTextures.smaaSearchTex = Runtime::New<Runtime::Texture2D>(64, 16);
    // This event fires for a camera even when its post chain is closed, so the effect under test
    // gets asked in the refusal cases too.
    Features::Instance().AddFeature(&driver, kEveryCamera, PassEvent::BeforeRenderingPostProcessing);
  }
  void TearDown() override {
    // Disposed while the fixture is still up, so the histories and the material go before the
    // environment they were made in.
    post.Dispose();
    // The screen size is static and would carry over into the next test. 1334 x 768 is the size
    // the motion texture is expected to have when a test sets none.
    Runtime::Screen::width = 1334;
    Runtime::Screen::height = 768;
    PostFixture::TearDown();
    // The format answers are cached: a case without RGHalf must not outlive its test.
    RenderTextures::ClearSystemInfoCache();
  }
  // A camera whose volume sets the anti-aliasing type.
  Camera* CameraWith(const char* name, const char* tag, AntiAliasingType type) {
    // Only the type is overridden. Every other parameter keeps its default, and the material
    // values expected below rely on that.
    Camera* camera = MakeCamera(name, tag);
    Runtime::VolumeProfile* profile = AddVolume(camera);
    profile->Add<AntiAliasing>()->antiAliasingType.Override(type);
    return camera;
  }
  // "KIND operands" of one named list's records.
  std::vector<std::string> Commands(const std::string& list) {
    std::vector<std::string> out;
    const auto& trace = Trace();
    // A negative buffer marks a record that belongs to no command list, so the name is looked up
    // only for the others.
    for (const auto& r : trace.records())
      if (r.buffer >= 0 && trace.Name(r.buffer) == list)
        out.push_back(std::string(Runtime::TraceKindName(r.kind)) + " " + r.operands);
    return out;
  }
  // "buffer | KIND operands" from the record before the list's first to the
  // one after its last: the intermediate switch before, the revert after.
  std::vector<std::string> Span(const std::string& list) {
    const auto& trace = Trace();
    const auto& records = trace.records();
    // Starting first at the record count marks "not found": any match lowers it, and if it is
    // unchanged after the loop the list was never recorded.
    std::size_t first = records.size(), last = 0;
    for (std::size_t i = 0; i < records.size(); ++i)
      if (records[i].buffer >= 0 && trace.Name(records[i].buffer) == list) {
        first = std::min(first, i);
        last = i;
      }
    std::vector<std::string> out;
    if (first == records.size()) return out;
    // The window is one record wider than the list on both sides. For a list at records 10 to 12
    // it returns 9 to 13, cut short where the trace ends.
    for (std::size_t i = first - 1; i <= last + 1 && i < records.size(); ++i) {
      const auto& r = records[i];
      out.push_back((r.buffer >= 0 ? trace.Name(r.buffer) : std::string("-")) + " | " +
                    Runtime::TraceKindName(r.kind) + " " + r.operands);
    }
    return out;
  }
  // Tells whether a list of this name left any record, which is how the tests prove that a pass
  // did not run.
  bool Recorded(const std::string& list) {
    const auto& trace = Trace();
    for (const auto& r : trace.records())
      if (r.buffer >= 0 && trace.Name(r.buffer) == list) return true;
    return false;
  }
  // Hands the effect to the driver. Tests that skip this call run their frames without
  // anti-aliasing.
  void RunPost() { driver.post = &post; }

  Runtime::Shader* aaShader = nullptr;
  AntiAliasingPost post;
  Driver driver;
};

TEST_F(AntiAliasingPostTest, OpensOnlyWithTheMaskBitAndAType) {
  struct Case {
    const char* name;
    std::int32_t mask;
    bool component;
    AntiAliasingType type;
    bool open;
  };
  // Each closed row changes one thing from the open one. The second has a non-zero mask that lacks
  // the anti-aliasing bit, so a mere "mask is set" check would fail it. The last has a volume but
  // no component, leaving the type at its default.
  const Case cases[] = {
      {"mask bit, FXAA", AA, true, AntiAliasingType::FXAA, true},
      {"no mask bit", PipelinePostProcessingSetting::Bloom, true, AntiAliasingType::FXAA, false},
      {"type None", AA, true, AntiAliasingType::None, false},
      {"no component", AA, false, AntiAliasingType::FXAA, false},
  };
  RunPost();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The driver outlives the cases, so the answers of the previous one have to go before the size
    // is checked.
    driver.opened.clear();
    SetMasks(c.mask, 0);
    Camera* camera = MakeCamera(c.name, "MainCamera");
    Runtime::VolumeProfile* profile = AddVolume(camera);
    if (c.component) profile->Add<AntiAliasing>()->antiAliasingType.Override(c.type);
    Frame({camera});
    // Asserted rather than expected, because the next line reads element 0.
    ASSERT_EQ(driver.opened.size(), 1u);
    EXPECT_EQ(driver.opened[0], c.open);
    // Retires this case's camera, so the next case has a single active camera tagged MainCamera.
    camera->gameObject()->SetActive(false);
  }
}

TEST_F(AntiAliasingPostTest, MotionVectorsOnlyForATAAThatCanRun) {
  struct Case {
    const char* name;
    AntiAliasingType type;
    int renderTargets;
    bool rgHalf;
    Runtime::GraphicsDeviceType device;
    std::int32_t flag;
  };
  // The last three rows each take one requirement away from the capable device: several render
  // targets, the RGHalf format, and a graphics API above OpenGL ES 2. Without any one of them, TAA
  // asks for no more than FXAA does.
  const Case cases[] = {
      {"TAA on a capable device", AntiAliasingType::TAA, 4, true, Runtime::GraphicsDeviceType::OpenGLES3,
       AttributeFlag::MotionVectors},
      {"FXAA", AntiAliasingType::FXAA, 4, true, Runtime::GraphicsDeviceType::OpenGLES3, AttributeFlag::Intermediate},
      {"SMAA", AntiAliasingType::SMAA, 4, true, Runtime::GraphicsDeviceType::OpenGLES3, AttributeFlag::Intermediate},
      {"TAA, one render target", AntiAliasingType::TAA, 1, true, Runtime::GraphicsDeviceType::OpenGLES3,
       AttributeFlag::Intermediate},
      {"TAA without RGHalf", AntiAliasingType::TAA, 4, false, Runtime::GraphicsDeviceType::OpenGLES3,
       AttributeFlag::Intermediate},
      {"TAA on OpenGL ES 2", AntiAliasingType::TAA, 4, true, Runtime::GraphicsDeviceType::OpenGLES2,
       AttributeFlag::Intermediate},
  };
  SetMasks(AA, 0);
  RunPost();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh capabilities for each case, so a limit set by one row does not reach the next.
    Runtime::GpuCapabilities caps;
    caps.supportedRenderTargetCount = c.renderTargets;
    // Formats are a bit set indexed by the enum value; this clears the RGHalf bit and leaves the
    // others supported.
    if (!c.rgHalf) caps.renderTextureFormats &= ~(1ull << static_cast<int>(Runtime::RenderTextureFormat::RGHalf));
    caps.graphicsDeviceType = c.device;
    Runtime::SystemInfo::SetCapabilities(caps);
    // Format support is cached, so without this a case would see the answer computed for an
    // earlier device.
    RenderTextures::ClearSystemInfoCache();
    driver.flags.clear();
    Camera* camera = CameraWith(c.name, "MainCamera", c.type);
    Frame({camera});
    ASSERT_EQ(driver.flags.size(), 1u);
    // An exact comparison: on a capable device the flag is MotionVectors alone, not combined with
    // Intermediate.
    EXPECT_EQ(driver.flags[0], c.flag);
    camera->gameObject()->SetActive(false);
  }
}

TEST(AntiAliasingQualityTest, Keywords) {
  struct Case {
    AntiAliasingQuality quality;
    bool low, medium;
  };
  // High is expressed by the absence of both keywords, so it has no keyword of its own to check.
  const Case cases[] = {{AntiAliasingQuality::Low, true, false},
                        {AntiAliasingQuality::Medium, false, true},
                        {AntiAliasingQuality::High, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.quality));
    Runtime::Material material;
    // Both set beforehand: each quality must switch off the one it does not use.
    material.EnableKeyword(AntiAliasingPost::kQualityLow);
    material.EnableKeyword(AntiAliasingPost::kQualityMedium);
    AntiAliasingPost::SetQualityKeywords(material, c.quality);
    // Spelled out instead of using the constants, so that changing a constant's text, which the
    // shader has to match, fails here.
    EXPECT_EQ(material.IsKeywordEnabled("ANTI_ALIASING_QUALITY_LOW"), c.low);
    EXPECT_EQ(material.IsKeywordEnabled("ANTI_ALIASING_QUALITY_MEDIUM"), c.medium);
  }
}

TEST(AntiAliasingComponentTest, DefaultsAndClampedRanges) {
  // The defaults are read before the loop below, which overrides these same parameters.
  AntiAliasing aa;
  EXPECT_FALSE(aa.IsActive());
  EXPECT_FLOAT_EQ(aa.fixedThreshold.value(), 0.0833f);
  EXPECT_FLOAT_EQ(aa.relativeThreshold.value(), 0.166f);
  EXPECT_FLOAT_EQ(aa.subpixelBlending.value(), 0.75f);
  EXPECT_FLOAT_EQ(aa.jitterSpread.value(), 0.75f);
  EXPECT_FLOAT_EQ(aa.stationaryBlending.value(), 0.95f);
  EXPECT_FLOAT_EQ(aa.motionBlending.value(), 0.85f);
  EXPECT_FLOAT_EQ(aa.sharpness.value(), 0.25f);
  struct Case {
    Runtime::ClampedFloatParameter* parameter;
    float low, high;
  };
  const Case cases[] = {{&aa.fixedThreshold, 0.0312f, 0.0833f},   {&aa.relativeThreshold, 0.063f, 0.333f},
                        {&aa.subpixelBlending, 0.0f, 1.0f},        {&aa.jitterSpread, 0.1f, 1.0f},
                        {&aa.stationaryBlending, 0.0f, 0.99f},     {&aa.motionBlending, 0.0f, 0.99f},
                        {&aa.sharpness, 0.0f, 3.0f}};
  // All the ranges lie well inside -100 to 100, so the two overrides must land exactly on the
  // bounds. For sharpness, -100 becomes 0 and 100 becomes 3.
  for (const Case& c : cases) {
    c.parameter->Override(-100.0f);
    EXPECT_FLOAT_EQ(c.parameter->value(), c.low);
    c.parameter->Override(100.0f);
    EXPECT_FLOAT_EQ(c.parameter->value(), c.high);
  }
  // Choosing a type is enough to activate the component; the parameter values left at their limits
  // play no part.
  aa.antiAliasingType.Override(AntiAliasingType::SMAA);
  EXPECT_TRUE(aa.IsActive());
}

TEST_F(AntiAliasingPostTest, FXAADrawsIntoTheNextIntermediateAndReverts) {
  SetMasks(AA, 0);
  RunPost();
  Frame({CameraWith("Main", "MainCamera", AntiAliasingType::FXAA)});
  // The switch to IntermediateColor2 comes before the list's own records, so the picture read is
  // the one just left, IntermediateColor1. The closing record binds IntermediateColor2 again,
  // which leaves the result as the current target.
  EXPECT_EQ(Span("PostProcessing FXAA"), (std::vector<std::string>{
      "SetRenderTarget | TARGET IntermediateColor2 0/0 depth IntermediateDepth 0/0",
      "PostProcessing FXAA | GLOBAL _AntiAliasingTex = IntermediateColor1",
      "PostProcessing FXAA | BLIT IntermediateColor1 -> IntermediateColor2 Hidden/PostProcessing/AntiAliasing#0",
      "SetRenderTarget | TARGET IntermediateColor2 0/0 depth IntermediateDepth 0/0",
  }));
  // The defaults of the fixed threshold, the relative threshold and the subpixel blending, in that
  // order, with the fourth component unused.
  EXPECT_EQ(post.material()->GetVector("_FXAAParams"), Runtime::Vector4(0.0833f, 0.166f, 0.75f, 0.0f));
  // No quality was overridden, so this also pins the default quality to Low.
  EXPECT_TRUE(post.material()->IsKeywordEnabled("ANTI_ALIASING_QUALITY_LOW"));
}

TEST_F(AntiAliasingPostTest, SMAAThreePassesAtFullHD) {
  // A size other than the usual one, so the temporaries, the viewport and _Metrics must all follow
  // the screen.
  Runtime::Screen::width = 1920;
  Runtime::Screen::height = 1080;
  SetMasks(AA, 0);
  RunPost();
  Frame({CameraWith("Main", "MainCamera", AntiAliasingType::SMAA)});
  // Edges, then blend weights, then the final blend. The first record is the transparent draw
  // because SMAA does not switch intermediates at its start: the first two passes go to
  // temporaries, and the switch comes just before pass 3. IntermediateColor1 is therefore still
  // the source for both the edge pass and the blend. Both temporaries are released after the blend
  // has read them, and the second VIEW record follows the full-screen drawing.
  EXPECT_EQ(Span("PostProcessing SMAA"), (std::vector<std::string>{
      "Transparents | DRAW 1 transparent sort 23 layers 0xffffffff rendering 0xe1",
      "PostProcessing SMAA | TEMP _EdgeTexture 1920x1080 Default d24",
      "PostProcessing SMAA | TEMP _BlendTexture 1920x1080 Default d0",
      "PostProcessing SMAA | VIEW eye (0.000, 0.000, 0.000)",
      "PostProcessing SMAA | VIEWPORT (x:0.00, y:0.00, width:1920.00, height:1080.00)",
      "PostProcessing SMAA | TARGET _EdgeTexture 0/0 depth _EdgeTexture 0/0",
      "PostProcessing SMAA | CLEAR _EdgeTexture depth colour (0,0,0,0)",
      "PostProcessing SMAA | GLOBAL _ColorTexture = IntermediateColor1",
      "PostProcessing SMAA | MESH Fullscreen Quad sub 0 Hidden/PostProcessing/AntiAliasing#1 m1f691905",
      "PostProcessing SMAA | TARGET _BlendTexture 0/0 depth _BlendTexture 0/0",
      "PostProcessing SMAA | GLOBAL _EdgeTexture = _EdgeTexture",
      "PostProcessing SMAA | MESH Fullscreen Quad sub 0 Hidden/PostProcessing/AntiAliasing#2 m1f691905",
      "SetRenderTarget | TARGET IntermediateColor2 0/0 depth IntermediateDepth 0/0",
      "PostProcessing SMAA | GLOBAL _BlendTexture = _BlendTexture",
      "PostProcessing SMAA | BLIT IntermediateColor1 -> IntermediateColor2 Hidden/PostProcessing/AntiAliasing#3",
      "PostProcessing SMAA | RELEASE _EdgeTexture",
      "PostProcessing SMAA | RELEASE _BlendTexture",
      "PostProcessing SMAA | VIEW eye (0.000, 0.000, 0.000)",
      "SetRenderTarget | TARGET IntermediateColor2 0/0 depth IntermediateDepth 0/0",
  }));
  Runtime::Material* material = post.material();
  // The size of one pixel in texture coordinates, followed by the size in pixels.
  EXPECT_EQ(material->GetVector("_Metrics"), Runtime::Vector4(1.0f / 1920, 1.0f / 1080, 1920, 1080));
  EXPECT_EQ(material->GetFloat("_StencilRef"), 64.0f);
  EXPECT_EQ(material->GetFloat("_StencilMask"), 64.0f);
  EXPECT_EQ(material->GetTexture("_AreaTexture"), resources->postTextures.smaaAreaTex.Get());
  EXPECT_EQ(material->GetTexture("_SearchTexture"), resources->postTextures.smaaSearchTex.Get());
  // Both temporaries in the list above must have been given back by the end of the frame.
  EXPECT_TRUE(TraceReader(Trace()).Temporaries().leaks.empty());
}

TEST_F(AntiAliasingPostTest, SMAAOnAUICameraReadsNoColorTexture) {
  // The second mask is the one for UI cameras, so the scene side is closed here.
  SetMasks(0, AA);
  RunPost();
  Frame({CameraWith("UI", "UICamera", AntiAliasingType::SMAA)});
  const auto commands = Commands("PostProcessing SMAA");
  // Without this, a list that was never recorded would satisfy the zero count below.
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(std::count_if(commands.begin(), commands.end(),
                          [](const std::string& c) { return c.find("_ColorTexture") != std::string::npos; }),
            0);
  // The final blend must still run exactly once; only the colour input of the edge pass is
  // dropped.
  EXPECT_EQ(std::count_if(commands.begin(), commands.end(),
                          [](const std::string& c) { return c.find("#3") != std::string::npos; }),
            1);
}

TEST_F(AntiAliasingPostTest, TAAThatCannotRunLogsAtEveryCameraAndDrawsNothing) {
  Runtime::GpuCapabilities caps;
  // One render target is too few for TAA, as the flag test above shows.
  caps.supportedRenderTargetCount = 1;
  Runtime::SystemInfo::SetCapabilities(caps);
  SetMasks(AA, AA);
  RunPost();
  // Has to exist before the frame, since it counts what is logged while it is alive.
  LogCapture log;
  Frame({CameraWith("Main", "MainCamera", AntiAliasingType::TAA),
         CameraWith("Other", "Untagged", AntiAliasingType::TAA)});
  // Two cameras, two errors: the message is not limited to its first occurrence.
  EXPECT_EQ(log.Count(LogType::Error, "[Anti Aliasing] TAA isn't supported!!"), 2);
  EXPECT_FALSE(Recorded("PostProcessing TAA"));
  // The refusal comes before any history is allocated.
  EXPECT_EQ(post.historyTexture(0), nullptr);
}

TEST_F(AntiAliasingPostTest, TAAIsRefusedOnUICameras) {
  SetMasks(0, AA);
  RunPost();
  LogCapture log;
  // The capabilities are left alone, so the refusal here is due to the camera being a UI camera.
  Frame({CameraWith("UI", "UICamera", AntiAliasingType::TAA)});
  EXPECT_EQ(log.Count(LogType::Error, "[Anti Aliasing] TAA isn't allowed to use in UI post processing!!"), 1);
  EXPECT_FALSE(Recorded("PostProcessing TAA"));
}

TEST_F(AntiAliasingPostTest, TAAHistoryLifeCycle) {
  SetMasks(AA, 0);
  RunPost();
  Camera* main = CameraWith("Main", "MainCamera", AntiAliasingType::TAA);

  // The first frame fills both histories from the image.
  Frame({main});
  // With no history yet, both textures are seeded from the current picture, so the solver in pass
  // 4 blends the image with itself instead of with undefined content. The result is then copied
  // into history 1, and the ping-pong index moves to 1.
  const auto first = Commands("PostProcessing TAA");
  EXPECT_EQ(first, (std::vector<std::string>{
      "BLIT IntermediateColor1 -> _TAAHistoryTex0",
      "BLIT IntermediateColor1 -> _TAAHistoryTex1",
      "BLIT IntermediateColor1 -> IntermediateColor2 Hidden/PostProcessing/AntiAliasing#4",
      "BLIT IntermediateColor2 -> _TAAHistoryTex1",
  }));
  // Kept to show that the next frame at the same size reuses these textures instead of allocating
  // new ones.
  Runtime::RenderTexture* h0 = post.historyTexture(0);
  Runtime::RenderTexture* h1 = post.historyTexture(1);
  ASSERT_NE(h0, nullptr);
  ASSERT_NE(h1, nullptr);
  EXPECT_EQ(post.historyPingPong(), 1);
  EXPECT_FALSE(post.resetHistory());
  // Stationary blending, motion blending and sharpness are the component's defaults, in the first,
  // second and fourth places.
  EXPECT_EQ(post.material()->GetVector("_TAAParams"), Runtime::Vector4(0.95f, 0.85f, 6000.0f, 0.25f));
  EXPECT_FLOAT_EQ(post.material()->GetFloat("_JitterSpread"), 0.75f);

  // The second reads history 1, writes history 0, and keeps both textures.
  Frame({main});
  // No seeding this time. The roles have swapped: the solver reads what the first frame wrote to
  // history 1, and the result goes to history 0.
  EXPECT_EQ(Commands("PostProcessing TAA"), (std::vector<std::string>{
      "BLIT IntermediateColor1 -> IntermediateColor2 Hidden/PostProcessing/AntiAliasing#4",
      "BLIT IntermediateColor2 -> _TAAHistoryTex0",
  }));
  EXPECT_EQ(post.historyTexture(0), h0);
  EXPECT_EQ(post.historyTexture(1), h1);
  EXPECT_EQ(post.historyPingPong(), 0);
  EXPECT_EQ(post.material()->GetTexture("_HistoryTex"), h1);

  // A new size carries each history into a texture of that size.
  Runtime::Screen::width = 640;
  Runtime::Screen::height = 360;
  Frame({main});
  // The first two copies go from an old texture to a new one of the same name, so the accumulated
  // image survives the resize. The index was 0, so this frame writes history 1.
  EXPECT_EQ(Commands("PostProcessing TAA"), (std::vector<std::string>{
      "BLIT _TAAHistoryTex0 -> _TAAHistoryTex0",
      "BLIT _TAAHistoryTex1 -> _TAAHistoryTex1",
      "BLIT IntermediateColor1 -> IntermediateColor2 Hidden/PostProcessing/AntiAliasing#4",
      "BLIT IntermediateColor2 -> _TAAHistoryTex1",
  }));
  ASSERT_NE(post.historyTexture(0), nullptr);
  // One dimension is checked on each texture, which shows that both were replaced.
  EXPECT_EQ(post.historyTexture(0)->descriptor().width, 640);
  EXPECT_EQ(post.historyTexture(1)->descriptor().height, 360);

  // Returns the effect to its starting state. TearDown disposes of it again, so a second call has
  // to be harmless.
  post.Dispose();
  EXPECT_EQ(post.sampleIndex(), 0);
  EXPECT_EQ(post.historyPingPong(), 0);
  EXPECT_TRUE(post.resetHistory());
  EXPECT_EQ(post.historyTexture(0), nullptr);
  EXPECT_EQ(post.historyTexture(1), nullptr);
  EXPECT_EQ(post.material(), nullptr);
}

TEST_F(AntiAliasingPostTest, TAASolverDilatesOnlyInPerspective) {
  SetMasks(AA, 0);
  RunPost();
  Camera* main = CameraWith("Main", "MainCamera", AntiAliasingType::TAA);
  // Returns the pass index of the first blit that uses the anti-aliasing shader. The seeding
  // copies of a first frame name no shader and are passed over; an empty string means the solver
  // never ran.
  auto solver = [&] {
    for (const auto& c : Commands("PostProcessing TAA"))
      if (c.find("AntiAliasing#") != std::string::npos) return c.substr(c.find('#') + 1);
    return std::string();
  };
  Frame({main});
  EXPECT_EQ(solver(), "4");
  // The same camera goes on to a second frame, so the projection is the only setting that changes
  // between the two checks.
  main->SetOrthographic(true);
  Frame({main});
  EXPECT_EQ(solver(), "5");
}

// A frame with the mask bit and a TAA volume, but nobody holding the pieces.
TEST_F(AntiAliasingPostTest, DormantInTheFrame) {
  // Both masks carry the bit and both cameras ask for TAA, but RunPost is not called, so the
  // driver holds nothing. Any of these lists in the trace would mean that the frame itself had
  // started to run the effects.
  SetMasks(AA, AA);
  Frame({CameraWith("Main", "MainCamera", AntiAliasingType::TAA), CameraWith("UI", "UICamera", AntiAliasingType::TAA)});
  for (const char* list : {"PostProcessing FXAA", "PostProcessing SMAA", "PostProcessing TAA", "DrawMotionVectorsMap"})
    EXPECT_FALSE(Recorded(list)) << list;
}

TEST(MotionVectorsTest, DrawModeFollowsTheMotionVectorsFlag) {
  // Uses the number instead of the constant, which pins the flag's value at 32. The combined case
  // shows that other bits do not disturb the test.
  EXPECT_EQ(MotionVectors::CalcMotionVectorsDrawMode(32), MotionVectorsMapDrawMode::On);
  EXPECT_EQ(MotionVectors::CalcMotionVectorsDrawMode(32 | 1), MotionVectorsMapDrawMode::On);
  EXPECT_EQ(MotionVectors::CalcMotionVectorsDrawMode(0), MotionVectorsMapDrawMode::Off);
  EXPECT_EQ(MotionVectors::CalcMotionVectorsDrawMode(1), MotionVectorsMapDrawMode::Off);
}

// Adds the motion pass to the driver and leaves the effect null, so no anti-aliasing records mix
// with those of the pass.
class MotionVectorsPassTest : public AntiAliasingPostTest {
 protected:
  void SetUp() override {
    AntiAliasingPostTest::SetUp();
    motion.SetDrawMode(MotionVectorsMapDrawMode::On);
    driver.motion = &motion;
  }
  MotionVectors motion;
};

TEST_F(MotionVectorsPassTest, EightHaltonJittersThenAgain) {
  // Sample i uses Halton index i + 1, less 0.5. For i = 3 the index is 4: base 2 gives 1/8, so x
  // is -0.375; base 3 gives 1/3 + 1/9 = 4/9, so y is -1/18. The ninth entry equals the first,
  // because the sample index wraps at eight.
  const Runtime::Vector2 expected[] = {{0.0f, -1.0f / 6},      {-0.25f, 1.0f / 6},   {0.25f, -7.0f / 18},
                                       {-0.375f, -1.0f / 18},  {0.125f, 5.0f / 18},  {-0.125f, -5.0f / 18},
                                       {0.375f, 1.0f / 18},    {-0.4375f, 7.0f / 18}, {0.0f, -1.0f / 6}};
  Camera* main = MakeCamera("Main", "MainCamera");
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    Frame({main});
    EXPECT_NEAR(motion.jitter().x, expected[i].x, 1e-6);
    EXPECT_NEAR(motion.jitter().y, expected[i].y, 1e-6);
    EXPECT_EQ(Reader().Global("_Jitter").empty(), false);
  }
}

TEST_F(MotionVectorsPassTest, TheFirstFrameIsItsOwnPrevious) {
  Camera* main = MakeCamera("Main", "MainCamera");
  Frame({main});
  // Read after the pass, which has already stored this frame's jitter for the next one.
  EXPECT_EQ(motion.previousJitter(), motion.jitter());
  const Runtime::Matrix4x4 first =
      MotionVectors::JitteredProjection(*main, motion.jitter()) * main->worldToCameraMatrix();
  EXPECT_EQ(motion.previousViewProjectionMatrix(), first);
  Frame({main});
  // The second frame stores its own jitter, (-0.25, 1/6), so the first sample's value must be
  // gone.
  EXPECT_NE(motion.previousJitter(), Runtime::Vector2(0.0f, -1.0f / 6));
}

TEST_F(MotionVectorsPassTest, JitteredProjections) {
  // Round sizes keep the shifts easy to follow: 2 * 0.25 / 200 = 0.0025 across and 2 * (-7/18) /
  // 100 = -7/900 up.
  Runtime::Screen::width = 200;
  Runtime::Screen::height = 100;
  Camera* camera = MakeCamera("Main", "MainCamera");
  // A 90 degree field of view makes tan 45° = 1, and the planes at 1 and 101 are 100 apart, so the
  // depth terms become -102/100 and -202/100.
  camera->SetFieldOfView(90.0f);
  camera->SetAspect(2.0f);
  camera->SetNearClipPlane(1.0f);
  camera->SetFarClipPlane(101.0f);
  const Runtime::Vector2 jitter{0.25f, -7.0f / 18};
  struct Entry {
    int column, row;
    float value;
  };
  // Perspective: 1 / (aspect tan 45°), 1 / tan 45°, the depth terms, and the shift 2 j / pixels.
  const Entry perspective[] = {{0, 0, 0.5f},         {1, 1, 1.0f},          {2, 2, -1.02f}, {3, 2, -2.02f},
                               {2, 3, -1.0f},        {2, 0, 0.0025f},       {2, 1, -7.0f / 900},
                               {3, 0, 0.0f},         {3, 1, 0.0f},          {3, 3, 0.0f}};
  const Runtime::Matrix4x4 p = MotionVectors::JitteredProjection(*camera, jitter);
  for (const Entry& e : perspective) EXPECT_NEAR(p[e.column][e.row], e.value, 1e-6) << e.column << "," << e.row;
  // Orthographic over 10 x 5 half-extents, moved by 0.025 and -7/180 world units.
  camera->SetOrthographic(true);
  camera->SetOrthographicSize(5.0f);
  // The shift now sits in the translation column with its sign reversed: -0.025 / 10 = -0.0025 and
  // (7/180) / 5 = 7/900. The bottom-right 1 replaces the perspective divide.
  const Entry orthographic[] = {{0, 0, 0.1f},  {1, 1, 0.2f},          {2, 2, -0.02f},
                                {3, 2, -1.02f}, {3, 0, -0.0025f},      {3, 1, 7.0f / 900},
                                {2, 0, 0.0f},  {2, 1, 0.0f},          {3, 3, 1.0f}};
  const Runtime::Matrix4x4 o = MotionVectors::JitteredProjection(*camera, jitter);
  for (const Entry& e : orthographic) EXPECT_NEAR(o[e.column][e.row], e.value, 1e-6) << e.column << "," << e.row;
}

TEST_F(MotionVectorsPassTest, DrawsOnlyForTheMainCameraWithRGHalf) {
  struct Case {
    const char* name;
    const char* tag;
    MotionVectorsMapDrawMode mode;
    bool rgHalf;
    bool drawn;
  };
  // One row draws, and each of the others breaks a single condition of Execute: the camera kind,
  // the draw mode or the texture format.
  const Case cases[] = {
      {"main camera", "MainCamera", MotionVectorsMapDrawMode::On, true, true},
      {"UI camera", "UICamera", MotionVectorsMapDrawMode::On, true, false},
      {"draw mode off", "MainCamera", MotionVectorsMapDrawMode::Off, true, false},
      {"no RGHalf", "MainCamera", MotionVectorsMapDrawMode::On, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Runtime::GpuCapabilities caps;
    if (!c.rgHalf) caps.renderTextureFormats &= ~(1ull << static_cast<int>(Runtime::RenderTextureFormat::RGHalf));
    // Set in every case, including the supported ones, so the outcome does not depend on the order
    // of the rows.
    Runtime::SystemInfo::SetCapabilities(caps);
    RenderTextures::ClearSystemInfoCache();
    motion.SetDrawMode(c.mode);
    Camera* camera = MakeCamera(c.name, c.tag);
    Frame({camera});
    EXPECT_EQ(Recorded("DrawMotionVectorsMap"), c.drawn);
    camera->gameObject()->SetActive(false);
  }
}

TEST_F(MotionVectorsPassTest, DrawsTheOpaquesWithBothTagsAndTheirMotion) {
  // The three shaders separate tag from queue: Moving and Unlit differ in tag but share the opaque
  // queue 2000, while MovingGlass has the right tag in the transparent queue 3000 and must be left
  // out.
  Runtime::Shader* moving = MakeShader("Moving", {"MotionVectors"}, 2000);
  Runtime::Shader* unlit = MakeShader("Unlit", {"SRPDefaultUnlit"}, 2000);
  Runtime::Shader* glass = MakeShader("MovingGlass", {"MotionVectors"}, 3000);
  MakeRenderer("Car", moving);
  MakeRenderer("Sign", unlit);
  MakeRenderer("Window", glass);
  Frame({MakeCamera("Main", "MainCamera")});
  // On the first frame the previous jitter equals the current one. The draw counts two renderers,
  // the car and the sign, and the texture has no depth bits.
  EXPECT_EQ(Commands("DrawMotionVectorsMap"), (std::vector<std::string>{
      "TEMP _CameraMotionVectorsTexture 1334x768 RGHalf d0",
      "GLOBAL _PreviousViewProjectionMatrix = matrix(0.000000, 0.000000, -0.600180)",
      "GLOBAL _PreviousJitter = (0.000000, -0.166667, 0.000000, 0.000000)",
      "GLOBAL _Jitter = (0.000000, -0.166667, 0.000000, 0.000000)",
      "DRAW 2 opaque sort 59 layers 0xffffffff rendering 0xe1",
  }));
  std::vector<std::string> draws;
  for (const auto& d : Reader().DrawsIn("Main", "DrawMotionVectorsMap")) draws.push_back(d.renderer + ":" + d.passTag);
  // Sorted so that the comparison does not depend on the order in which the renderers were drawn.
  std::sort(draws.begin(), draws.end());
  EXPECT_EQ(draws, (std::vector<std::string>{"Car:MotionVectors", "Sign:SRPDefaultUnlit"}));

  // Uses the context left by the frame above to look at the drawing settings directly, since the
  // trace does not show the tag order or the per-object data.
  PipelineContext& context = Forward().context();
  const Runtime::DrawingSettings drawing = motion.CreateDrawingSettings(context);
  EXPECT_EQ(drawing.perObjectData, Runtime::PerObjectData::MotionVectors);
  EXPECT_EQ(drawing.sortingSettings.criteria, Runtime::SortingCriteria::CommonOpaque);
  ASSERT_EQ(drawing.passCount(), 2);
  EXPECT_EQ(drawing.GetShaderPassName(0).name(), "MotionVectors");
  EXPECT_EQ(drawing.GetShaderPassName(1).name(), "SRPDefaultUnlit");
}

}  // namespace
}  // namespace PostTest
