// A steady frame of culling and drawing allocates nothing at the Off and
// Summary trace levels: results, draw lists, draw lines and records reuse
// the storage of earlier frames. This binary counts every operator new.
#include <gtest/gtest.h>

#include "bench/counting_allocator.h"
#include "runtime/scene/game_object.h"
#include "runtime/render/light.h"
#include "runtime/render/render_pipeline.h"
#include "runtime/render/shader_property_ids.h"
#include "runtime/render/tests/render_fixture.h"
#include "runtime/scene/transform.h"

namespace {

using namespace Runtime;

// Per camera: cull, opaques, the sky and transparents, and a pooled buffer
// with a keyword, a global array, a mesh draw and a dispatch.
class SceneFramePipeline : public RenderPipeline {
 public:
  // The three pointers are kept as given and nothing here deletes them, so the objects must
  // outlive the pipeline.
  SceneFramePipeline(Mesh* quad, Material* blit, ComputeShader* compute)
      : quad_(quad), blit_(blit), compute_(compute) {}
  // Each camera gets its own cull, draw lists, buffer and Submit, so with two cameras every kind
  // of storage is used twice a frame. The counts the test expects follow from this body.
  void Render(RenderContext& context, std::span<Camera* const> cameras) override {
    for (Camera* camera : cameras) {
      BeginCameraRendering(context, camera);
      CullingParameters p;
      if (!camera->TryGetCullingParameters(p)) continue;
      const CullingResults results = context.Cull(p);
      SortingSettings opaque(camera);
      opaque.criteria = SortingCriteria::CommonOpaque;
      DrawingSettings drawing(ShaderTagId("Forward"), opaque);
      // Slot 1 adds a second tag beside Forward. SRPDefaultUnlit picks passes without a LightMode
      // tag, such as the test shader's Unlit pass, so one renderer can give two pass draws.
      drawing.SetShaderPassName(1, ShaderTagId("SRPDefaultUnlit"));
      context.DrawRenderers(results, drawing, FilteringSettings(RenderQueueRange::opaque()), "Opaques");
      context.DrawSkybox(camera);
      // Only the sort criteria changes, so the transparent list keeps the same two pass tags.
      drawing.sortingSettings.criteria = SortingCriteria::CommonTransparent;
      context.DrawRenderers(results, drawing, FilteringSettings(RenderQueueRange::transparent()), "Transparents");
      // A pooled buffer, as the pipeline's passes take them.
      CommandBuffer* cmd = CommandBufferPool::Get("Setup Light Constants");
      cmd->EnableShaderKeyword("_MIXED_LIGHTING_SUBTRACTIVE");
      cmd->SetGlobalVectorArray(arrayId_, colors_);
      cmd->DrawMesh(quad_, Matrix4x4(1.0f), blit_, 0, 0);
      cmd->DispatchCompute(compute_, 0, 42, 48, 1);
      // Executed before Release, since a buffer back in the pool may be handed out by a later Get.
      context.ExecuteCommandBuffer(*cmd);
      CommandBufferPool::Release(cmd);
      // Draw lists are recorded at Submit and not at DrawRenderers, so this has to come before the
      // camera ends.
      context.Submit();
      EndCameraRendering(context, camera);
    }
  }

 private:
  Mesh* quad_;
  Material* blit_;
  ComputeShader* compute_;
  // Looked up once, at construction: PropertyToID builds a std::string key on every call, known
  // name or not, and a key of this length may need heap storage, which would count against every
  // frame.
  int arrayId_ = ShaderPropertyIds::PropertyToID("_AdditionalLightsColor");
  std::vector<Vector4> colors_ = std::vector<Vector4>(32, Vector4(1.0f));
};

class SceneFrameAsset : public RenderPipelineAsset {
  RUNTIME_OBJECT(SceneFrameAsset, RenderPipelineAsset)
 public:
  SceneFrameAsset(Mesh* quad, Material* blit, ComputeShader* compute)
      : RenderPipelineAsset("scene"), quad_(quad), blit_(blit), compute_(compute) {}
  std::unique_ptr<RenderPipeline> CreatePipeline() override {
    // This allocates, so it has to happen before the counted frames; the warm-up frames leave room
    // for a pipeline made on first use.
    return std::make_unique<SceneFramePipeline>(quad_, blit_, compute_);
  }

