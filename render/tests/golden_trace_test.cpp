// The sample scenes' frame traces against the texts under golden/, on the
// default device profile and a fake clock. RENDER_GOLDEN_UPDATE=1 writes
// the files anew; a reviewer reads the change in the commit.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "render/features/water_wave.h"
#include "render/features/snapshot.h"
#include "render/pipeline/cameras.h"
#include "render/pipeline/features.h"
#include "render/pipeline/pipeline_asset.h"
#include "render/pipeline/pipeline_project.h"
#include "render/pipeline/pipeline_util.h"
#include "render/pipeline/srp_engine.h"
#include "render/samples/sample_scene.h"
#include "runtime/render/light.h"
#include "runtime/render/render_pipeline.h"
#include "runtime/render/system_info.h"
#include "runtime/scene/layers.h"
#include "runtime/tests/test_engine.h"

namespace {

using namespace Qel::Rendering::SRP;
using Runtime::Graphics;
using Runtime::RenderDevice;
using Runtime::TraceReader;

std::filesystem::path GoldenDir() { return std::filesystem::path(__FILE__).parent_path() / "golden"; }

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A unified diff of the two texts, by the system's diff.
std::string Diff(const std::string& expected, const std::string& actual) {
  const auto dir = std::filesystem::temp_directory_path();
  const auto a = dir / "golden_expected.trace", b = dir / "golden_actual.trace";
  std::ofstream(a, std::ios::binary) << expected;
  std::ofstream(b, std::ios::binary) << actual;
  std::string out;
  const std::string command = "diff -u '" + a.string() + "' '" + b.string() + "'";
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

class GoldenTraceTest : public RuntimeTest::EngineTest {
 protected:
  void SetUp() override {
    SRPEngine::ResetForTests();
    Graphics::Reset();
    RenderDevice::Reset();
    Features::Instance().Dispose();
    Features::Instance().Initialize();
    Cameras::Reset();
    SystemInfos::Reset();
    Runtime::RenderSettings::Reset();
    Runtime::SystemInfo::SetCapabilities(Runtime::GpuCapabilities{});
    // The asset the client ships with.
    project = LoadPipelineProjectSettingsFile(std::filesystem::path(GAME_SAMPLE_PROJECT_DIR) / "render_pipeline.json");
    asset = project.renderPipeline.Get();
    ASSERT_NE(asset, nullptr);
    Samples::InstallBuiltinShaders(*asset);
    Graphics::SetRenderPipelineAsset(asset);
    SRPEngine::StartUpEngine();
  }
  void TearDown() override {
    Samples::Destroy(scene);
    SRPEngine::ResetForTests();
    Graphics::Reset();
    RenderDevice::Reset();
    Cameras::Reset();
    SystemInfos::Reset();
    Runtime::RenderSettings::Reset();
    RuntimeTest::EngineTest::TearDown();
  }
  // Warms up, then traces one frame at the Full level.
  std::string TraceOf(int warmUp) {
    RenderDevice::SetLevel(Runtime::TraceLevel::Summary);
    for (int i = 0; i < warmUp; ++i) Graphics::RenderFrame(scene.cameras);
    RenderDevice::SetLevel(Runtime::TraceLevel::Full);
    Graphics::RenderFrame(scene.cameras);
    return RenderDevice::lastFrame().Text();
  }
  void Check(const std::string& file, const std::string& actual) {
    const auto path = GoldenDir() / file;
    if (const char* update = std::getenv("RENDER_GOLDEN_UPDATE"); update && std::string(update) == "1") {
      std::filesystem::create_directories(path.parent_path());
      std::ofstream(path, std::ios::binary) << actual;
      return;
    }
    ASSERT_TRUE(std::filesystem::exists(path)) << path << " is missing; RENDER_GOLDEN_UPDATE=1 writes it";
    const std::string expected = ReadFile(path);
    EXPECT_TRUE(expected == actual) << Diff(expected, actual);
  }

  PipelineProjectSettings project;
  QelRenderPipelineAsset* asset = nullptr;
  Samples::SampleScene scene;
};

// The main camera's bloom: the pyramid, then the uber pass drawing the
// picture onto the screen as the main camera's final blit; the UI camera
// draws over it and blits nothing.
TEST_F(GoldenTraceTest, MainAndUI) {
  scene = Samples::BuildMainAndUI();
  const std::string text = TraceOf(3);
  const auto end = text.rfind("END");
  ASSERT_NE(end, std::string::npos);
  EXPECT_NE(text.find("<screen>=Hidden/PostProcessing/Uber#0(", end), std::string::npos) << text.substr(end);
  EXPECT_NE(text.find("[Main] PostPosing Bloom: TEMP _BloomMipDown0"), std::string::npos);
  EXPECT_EQ(text.find("[UICamera] FinalBlit"), std::string::npos);
  const auto& trace = RenderDevice::lastFrame();
  EXPECT_TRUE(trace.unsubmitted().empty());
  EXPECT_TRUE(TraceReader(trace).Temporaries().leaks.empty());
  Check("main_ui.trace", text);
}

// "main + UI" with the layer-draw features: the heroes' outline and scene
// planar shadow, and the projected shadow of Hero0 with its casters,
// receivers and the texture given back before the camera ends.
TEST_F(GoldenTraceTest, LayerFeatures) {
  scene = Samples::BuildMainAndUI();
  Samples::AddLayerFeatures(scene);
  engine->RunFrame();  // the shadow projector takes its place by Hero0
  const std::string text = TraceOf(3);
  for (const char* list : {"Outline", "ScenePlanarShadow", "ShadowProjectCasters", "ShadowProjectReceivers"})
    EXPECT_NE(text.find(std::string("[Main] ") + list + ": DRAW"), std::string::npos) << list;
  EXPECT_NE(text.find("RELEASE _ProjectionShadowTexture"), std::string::npos);
  const auto& trace = RenderDevice::lastFrame();
  EXPECT_TRUE(trace.unsubmitted().empty());
  EXPECT_EQ(trace.Count(Runtime::TraceKind::Refused), 0);
  for (const auto& line : TraceReader(trace).Lines(Runtime::TraceKind::AutoRelease))
    EXPECT_EQ(line.find("_ProjectionShadowTexture"), std::string::npos) << line;
  Check("layer_features.trace", text);
  Runtime::LayerMask::ResetLayerNames();
}

// One second into a water wave on the main camera: the uber pass writes the
// next intermediate, the wave ripples it, and the draw pass's final blit
// brings both to the screen in the UI camera.
TEST_F(GoldenTraceTest, MainAndUIWave) {
  scene = Samples::BuildMainAndUI();
  Samples::AddPostEffects(scene);
  RenderDevice::SetLevel(Runtime::TraceLevel::Summary);
  Graphics::RenderFrame(scene.cameras);
  auto* wave = scene.cameras.front()->gameObject()->GetComponent<WaterWaveCom>();
  ASSERT_NE(wave, nullptr);
  wave->StartWave(1, 0, 2, 2.5f, 20);
  for (int i = 0; i < 10; ++i) {
    engine->RunFrame();
    Graphics::RenderFrame(scene.cameras);
  }
  const std::string text = TraceOf(0);
  const auto end = text.rfind("END");
  ASSERT_NE(end, std::string::npos);
  EXPECT_NE(text.find("<screen>=Hidden/FinalBlit#0(Hidden/WaterWave#-1(Hidden/PostProcessing/Uber#-1(", end),
            std::string::npos)
      << text.substr(end);
  const auto& trace = RenderDevice::lastFrame();
  EXPECT_TRUE(trace.unsubmitted().empty());
  EXPECT_EQ(trace.Count(Runtime::TraceKind::Refused), 0);
  Check("main_ui_wave.trace", text);
}

// "main + UI" with the pond as a reflective water and a blurred snapshot of
// the main camera: the water's texture taken, drawn into by the mirrored
// rocks and given back; the grab; the snapshot's two blits.
TEST_F(GoldenTraceTest, ScreenFeatures) {
  scene = Samples::BuildMainAndUI();
  Samples::AddReflectiveWater(scene);
  auto* snapshotShader = Runtime::New<Runtime::Shader>("Qel/Snapshot");
  auto* picture = Runtime::New<Runtime::RenderTexture>(Runtime::RenderTextureDesc{}, "SnapshotPicture");
  Runtime::Camera* main = scene.cameras.front();
  main->gameObject()->SetActive(false);
  auto* snapshot = main->gameObject()->AddComponent<SnapshotCom>();
  snapshot->SetRenderTexture(picture);
  main->gameObject()->SetActive(true);
  RenderDevice::WatchMaterialFloat("_Offsets");
  const std::string text = TraceOf(3);
  EXPECT_NE(text.find("_WaterRefelctionTexture0"), std::string::npos);
  EXPECT_NE(text.find("[Main] Reflection: DRAW"), std::string::npos);
  EXPECT_NE(text.find("[Main] GrabFeature: BLIT"), std::string::npos);
  const auto& trace = RenderDevice::lastFrame();
  EXPECT_EQ(trace.Count(Runtime::TraceKind::Refused), 0);
  EXPECT_TRUE(trace.unsubmitted().empty());
  int snapshotBlits = 0;
  for (const auto& pass : TraceReader(trace).Passes())
    if (pass.buffer == "Snapshot" && pass.kind == "BLIT") ++snapshotBlits;
  EXPECT_EQ(snapshotBlits, 2);
  Check("screen_features.trace", text);
  Runtime::Object::DestroyImmediate(snapshotShader);
}

// "main + UI" with the height fog, the gradient sky and the cloud layer,
// then the first frame after a background dome is enabled, whose sky step
// draws the dome instead of the engine sky.
TEST_F(GoldenTraceTest, SceneFeatures) {
  scene = Samples::BuildMainAndUI();
  Samples::AddSceneFeatures(scene);
  RenderDevice::SetLevel(Runtime::TraceLevel::Summary);
  for (int i = 0; i < 3; ++i) {
    engine->RunFrame();  // the sky and clouds refresh and submit each frame
    Graphics::RenderFrame(scene.cameras);
  }
  RenderDevice::SetLevel(Runtime::TraceLevel::Full);
  engine->RunFrame();
  Graphics::RenderFrame(scene.cameras);
  std::string text = RenderDevice::lastFrame().Text();
  EXPECT_NE(text.find("[Main] Hight Fog: BLIT"), std::string::npos);
  EXPECT_NE(text.find("[Main] SKY GradientSky"), std::string::npos);
  EXPECT_NE(text.find("DrawMesh #0 SRPDefaultUnlit Cloud"), std::string::npos);
  EXPECT_EQ(text.find("DrawSkybox"), std::string::npos);

  Samples::AddBackgroundDome(scene);
  engine->RunFrame();
  Graphics::RenderFrame(scene.cameras);
  const std::string withDome = RenderDevice::lastFrame().Text();
  EXPECT_NE(withDome.find("[Main] DrawSkybox: MESH"), std::string::npos);
  EXPECT_EQ(withDome.find("[Main] SKY"), std::string::npos);
  const auto& trace = RenderDevice::lastFrame();
  EXPECT_TRUE(trace.unsubmitted().empty());
  EXPECT_EQ(trace.Count(Runtime::TraceKind::Refused), 0);
  Check("scene_features.trace", text + withDome);
}

TEST_F(GoldenTraceTest, Loading) {
  scene = Samples::BuildLoading();
  const std::string text = TraceOf(3);
  EXPECT_EQ(text.find("CopyDetphMap"), std::string::npos);
  Check("loading.trace", text);
}

}  // namespace
