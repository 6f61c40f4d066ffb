// What the pipeline draws with besides culling: lights and render settings,
// compute dispatches and GPU buffers, mesh and procedural draws, global
// arrays, transient DrawMesh renderers, renderer visibility over a frame,
// meshes uploaded for good, and what the trace reader gives back.
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/scene/game_object.h"
#include "runtime/log.h"
#include "runtime/render/light.h"
#include "runtime/render/render_pipeline.h"
#include "runtime/render/shader_property_ids.h"
#include "runtime/render/tests/render_fixture.h"
#include "runtime/scene/transform.h"

namespace {

using namespace Runtime;

// Culls every camera with its own parameters and runs `perCamera` inside it.
class CullingPipeline : public RenderPipeline {
 public:
  // May be left empty: the pipeline then only culls and submits.
  std::function<void(RenderContext&, Camera*, const CullingResults&)> perCamera;
  // The order matters to the tests. The callback runs after culling and before Submit, so what it
  // queues is executed for that camera, while anything queued from the end-of-camera event comes
  // after the submit.
  void Render(RenderContext& context, std::span<Camera* const> cameras) override {
    for (Camera* camera : cameras) {
      BeginCameraRendering(context, camera);
      CullingParameters p;
      // A camera that yields no culling parameters still gets its callback, with empty results
      // instead of being skipped.
      const CullingResults results = camera->TryGetCullingParameters(p) ? context.Cull(p) : CullingResults();
      if (perCamera) perCamera(context, camera, results);
      // A callback may already have submitted in order to catch the errors itself. Work done there
      // is not repeated by this call: the refused-command tests count each refusal once.
      context.Submit();
      EndCameraRendering(context, camera);
    }
  }
};

class CullingAsset : public RenderPipelineAsset {
  RUNTIME_OBJECT(CullingAsset, RenderPipelineAsset)
 public:
  CullingAsset() : RenderPipelineAsset("culling") {}
  // The callback is copied into the pipeline when it is created, so changing the asset's callback
  // afterwards does not reach a pipeline that already exists.
  std::unique_ptr<RenderPipeline> CreatePipeline() override {
    auto pipeline = std::make_unique<CullingPipeline>();
    pipeline->perCamera = perCamera;
    return pipeline;
  }
  std::function<void(RenderContext&, Camera*, const CullingResults&)> perCamera;
};

class RenderGainsTest : public RenderTest::RenderFixture {
 protected:
  // A camera at the origin looking down +z.
  Camera* MakeCamera(const char* name, int cullingMask = -1) {
    auto* go = GameObject::Create(name);
    auto* camera = go->AddComponent<Camera>();
    // The default mask of -1 has all bits set, so the camera sees every layer.
    camera->SetCullingMask(cullingMask);
    return camera;
  }
  // The renderer has no mesh. It is culled by a unit box set by hand around its position, and that
  // box does not move with the transform later.
  MeshRenderer* MakeRenderer(const char* name, Vector3 position, int layer = 0) {
    auto* go = GameObject::Create(name);
    go->SetLayer(layer);
    go->transform()->SetPosition(position);
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetBounds(Bounds::FromCenterSize(position, Vector3(1.0f)));
    return r;
  }
  // The callback is stored before the asset is made current, so that the pipeline created from it
  // gets the copy. Tests capture their locals by reference, so no frame may be rendered once the
  // test body has ended.
  CullingAsset* Install(std::function<void(RenderContext&, Camera*, const CullingResults&)> perCamera = {}) {
    auto* asset = New<CullingAsset>();
    asset->perCamera = std::move(perCamera);
    Graphics::SetRenderPipelineAsset(asset);
    return asset;
  }
};

TEST_F(RenderGainsTest, ALightsFinalColourIsColourTimesIntensityLinearisedWhenAsked) {
  auto* light = GameObject::Create("sun")->AddComponent<Light>();
  light->SetColor({0.5f, 1.0f, 0.0f, 1.0f});
  light->SetIntensity(2.0f);
  // Intensity scales alpha along with the colour: (0.5, 1, 0, 1) times 2 gives (1, 2, 0, 2).
  EXPECT_EQ(light->finalColor(), (Color{1.0f, 2.0f, 0.0f, 2.0f}));
  Graphics::lightsUseLinearIntensity = true;
  const Color linear = light->finalColor();
  // The colour is linearised first and then multiplied: 0.5 becomes about 0.214, times 2 is about
  // 0.428. Multiplying first would linearise 1.0 and give 1.
  EXPECT_NEAR(linear.r, 2.0f * 0.2140411f, 1e-5f);
  // Full green is 1 in both colour spaces, so only the intensity shows.
  EXPECT_FLOAT_EQ(linear.g, 2.0f);
  EXPECT_NEAR(LinearToGammaSpace(GammaToLinearSpace(0.3f)), 0.3f, 1e-6f);
}

TEST_F(RenderGainsTest, RenderSettingsKeepTheSunAndEverySkyWriteAndTheSkyDrawNamesIt) {
  auto* light = GameObject::Create("sun")->AddComponent<Light>();
  RenderSettings::SetSun(light);
  EXPECT_EQ(RenderSettings::sun(), light);
  RenderSettings::ambientProbe(0, 0) = 0.25f;
  EXPECT_FLOAT_EQ(RenderSettings::ambientProbe(0, 0), 0.25f);
  auto* gradient = New<Material>();
  gradient->SetName("GradientSky");
  RenderSettings::SetSkybox(gradient);
  RenderSettings::SetSkybox(nullptr);
  RenderSettings::SetSkybox(gradient);
  // Each write is logged, also the null one and the return to a sky set before.
  EXPECT_EQ(RenderSettings::skyboxWrites(), (std::vector<std::string>{"GradientSky", "", "GradientSky"}));
  // A sky set every frame: the log keeps its bound and its storage.
  for (std::size_t i = 0; i < RenderSettings::kMaxSkyboxWrites; ++i) RenderSettings::SetSkybox(gradient);
  EXPECT_EQ(RenderSettings::skyboxWrites().size(), RenderSettings::kMaxSkyboxWrites);
  // Three writes were in the log before the loop added a full log's worth, so exactly three had to
  // go.
  EXPECT_EQ(RenderSettings::droppedSkyboxWrites(), 3u);
  RenderSettings::SetSkybox(nullptr);
  EXPECT_EQ(RenderSettings::skyboxWrites().size(), RenderSettings::kMaxSkyboxWrites);
  EXPECT_EQ(RenderSettings::droppedSkyboxWrites(), 4u);
  EXPECT_EQ(RenderSettings::skyboxWrites().back(), "");
  // The newest write is at the back and the oldest are the ones dropped. The front is one of the
  // gradient writes from the loop.
  EXPECT_EQ(RenderSettings::skyboxWrites().front(), "GradientSky");
  // The last write was null, and the sky draw names the skybox that is set when the frame is
  // rendered, so the gradient has to be put back first.
  RenderSettings::SetSkybox(gradient);

  Install([](RenderContext& context, Camera* camera, const CullingResults&) { context.DrawSkybox(camera); });
  Camera* cameras[] = {MakeCamera("Main")};
  Graphics::RenderFrame(cameras);
  EXPECT_EQ(TraceReader(RenderDevice::lastFrame()).Lines(TraceKind::Sky), std::vector<std::string>{"GradientSky"});

  Object::DestroyImmediate(light);
  // The settings only refer to the sun: destroying the light makes the getter answer null.
  EXPECT_EQ(RenderSettings::sun(), nullptr);
}

TEST_F(RenderGainsTest, AGraphicsBufferRefusesMoreThanItsCapacityAndWritesNothing) {
  // Four elements of 16 bytes make 64 bytes, just what four Vector4 of four floats fill.
  auto* buffer = New<GraphicsBuffer>(4, 16);
  buffer->SetName("lights");
  const std::vector<Vector4> four(4, Vector4(1.0f));
  EXPECT_TRUE(buffer->SetData(four));
  EXPECT_EQ(buffer->bytes().size(), 64u);

  LogCapture log;
  const std::vector<Vector4> five(5, Vector4(2.0f));
  EXPECT_FALSE(buffer->SetData(five));
  // Five Vector4 take 80 bytes against a capacity of 64. The error line names the buffer and both
  // sizes.
  EXPECT_TRUE(log.Has(LogType::Error, "[GraphicsBuffer] SetData refused: 80 bytes do not fit in lights (4 x 16 bytes)"));
  ASSERT_EQ(buffer->bytes().size(), 64u);
  float first;
  std::memcpy(&first, buffer->bytes().data(), sizeof first);
  // The refused data was all 2.0, so a first float of 1.0 shows that not even the part that would
  // have fit was written. The float is copied out because the buffer holds raw bytes.
  EXPECT_EQ(first, 1.0f);

  buffer->Release();
  // The same four vectors fitted before. After Release the call is refused for another reason,
  // with its own error line.
  EXPECT_FALSE(buffer->SetData(four));
  EXPECT_TRUE(log.Has(LogType::Error, "[GraphicsBuffer] SetData refused: lights was released"));
}

TEST_F(RenderGainsTest, DispatchesAreRecordedWithTheirKernelAndGroupsAndUnknownKernelsRefused) {
  auto* copy = New<ComputeShader>("CopyDepth");
  const int kernel = copy->AddKernel("CSCopyDepth");
  EXPECT_EQ(copy->FindKernel("CSCopyDepth"), kernel);
  {
    // The inner scope limits this capture to the failed lookup, which returns -1 and also logs an
    // error.
    LogCapture log;
    EXPECT_EQ(copy->FindKernel("Missing"), -1);
    EXPECT_TRUE(log.Has(LogType::Error, "[ComputeShader] CopyDepth has no kernel Missing"));
  }
  auto* target = New<RenderTexture>(RenderTextureDesc{.width = 64, .height = 32}, "_DepthMap");
  ASSERT_TRUE(target->Create());

  Install([&](RenderContext& context, Camera*, const CullingResults&) {
    CommandBuffer cmd("GPUDepthCopy");
    cmd.SetComputeTextureParam(copy, kernel, ShaderPropertyIds::PropertyToID("_DestTex"), TargetId::Texture(target));
    cmd.DispatchCompute(copy, kernel, 42, 48, 1);
    // Only one kernel was added, so index 7 does not exist. Recording the command raises nothing
    // the test looks for; the refusal is expected from its execution.
    cmd.DispatchCompute(copy, 7, 1, 1, 1);
    LogCapture refused;
    context.ExecuteCommandBuffer(cmd);
    // Submitted here instead of by the pipeline, because the capture ends with this callback and
    // the error has to be raised while it listens.
    context.Submit();
    EXPECT_TRUE(refused.Has(LogType::Error, "[RenderDevice] GPUDepthCopy refused: DISPATCH of a kernel that does not exist"));
  });
  Camera* cameras[] = {MakeCamera("Main")};
  Graphics::RenderFrame(cameras);
  copy->Dispatch(kernel, 1, 2, 3);  // immediate, outside the frame
  const TraceReader frame(RenderDevice::lastFrame());
  EXPECT_EQ(frame.Lines(TraceKind::Dispatch), std::vector<std::string>{"CopyDepth CSCopyDepth 42x48x1"});
  // Neither the refused dispatch nor the immediate one is counted in the finished frame.
  EXPECT_EQ(RenderDevice::lastFrame().Count(TraceKind::Dispatch), 1);
  // A dispatch made after RenderFrame has returned goes into the frame now being recorded, not
  // into the last finished one.
  EXPECT_EQ(TraceReader(RenderDevice::currentFrame()).Lines(TraceKind::Dispatch).back(), "CopyDepth CSCopyDepth 1x2x3");
  // The trace line for a compute texture names the command buffer, the shader with its kernel, the
  // property and the texture.
  EXPECT_NE(RenderDevice::lastFrame().Text().find("GPUDepthCopy: GLOBAL CopyDepth[CSCopyDepth]._DestTex = _DepthMap"),
            std::string::npos);
}

TEST_F(RenderGainsTest, GlobalsReadBackAreTheValuesTheDeviceExecuted) {
  const int count = ShaderPropertyIds::PropertyToID("_AdditionalLightsCount");
  const int colors = ShaderPropertyIds::PropertyToID("_AdditionalLightsColor");
  Install([&](RenderContext& context, Camera*, const CullingResults&) {
    CommandBuffer cmd("Setup Light Constants");
    cmd.SetGlobalVector(count, Vector4(2, 0, 0, 0));
    const Vector4 values[] = {Vector4(1, 0, 0, 1), Vector4(0, 0.5f, 0, 1)};
    cmd.SetGlobalVectorArray(colors, values);
    // No submit is needed here, as the pipeline submits right after the callback.
    context.ExecuteCommandBuffer(cmd);
  });
  // Queued after the camera's last submit: never executed, never read.
  Graphics::endCameraRendering.Add([&](RenderContext& context, Camera*) {
    // Sets the same property to 9, so a reader that looked at queued instead of executed commands
    // would report 9 and not 2.
    CommandBuffer late("Late");
    late.SetGlobalVector(count, Vector4(9, 0, 0, 0));
    context.ExecuteCommandBuffer(late);
  });
  Camera* cameras[] = {MakeCamera("Main")};
  LogCapture log;
  Graphics::RenderFrame(cameras);
  const TraceReader reader(RenderDevice::lastFrame());
  EXPECT_EQ(reader.Global("_AdditionalLightsCount"), "(2.000000, 0.000000, 0.000000, 0.000000)");
  EXPECT_EQ(reader.Global("_AdditionalLightsColor"),
            "[(1.000000, 0.000000, 0.000000, 1.000000), (0.000000, 0.500000, 0.000000, 1.000000)]");
  // Only the two executed properties are listed, with the array counted as one.
  EXPECT_EQ(reader.Globals().size(), 2u);
  EXPECT_EQ(reader.Global("_Unset"), "");
}

TEST_F(RenderGainsTest, AMeshDrawWhoseMaterialIsGoneByExecutionIsRefused) {
  auto* quad = New<Mesh>("Fullscreen Quad");
  auto* blit = New<Material>();
  Install([&](RenderContext& context, Camera*, const CullingResults&) {
    CommandBuffer cmd("FinalBlit");
    // Recorded while the material still exists. The device has to check it again on execution,
    // since objects can be destroyed in between.
    cmd.DrawMesh(quad, Matrix4x4(1.0f), blit);
    context.ExecuteCommandBuffer(cmd);
    // Destroyed after the buffer was handed to the context but before the submit, which is the gap
    // this test is about.
    Object::DestroyImmediate(blit);
    LogCapture log;
    context.Submit();
    EXPECT_TRUE(log.Has(LogType::Error, "[RenderDevice] FinalBlit refused: MESH with a mesh or material that does not exist"));
  });
  Camera* cameras[] = {MakeCamera("Main")};
  Graphics::RenderFrame(cameras);
  EXPECT_TRUE(TraceReader(RenderDevice::lastFrame()).Lines(TraceKind::Mesh).empty());
  // The refused draw leaves one Refused record in the trace in place of a Mesh record, so it can
  // still be found after the frame.
  EXPECT_EQ(RenderDevice::lastFrame().Count(TraceKind::Refused), 1);
}

TEST_F(RenderGainsTest, MeshAndProceduralDrawsNameTheirMeshMaterialAndPass) {
  auto* quad = New<Mesh>("Fullscreen Quad");
  auto* blit = New<Material>();
  blit->SetName("FinalBlit");
  Install([&](RenderContext& context, Camera*, const CullingResults&) {
    CommandBuffer cmd("FinalBlit");
    // No render target is set in this buffer, so the clear and both draws go to the back buffer
    // and show up in its history below.
    cmd.ClearRenderTarget(true, true, Color{0, 0, 0, 1});
    cmd.DrawMesh(quad, Matrix4x4(1.0f), blit, 0, 0);
    cmd.DrawProcedural(Matrix4x4(1.0f), blit, 1, MeshTopology::Triangles, 3);
    context.ExecuteCommandBuffer(cmd);
    context.Submit();
  });
  Camera* cameras[] = {MakeCamera("Main")};
  Graphics::RenderFrame(cameras);
  const TraceReader reader(RenderDevice::lastFrame());
  ASSERT_EQ(reader.Lines(TraceKind::Mesh).size(), 1u);
  // rfind with position 0 is a starts-with test. It fixes the mesh, the sub-mesh, the material and
  // its pass, and leaves the rest of the line open.
  EXPECT_EQ(reader.Lines(TraceKind::Mesh)[0].rfind("Fullscreen Quad sub 0 FinalBlit#0 m", 0), 0u);
  ASSERT_EQ(reader.Lines(TraceKind::Procedural).size(), 1u);
  // The number after # is the pass, 1 for this draw and 0 for the mesh draw. The 3 is the vertex
  // count passed in the call.
  EXPECT_EQ(reader.Lines(TraceKind::Procedural)[0].rfind("triangles 3 x1 FinalBlit#1 m", 0), 0u);
  // The back buffer history lists the clear and then each draw with its camera and command buffer.
  // The bracket is 1 for both draws although their passes are 0 and 1, so it is not the pass.
  EXPECT_EQ(reader.BackBuffer(), "clear(0,0,0,1)+Main:FinalBlit[1]+Main:FinalBlit[1]");
}

TEST_F(RenderGainsTest, ADrawMeshRendererLastsOneFrameOnItsLayer) {
  auto* mesh = New<Mesh>("rock");
  // The renderer made for DrawMesh is culled by the mesh's box, moved by the matrix, so the mesh
  // needs bounds although it has no vertices.
  mesh->SetBounds(Bounds::FromCenterSize(Vector3(0.0f), Vector3(2.0f)));
  auto* shader = New<Shader>("Unlit");
  // This pass has no LightMode tag, and such passes are drawn under SRPDefaultUnlit, the tag the
  // draw below asks for.
  shader->AddPass({"Main", {}});
  auto* material = New<Material>(shader);
  material->SetName("rock");
  std::vector<std::size_t> seen;
  Install([&](RenderContext& context, Camera* camera, const CullingResults& results) {
    seen.push_back(results.visibleRenderers().size());
    context.DrawRenderers(results, DrawingSettings(ShaderTagId("SRPDefaultUnlit"), SortingSettings(camera)),
                          FilteringSettings(RenderQueueRange::all()), "Opaques");
  });
  // The masks have one bit each: Main sees only layer 4, where the mesh is drawn, and Other sees
  // only layer 0.
  Camera* cameras[] = {MakeCamera("Main", 1 << 4), MakeCamera("Other", 1 << 0)};
  Graphics::DrawMesh(mesh, glm::translate(Matrix4x4(1.0f), Vector3(0, 0, 10)), material, 4);
  Graphics::RenderFrame(cameras);
  // One entry per camera in render order: Main finds the mesh and Other finds nothing.
  EXPECT_EQ(seen, (std::vector<std::size_t>{1, 0}));
  EXPECT_EQ(TraceReader(RenderDevice::lastFrame()).DrawsIn("Main", "Opaques"),
            (std::vector<TraceReader::Draw>{{"DrawMesh", "SRPDefaultUnlit", "rock", "", 0, 0}}));
  // Behind the camera it is culled; and it was for that frame only.
  Graphics::DrawMesh(mesh, glm::translate(Matrix4x4(1.0f), Vector3(0, 0, -10)), material, 4);
  Graphics::RenderFrame(cameras);
  Graphics::RenderFrame(cameras);
  // Three frames of two cameras give six entries. Had the first draw lived on, Main's third entry
  // would be 1, as that mesh was in front of the camera.
  EXPECT_EQ(seen, (std::vector<std::size_t>{1, 0, 0, 0, 0, 0}));
  // A sub-mesh the mesh lacks draws nothing; the shadow switches reach the renderer.
  mesh->SetSubMeshCount(1);
  const Matrix4x4 ahead = glm::translate(Matrix4x4(1.0f), Vector3(0, 0, 10));
  // With a single sub-mesh only index 0 is valid, and this call asks for index 1.
  Graphics::DrawMesh(mesh, ahead, material, 4, 1);
  Graphics::RenderFrame(cameras);
  EXPECT_EQ(seen.back(), 0u);
  Renderer* drawn = nullptr;
  // Installing another asset replaces the pipeline, so from here on nothing more is added to the
  // seen list.
  Install([&](RenderContext&, Camera* camera, const CullingResults& results) {
    if (camera->gameObject()->name() == "Main" && !results.visibleRenderers().empty())
      drawn = results.visibleRenderers()[0].Get();
  });
  // The two last arguments switch off shadow casting and shadow receiving, in that order.
  Graphics::DrawMesh(mesh, ahead, material, 4, 0, false, false);
  Graphics::RenderFrame(cameras);
  ASSERT_NE(drawn, nullptr);
  // The renderer is read after RenderFrame has returned, so it must outlive the frame it was drawn
  // in, even though it is no longer drawn by the next one.
  EXPECT_EQ(drawn->shadowCastingMode(), ShadowCastingMode::Off);
  EXPECT_FALSE(drawn->receiveShadows());
}

TEST_F(RenderGainsTest, VisibilityFlipsAfterTheLastCameraOverTheUnionOfTheFrame) {
  Install();
  // Each renderer is alone on its layer, and each camera below sees one of the two layers, so no
  // camera sees both.
  MeshRenderer* left = MakeRenderer("left", {-3, 0, 10}, 1);
  MeshRenderer* right = MakeRenderer("right", {3, 0, 10}, 2);
  std::vector<std::string> heard;
  for (MeshRenderer* r : {left, right})
    r->AddVisibilityListener([&](Renderer* renderer, bool visible) {
      heard.push_back(renderer->gameObject()->name() + (visible ? " visible" : " invisible"));
    });
  Camera* one = MakeCamera("One", 1 << 1);
  Camera* two = MakeCamera("Two", 1 << 2);
  Camera* both[] = {one, two};
  Graphics::RenderFrame(both);
  EXPECT_TRUE(left->isVisible());
  EXPECT_TRUE(right->isVisible());
  // Visibility is the union over the frame's cameras. Judged camera by camera, left would turn
  // invisible again as soon as the second camera was culled.
  EXPECT_EQ(heard, (std::vector<std::string>{"left visible", "right visible"}));

  heard.clear();
  Graphics::RenderFrame(both);  // nothing changed: nothing told
  EXPECT_TRUE(heard.empty());

  Camera* onlyOne[] = {one};
  Graphics::RenderFrame(onlyOne);
  EXPECT_TRUE(left->isVisible());
  EXPECT_FALSE(right->isVisible());
  // The camera that saw right is not part of this frame, so right changes. Left stays visible and
  // its listener hears nothing.
  EXPECT_EQ(heard, std::vector<std::string>{"right invisible"});

  heard.clear();
  left->transform()->SetPosition({-3, 0, -10});
  // The box was set by hand, so moving the transform alone would leave it in front of the camera
  // and the renderer would stay visible.
  left->SetBounds(Bounds::FromCenterSize({-3, 0, -10}, Vector3(1.0f)));
  Graphics::RenderFrame(onlyOne);
  EXPECT_EQ(heard, std::vector<std::string>{"left invisible"});
}

TEST_F(RenderGainsTest, ARendererBoxFollowsItsMeshAndTransformAndItsSwitchesAreKept) {
  auto* mesh = New<Mesh>("box");
  mesh->SetBounds(Bounds::FromCenterSize(Vector3(0, 1, 0), Vector3(2, 2, 2)));
  auto* go = GameObject::Create("crate");
  go->transform()->SetPosition({10, 0, 0});
  go->transform()->SetLocalScale({2, 1, 1});
  go->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
  auto* r = go->AddComponent<MeshRenderer>();
  // The mesh's box is scaled and then moved: centre (0, 1, 0) becomes (10, 1, 0), and size (2, 2,
  // 2) becomes (4, 2, 2) under the x scale of 2.
  EXPECT_EQ(r->bounds(), Bounds::FromCenterSize(Vector3(10, 1, 0), Vector3(4, 2, 2)));
  r->SetBounds(Bounds{});
  EXPECT_EQ(r->bounds(), Bounds{});
  // A box set by hand wins over the computed one until ResetBounds, which goes back to following
  // the mesh and the transform.
  r->ResetBounds();
  EXPECT_EQ(r->bounds().center, Vector3(10, 1, 0));

  EXPECT_EQ(r->renderingLayerMask(), 1u);
  // Uses the lowest and the highest of the 32 bits, so a mask that was cut short on its way to the
  // clone would show.
  r->SetRenderingLayerMask(0x80000001u);
  EXPECT_EQ(r->shadowCastingMode(), ShadowCastingMode::On);
  r->SetShadowCastingMode(ShadowCastingMode::ShadowsOnly);
  r->SetReceiveShadows(false);
  auto* copy = Instantiate(go)->GetComponent<MeshRenderer>();
  EXPECT_EQ(copy->renderingLayerMask(), 0x80000001u);
  EXPECT_EQ(copy->shadowCastingMode(), ShadowCastingMode::ShadowsOnly);
  EXPECT_FALSE(copy->receiveShadows());
}

TEST_F(RenderGainsTest, AMeshUploadedForGoodCanNoLongerBeReadOrWritten) {
  auto* quad = New<Mesh>("Fullscreen Quad");
  quad->SetVertices({{-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}, {1, 1, 0}});
  quad->SetTriangles({0, 1, 2, 2, 1, 3});
  // Passing false uploads and keeps the mesh readable. Only true gives up the data for good.
  quad->UploadMeshData(false);
  EXPECT_TRUE(quad->isReadable());
  quad->UploadMeshData(true);
  EXPECT_FALSE(quad->isReadable());
  // Both uploads count, whichever way the flag was set.
  EXPECT_EQ(quad->uploadCount(), 2);
  // The sizes survive the loss of the data: two triangles still report their six indices.
  EXPECT_EQ(quad->vertexCount(), 4);
  EXPECT_EQ(quad->GetIndexCount(0), 6u);

  LogCapture log;
  // Reading returns an empty list and logs an error, so empty here does not mean that the mesh has
  // no vertices.
  EXPECT_TRUE(quad->vertices().empty());
  EXPECT_TRUE(quad->GetTriangles(0).empty());
  EXPECT_FALSE(quad->SetTriangles({0, 1, 2}));
  EXPECT_TRUE(log.Has(LogType::Error, "Mesh.vertices: mesh 'Fullscreen Quad' is not readable"));
  EXPECT_TRUE(log.Has(LogType::Error, "Mesh.SetTriangles: mesh 'Fullscreen Quad' is not readable"));
  // The refused write left the old count of six. Had it gone through, the count would be three.
  EXPECT_EQ(quad->GetIndexCount(0), 6u);
}

TEST_F(RenderGainsTest, TemporariesAreReportedAfterEachCameraAndAtFrameEnd) {
  RenderTexture* held = nullptr;
  Install([&](RenderContext&, Camera* camera, const CullingResults&) {
    // Only the first camera borrows a texture, and nobody returns it during the frame, so it is
    // still lent after both cameras.
    if (!held) held = RenderTexture::GetTemporary(RenderTextureDesc{.width = 8, .height = 8}, camera->gameObject()->name());
  });
  Camera* cameras[] = {MakeCamera("Main"), MakeCamera("UI")};
  Graphics::RenderFrame(cameras);
  const TraceReader::TemporaryReport report = TraceReader(RenderDevice::lastFrame()).Temporaries();
  ASSERT_EQ(report.afterCamera.size(), 2u);
  EXPECT_EQ(report.afterCamera[0].camera, "Main");
  // LeakReport describes what is lent at the time of the call, so these comparisons must come
  // before the release at the end.
  EXPECT_EQ(report.afterCamera[0].lent, RenderStats::LeakReport());
  // The second camera borrowed nothing itself. Its report lists what is lent at that point, not
  // what that camera took.
  EXPECT_EQ(report.afterCamera[1].lent.size(), 1u);
  EXPECT_EQ(report.leaks, RenderStats::LeakReport());
  RenderTexture::ReleaseTemporary(held);
}

TEST_F(RenderGainsTest, ACommandBufferRefilledAfterClearKeepsNothingOfItsOldCommands) {
  CommandBuffer cmd("reused");
  // The two old commands fill different fields: the first an id and vectors, the second a text.
  // The refill puts another kind of command in each place, so leftovers would show.
  const Vector4 values[] = {Vector4(1.0f), Vector4(2.0f)};
  cmd.SetGlobalVectorArray(7, values);
  cmd.EnableShaderKeyword("_MIXED_LIGHTING_SUBTRACTIVE");
  cmd.Clear();
  EXPECT_EQ(cmd.sizeInCommands(), 0u);
  cmd.EnableShaderKeyword("_FOG");
  cmd.SetGlobalFloat(3, 0.5f);
  ASSERT_EQ(cmd.commands().size(), 2u);
  EXPECT_EQ(cmd.commands()[0].kind, RenderCommand::Kind::EnableKeyword);
  EXPECT_EQ(cmd.commands()[0].text, "_FOG");
  // The first place held the vector array with id 7. A keyword command has neither, so its vectors
  // must be empty and its id back at 0.
  EXPECT_TRUE(cmd.commands()[0].vectors.empty());
  EXPECT_EQ(cmd.commands()[0].propertyId, 0);
  // The second place held the text of the old keyword, which a float command must not inherit.
  EXPECT_EQ(cmd.commands()[1].text, "");
  EXPECT_EQ(cmd.commands()[1].propertyId, 3);
}

// A pass left pointing at a texture it gave back must fail loudly: the pool
// may already have lent it to someone else.
TEST_F(RenderGainsTest, BindingOrBlittingATemporaryBackInThePoolIsRefused) {
  RenderTexture* given = RenderTexture::GetTemporary(64, 64, 16);
  RenderTexture* kept = RenderTexture::GetTemporary(32, 32);
  given->SetName("_Given");
  // The pointer is kept on purpose after the texture goes back, to play the part of the stale
  // pass.
  RenderTexture::ReleaseTemporary(given);
  ASSERT_TRUE(RenderTexture::IsPooledTemporary(given));
  ASSERT_FALSE(RenderTexture::IsPooledTemporary(kept));
  Install([&](RenderContext& context, Camera*, const CullingResults&) {
    CommandBuffer cmd("Stale");
    // Of the four commands, three use the returned texture: as a target, as a blit source and as a
    // blit destination. The last binds the one still lent.
    cmd.SetRenderTarget(TargetId::Texture(given));
    cmd.Blit(TargetId::Texture(given), TargetId::Texture(kept));
    cmd.Blit(TargetId::Texture(kept), TargetId::Texture(given));
    cmd.SetRenderTarget(TargetId::Texture(kept));
    context.ExecuteCommandBuffer(cmd);
    LogCapture log;
    context.Submit();
    EXPECT_TRUE(log.Has(LogType::Error, "[RenderDevice] Stale refused: TARGET names a temporary that is back in the pool"));
    EXPECT_TRUE(log.Has(LogType::Error, "[RenderDevice] Stale refused: BLIT with a temporary that is back in the pool"));
  });
  Camera* cameras[] = {MakeCamera("Main")};
  Graphics::RenderFrame(cameras);
  // Each stale use is refused by itself, and the rest of the buffer goes on: three refusals and
  // one target that binds.
  EXPECT_EQ(RenderDevice::lastFrame().Count(TraceKind::Refused), 3);
  EXPECT_EQ(TraceReader(RenderDevice::lastFrame()).Lines(TraceKind::Target).size(), 1u);  // the lent one binds
  // Lent again, it is an ordinary target.
  EXPECT_EQ(RenderTexture::GetTemporary(64, 64, 16), given);
  // A request of the same size and depth gets the same object back, so the pointer that was
  // refused above is valid again once the pool has lent it out.
  EXPECT_FALSE(RenderTexture::IsPooledTemporary(given));
  RenderTexture::ReleaseTemporary(given);
  RenderTexture::ReleaseTemporary(kept);
}

TEST_F(RenderGainsTest, BlitRecordsShowWatchedVectorsAndFloatsAsTheBlitRanWithThem) {
  // Watched names are set before the frame, as blit records list them while it runs. The call says
  // float, but it also covers vector properties such as _Offsets.
  RenderDevice::WatchMaterialFloat("_Offsets");
  RenderDevice::WatchMaterialFloat("_Strength");
  auto* material = New<Material>();
  material->SetName("BlurMat");
  material->SetFloat("_Strength", 2.0f);
  RenderTexture* a = RenderTexture::GetTemporary(16, 16);
  RenderTexture* b = RenderTexture::GetTemporary(16, 16);
  a->SetName("A");
  b->SetName("B");
  Install([&](RenderContext& context, Camera*, const CullingResults&) {
    CommandBuffer cmd("Blur");
    // This sets the material directly and is not a recorded command, so the value has to be in
    // place before the submit that runs the blit.
    material->SetVector("_Offsets", Vector4(0.0f, 0.5f, 0.0f, 0.0f));
    cmd.Blit(TargetId::Texture(a), TargetId::Texture(b), material);
    context.ExecuteCommandBuffer(cmd);
    context.Submit();
  });
  Camera* cameras[] = {MakeCamera("Main")};
  Graphics::RenderFrame(cameras);
  const auto blits = TraceReader(RenderDevice::lastFrame()).Lines(TraceKind::Blit);
  ASSERT_EQ(blits.size(), 1u);
  // A blit recorded without a pass shows as #-1. The vector is printed in brackets and the float
  // bare, each after its property name.
  EXPECT_EQ(blits[0], "A -> B BlurMat#-1 _Offsets=(0, 0.5, 0, 0) _Strength=2");
  RenderTexture::ReleaseTemporary(a);
  RenderTexture::ReleaseTemporary(b);
}

}  // namespace