 private:
  Mesh* quad_;
  Material* blit_;
  ComputeShader* compute_;
};

using SteadyFrameTest = RenderTest::RenderFixture;

TEST_F(SteadyFrameTest, CullingAndDrawingAllocateNothingOnceWarmAtOffAndSummary) {
  auto* lit = New<Shader>("Lit");
  lit->AddPass({"Forward", {{"LightMode", "Forward"}}});
  lit->AddPass({"Unlit", {}});
  auto* opaque = New<Material>(lit);
  opaque->SetName("opaque");
  auto* glass = New<Material>(lit);
  glass->SetName("glass");
  // Queue 3000 puts glass in the transparent range, so the scene feeds both draw lists.
  glass->SetRenderQueue(3000);
  glass->EnableKeyword("_FADE");
  for (int i = 0; i < 200; ++i) {
    auto* go = GameObject::Create("renderer " + std::to_string(i));
    // Layers cycle through 0 to 3, so the UI camera's mask, layer 2 alone, admits 50 of the 200
    // renderers.
    go->SetLayer(i % 4);
    // A grid of 20 columns and 10 rows: i = 0 sits at (-10, 0, 5) and i = 199 at (9, 0, 14).
    const Vector3 position(static_cast<float>(i % 20) - 10.0f, 0.0f, 5.0f + static_cast<float>(i / 20));
    go->transform()->SetPosition(position);
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetBounds(Bounds::FromCenterSize(position, Vector3(1.0f)));
    r->SetSharedMaterial(i % 3 == 0 ? glass : opaque);
    r->SetRenderingLayerMask(1u << (i % 3));
  }
  for (int i = 0; i < 8; ++i) {
    auto* light = GameObject::Create("light " + std::to_string(i))->AddComponent<Light>();
    light->SetType(i == 0 ? LightType::Directional : LightType::Point);
    light->transform()->SetPosition({static_cast<float>(i) * 3.0f, 0.0f, 10.0f});
  }
  auto* sky = New<Material>();
  sky->SetName("Sky");
  RenderSettings::SetSkybox(sky);
  auto* quad = New<Mesh>("Fullscreen Quad");
  auto* blit = New<Material>();
  blit->SetName("FinalBlit");
  auto* compute = New<ComputeShader>("CopyDepth");
  compute->AddKernel("CSCopyDepth");
  Graphics::SetRenderPipelineAsset(New<SceneFrameAsset>(quad, blit, compute));
  auto* main = GameObject::Create("Main")->AddComponent<Camera>();
  auto* ui = GameObject::Create("UI")->AddComponent<Camera>();
  ui->SetCullingMask(1 << 2);
  Camera* cameras[] = {main, ui};

  for (TraceLevel level : {TraceLevel::Off, TraceLevel::Summary}) {
    RenderDevice::SetLevel(level);
    // Warmed up again for each level, because Summary may record into storage that the frames at
    // Off never filled.
    for (int warm = 0; warm < 4; ++warm) Graphics::RenderFrame(cameras);
    const long before = Bench::Allocations();
    for (int frame = 0; frame < 10; ++frame) Graphics::RenderFrame(cameras);
    EXPECT_EQ(Bench::Allocations() - before, 0) << "at level " << static_cast<int>(level);
    // Two lists for each of two cameras make 4; the mesh draw and the sky do not add to this kind.
    // The counts are expected at Off too, and they prove that the frames without allocations still
    // did their work.
    EXPECT_EQ(RenderDevice::lastFrame().Count(TraceKind::Draw), 4);
    EXPECT_EQ(RenderDevice::lastFrame().Count(TraceKind::Dispatch), 2);
  }
}

TEST_F(SteadyFrameTest, AMaterialWrittenEveryFrameRecordsWithoutAllocatingOnceItsLogIsFull) {
  auto* material = New<Material>();
  // Both ids are resolved before counting starts, so the table's own strings and nodes stay out of
  // the measurement.
  const int matrixId = ShaderPropertyIds::PropertyToID("_ProjectionMatrix");
  const int textureId = ShaderPropertyIds::PropertyToID("_Texture");
  auto* texture = New<Texture2D>(2, 2);
  // Longer names than a string keeps in place, so each record owns storage.
  for (std::size_t i = 0; i < Material::kMaxWrites; ++i) material->SetMatrix(matrixId, Matrix4x4(1.0f));
  material->SetTexture(textureId, texture);
  const long before = Bench::Allocations();
  for (std::size_t i = 0; i < Material::kMaxWrites * 3; ++i) {
    material->SetMatrix(matrixId, Matrix4x4(static_cast<float>(i)));
    if (i % 7 == 0) material->SetTexture(textureId, texture);
  }
  EXPECT_EQ(Bench::Allocations() - before, 0);
  // Holds only while the loop's last index is not a multiple of 7, as the texture would otherwise
  // be written last. A kMaxWrites of 5 would end at index 14 and break it.
  EXPECT_EQ(material->writes().back().name, "_ProjectionMatrix");
}

TEST_F(SteadyFrameTest, ShortAndLongNamesWrittenFromTheStartStopAllocatingOnceTheLogHasTurnedOver) {
  auto* material = New<Material>();
  // Names a string keeps in place beside names that need storage of their own.
  const char* names[] = {"_A", "_EnableSilhouette", "_B", "_C", "_DegradedRectangles", "_D", "_E"};
  const auto writeAll = [&] {
    for (const char* name : names) material->SetFloat(name, 1.0f);
  };
  // Each round writes seven names, so kMaxWrites rounds write seven times the log's limit before
  // counting starts.
  for (std::size_t i = 0; i < Material::kMaxWrites; ++i) writeAll();
  const long before = Bench::Allocations();
  for (std::size_t i = 0; i < Material::kMaxWrites; ++i) writeAll();
  EXPECT_EQ(Bench::Allocations() - before, 0);
}

TEST_F(SteadyFrameTest, ASameSizePoseBakeAllocatesNothing) {
  auto* shared = New<Mesh>("Body");
  std::vector<Vector3> vertices(300, Vector3(1.0f));
  std::vector<int> triangles;
  // The last start index is 297, giving 100 triangles that use each of the 300 vertices once.
  for (int i = 0; i + 2 < 300; i += 3) triangles.insert(triangles.end(), {i, i + 1, i + 2});
  shared->SetVertices(vertices);
  shared->SetNormals(std::vector<Vector3>(300, Vector3(0, 0, 1)));
  shared->SetUVs(0, std::vector<Vector2>(300, Vector2(0.5f)));
  shared->SetTriangles(triangles);
  auto* renderer = GameObject::Create("Hero")->AddComponent<SkinnedMeshRenderer>();
  renderer->SetSharedMesh(shared);
  auto* baked = New<Mesh>("Baked");
  // The first bake may allocate, as it gives the empty target its storage; only the repeats at the
  // same size are counted.
  renderer->BakeMesh(baked);
  const long before = Bench::Allocations();
  for (int pose = 0; pose < 20; ++pose) renderer->BakeMesh(baked);
  EXPECT_EQ(Bench::Allocations() - before, 0);
  // Guards against a bake that allocates nothing because it writes nothing.
  EXPECT_EQ(baked->vertexCount(), 300);
}

}  // namespace
