// The geometry-shader outline: what it uploads, binds and draws, when it
// registers, and the meshes and edge lists it refuses to draw.
#include "render/features/geometry_outline.h"

#include <cstring>

#include "runtime/render/command_buffer.h"

#include "render/features/feature_components.h"
#include "render/features/tests/feature_scene.h"
#include "render/samples/sample_scene.h"
#include "runtime/assets/asset_types.h"
#include "runtime/log.h"
#include "runtime/scene/transform.h"

namespace {

using namespace FeatureTest;
using Runtime::GameObject;
using Runtime::GraphicsBuffer;
using Runtime::Vector3;

// Draws what the outline should: a procedural draw of the transform's
// matrix with the component's material, in a buffer of its own.
class ReferenceDraw final : public IFeature {
 public:
  // Keeps a plain pointer and owns nothing, so the component must outlive each frame in which this
  // feature is registered.
  explicit ReferenceDraw(GeometryOutlineCom* com) : com_(com) {}
  void Execute(PassEvent, PipelineContext& context) override {
    // The name matters: ProceduralDraws("Reference") finds the draw by it. The buffer comes from a
    // pool and goes back once it has been executed.
    Runtime::CommandBuffer* cmd = Runtime::CommandBufferPool::Get("Reference");
    // Twelve points, one for each edge CubeEdges() returns; the two must change together.
    cmd->DrawProcedural(com_->transform()->localToWorldMatrix(), com_->material.Get(), 0,
                        Runtime::MeshTopology::Points, 12);
    context.context->ExecuteCommandBuffer(*cmd);
    Runtime::CommandBufferPool::Release(cmd);
  }
  void Execute(ProcessStep, PipelineContext&) override {}
  std::int32_t GetAttributeFlag(PipelineContext&) override { return 0; }
  std::string_view featureClassName() const override { return "ReferenceDraw"; }

 private:
  GeometryOutlineCom* com_;
};

// Outlined() activates a component, which registers itself; Frame() then lets it upload and draw,
// and the tests read the result from the trace and the component's buffers.
class GeometryOutlineTest : public FeatureSceneTest {
 protected:
  void SetUp() override {
    FeatureSceneTest::SetUp();
    // Default capabilities have no geometry shaders. They are switched on before a component
    // exists, because enabling one without them registers nothing.
    Runtime::GpuCapabilities gpu;
    gpu.supportsGeometryShaders = true;
    Runtime::SystemInfo::SetCapabilities(gpu);
    // The component looks its shader up by name, so one with that name must exist before it makes
    // its material.
    MakeShader(GeometryOutlineCom::kShaderName, {"Outline"}, 2000);
  }

  // A unit cube of 8 vertices (colours optional).
  static Runtime::Mesh* Cube(bool withColours, int vertexCount = 8) {
    auto* mesh = Runtime::New<Runtime::Mesh>("Cube");
    std::vector<Vector3> positions, normals;
    std::vector<Runtime::Vector2> uvs;
    std::vector<Runtime::Color> colours;
    for (int i = 0; i < vertexCount; ++i) {
      // The low three bits of the index pick the corner: 5 is binary 101 and gives (0.5, -0.5,
      // 0.5). From 8 on the corners repeat, so a mesh of ten vertices has the same bounds.
      const Vector3 p(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
      positions.push_back(p);
      normals.push_back(glm::normalize(p));
      uvs.emplace_back(i & 1, i & 2 ? 1 : 0);
      colours.push_back({0.1f * i, 0.5f, 1.0f, 1.0f});
    }
    mesh->SetVertices(positions);
    mesh->SetNormals(normals);
    mesh->SetUVs(0, uvs);
    if (withColours) mesh->SetColors(colours);
    mesh->RecalculateBounds();
    return mesh;
  }
  // The cube's twelve edges, each with the third vertices of two faces.
  static std::vector<DegradedRectangle> CubeEdges() {
    // Corners joined by an edge differ in one bit of their index. Skipping bits already set in a
    // takes each edge once, from its lower end: 8 corners times 3 bits, halved, is 12.
    std::vector<DegradedRectangle> edges;
    for (int a = 0; a < 8; ++a)
      for (int bit = 1; bit < 8; bit <<= 1) {
        const int b = a | bit;
        if (b == a) continue;
        // These are the two bits other than the edge's own; flipping each gives the third vertex
        // of one adjoining face. For a = 0 and bit = 1 they are 2 and 4, which yields {0, 1, 2,
        // 4}.
        const int other1 = bit == 1 ? 2 : 1, other2 = bit == 4 ? 2 : 4;
        edges.push_back({a, b, a ^ other1, a ^ other2});
      }
    return edges;
  }
  // A skinned cube at (0, 0, 5) with its outline component, built inactive
  // and activated as a loaded scene object would be.
  GeometryOutlineCom* Outlined(bool withColours = false) {
    GameObject* go = GameObject::Create("Hero");
    // The mesh, material and edges must be in place before the component is first enabled, so the
    // object stays inactive until all are set.
    go->SetActive(false);
    go->transform()->SetPosition({0.5f, 0.0f, 5.0f});
    // A turn and an offset make the matrix differ from the identity, so a draw with the wrong
    // matrix would not match the reference.
    go->transform()->SetEulerAngles({0.0f, 30.0f, 0.0f});
    skinned = go->AddComponent<Runtime::SkinnedMeshRenderer>();
    skinned->SetSharedMesh(Cube(withColours));
    skinned->SetSharedMaterial(Runtime::New<Runtime::Material>(lit));
    auto* com = go->AddComponent<GeometryOutlineCom>();
    com->bakedDegradedRectangles = CubeEdges();
    go->SetActive(true);
    return com;
  }
  Runtime::Camera* Main() {
    // Created on first use and then reused. A test that destroys the camera must set main back to
    // null, or the next call would return a dead pointer.
    if (!main) main = MakeCamera("Main", "MainCamera");
    return main;
  }
  // The operands of the frame's PROCEDURAL records from that buffer.
  std::vector<std::string> ProceduralDraws(const std::string& buffer) {
    // The trace describes the latest frame, so tests that run two frames still expect a single
    // draw.
    std::vector<std::string> out;
    const auto& trace = Trace();
    for (const auto& record : trace.records())
      if (record.kind == TraceKind::Procedural && record.buffer >= 0 && trace.Name(record.buffer) == buffer)
        out.push_back(record.operands);
    return out;
  }
  std::vector<std::string> OutlineDraws() { return ProceduralDraws(GeometryOutlineCom::kBufferName); }
  static std::string Shape(const GraphicsBuffer* buffer) {
    // Gives count and stride in bytes: eight positions of three floats read "8x12", and a null
    // buffer reads "none".
    return buffer ? std::to_string(buffer->count()) + "x" + std::to_string(buffer->stride()) : "none";
  }

  Runtime::Camera* main = nullptr;
  Runtime::SkinnedMeshRenderer* skinned = nullptr;
};

TEST_F(GeometryOutlineTest, UploadsBindsAndDrawsOnePointPerEdge) {
  for (bool withColours : {false, true}) {
    SCOPED_TRACE(withColours ? "with colours" : "without colours");
    Main();
    GeometryOutlineCom* com = Outlined(withColours);
    com->zOffset = 0.25f;
    com->enableCrease = false;
    // A value the material holds under "_Colors" before the component runs.
    com->InitBase();
    // A mesh without colours must leave this binding alone, while one with colours must replace
    // it; the last material check below covers both.
    auto* earlier = Runtime::New<GraphicsBuffer>(1, 16);
    com->material->SetBuffer("_Colors", earlier);
    ReferenceDraw reference(com);
    // Registered for the same camera and event as the outline, so both draws are recorded under
    // the same conditions and can be compared whole.
    Features::Instance().AddFeature(&reference, main, PassEvent::AfterRenderingOpaques);
    Frame({main});
    // The reference is a local object the registry only points to, so it has to be removed before
    // the next frame and before its scope ends.
    Features::Instance().RemoveFeature(&reference);

    const auto registrations = RegistrationsOf(com);
    ASSERT_EQ(registrations.size(), 1u);
    EXPECT_EQ(registrations[0]->camera.Get(), main);
    EXPECT_EQ(registrations[0]->passEvent, PassEvent::AfterRenderingOpaques);
    EXPECT_EQ(registrations[0]->featureName, "");
    EXPECT_TRUE(registrations[0]->isExecuteInEditMode);

    EXPECT_EQ(Shape(com->vertices.Get()), "8x12");
    EXPECT_EQ(Shape(com->normals.Get()), "8x12");
    EXPECT_EQ(Shape(com->uvs.Get()), "8x8");
    EXPECT_EQ(Shape(com->degradedRectangles.Get()), "12x16");
    EXPECT_EQ(Shape(com->colors.Get()), withColours ? "8x16" : "none");
    ASSERT_TRUE(com->vertices && com->degradedRectangles);
    EXPECT_EQ(com->vertices->bytes().size(), 8u * 12u);
    EXPECT_EQ(com->degradedRectangles->bytes().size(), 12u * 16u);
    DegradedRectangle second;
    // An edge is four 32-bit integers, so byte 16 is where the second one starts. Comparing that
    // one also checks the stride.
    std::memcpy(&second, com->degradedRectangles->bytes().data() + 16, 16);
    EXPECT_EQ(second, com->bakedDegradedRectangles[1]);

    const auto expected = ProceduralDraws("Reference");
    ASSERT_EQ(expected.size(), 1u);
    // rfind with position 0 can only match at the start, which makes this a prefix test. The rest
    // of the record is compared on the next line.
    EXPECT_EQ(expected[0].rfind("points 12 x1 " + std::string(GeometryOutlineCom::kShaderName) + "#0 m", 0), 0u);
    EXPECT_EQ(OutlineDraws(), expected);

    Runtime::Material* m = com->material.Get();
    EXPECT_EQ(m->shader(), Runtime::Shader::Find(GeometryOutlineCom::kShaderName));
    EXPECT_EQ(m->GetFloat("_EnableBorder"), 1.0f);
    EXPECT_EQ(m->GetFloat("_EnableSilhouette"), 1.0f);
    // Switches reach the shader as floats: enableCrease was set to false above and arrives as 0,
    // the two left on arrive as 1.
    EXPECT_EQ(m->GetFloat("_EnableCrease"), 0.0f);
    EXPECT_EQ(m->GetColor("_OutlineColor"), (Runtime::Color{0, 0, 0, 1}));
    EXPECT_FLOAT_EQ(m->GetFloat("_OutlineWidth"), 0.01f);
    EXPECT_EQ(m->GetFloat("_OutlineWidthVC"), 0.0f);
    EXPECT_EQ(m->GetFloat("_NormalBias"), 0.0f);
    EXPECT_EQ(m->GetFloat("_ZOffset"), 0.25f);
    EXPECT_EQ(m->GetFloat("_ZTest"), 4.0f);
    EXPECT_EQ(m->GetBuffer("_DegradedRectangles"), com->degradedRectangles.Get());
    EXPECT_EQ(m->GetBuffer("_Vertices"), com->vertices.Get());
    EXPECT_EQ(m->GetBuffer("_Normals"), com->normals.Get());
    EXPECT_EQ(m->GetBuffer("_UVs"), com->uvs.Get());
    EXPECT_EQ(m->GetBuffer("_Colors"), withColours ? com->colors.Get() : earlier);

    // Every run refills the buffers from the current pose.
    Runtime::Mesh* shared = skinned->sharedMesh();
    std::vector<Vector3> moved = shared->vertices();
    moved[0] = {9, 9, 9};
    shared->SetVertices(moved);
    Frame({main});
    Vector3 first;
    std::memcpy(&first, com->vertices->bytes().data(), sizeof first);
    // The value arrives unchanged although the object is moved and turned, so the buffer holds
    // positions in the object's own space and the draw's matrix places them.
    EXPECT_EQ(first, Vector3(9, 9, 9));

    Runtime::Object::DestroyImmediate(com->gameObject());
    Runtime::Object::DestroyImmediate(main->gameObject());
    // The next pass needs a fresh camera, and Main() only makes one when this is null.
    main = nullptr;
  }
}

TEST_F(GeometryOutlineTest, DisablingRemovesTheFeatureAndKeepsTheBuffers) {
  Main();
  GeometryOutlineCom* com = Outlined();
  Frame({main});
  const GraphicsBuffer* vertices = com->vertices.Get();
  com->SetEnabled(false);
  EXPECT_TRUE(RegistrationsOf(com).empty());
  // Disabling withdraws the registration but not the GPU data. Enabling again below must go on
  // with the same buffer.
  EXPECT_EQ(com->vertices.Get(), vertices);
  EXPECT_TRUE(vertices->IsValid());
  Frame({main});
  EXPECT_TRUE(OutlineDraws().empty());
  com->SetEnabled(true);
  Frame({main});
  EXPECT_EQ(OutlineDraws().size(), 1u);
  EXPECT_EQ(com->vertices.Get(), vertices);
}

TEST_F(GeometryOutlineTest, WithoutGeometryShadersEnablingAndDisablingChangeNothing) {
  // Overrides what SetUp() set, and must come before Outlined() because the component checks the
  // device when it is enabled.
  Runtime::SystemInfo::SetCapabilities(Runtime::GpuCapabilities{});
  Main();
  GeometryOutlineCom* com = Outlined();
  EXPECT_TRUE(RegistrationsOf(com).empty());
  // Nothing may wait in the held list either, or the outline would appear with a later frame.
  EXPECT_EQ(Features::Instance().heldCount(), 0u);
  Frame({main});
  EXPECT_TRUE(OutlineDraws().empty());
  EXPECT_FALSE(com->vertices);
  // A registration made by someone else is not the component's to remove.
  Features::Instance().AddFeature(com, main, PassEvent::AfterRenderingOpaques);
  com->SetEnabled(false);
  // Disabling must skip removal when enabling did not register, which is why this entry survives.
  EXPECT_EQ(RegistrationsOf(com).size(), 1u);
  Features::Instance().RemoveFeature(com);
}

TEST_F(GeometryOutlineTest, InvisibleToEveryCameraNeitherBakesNorDraws) {
  Main();
  GeometryOutlineCom* com = Outlined();
  Frame({main});
  ASSERT_EQ(OutlineDraws().size(), 1u);
  EXPECT_TRUE(com->isVisible);
  // Behind the camera: the renderer leaves the visible set at this frame's end.
  com->transform()->SetPosition({0, 0, -20});
  // Visibility changes at the end of a frame, so this one only brings the change about; the frame
  // to judge is the next.
  Frame({main});
  EXPECT_FALSE(com->isVisible);
  // A copy, not a reference: the buffer is refilled in place, so only a copy can show whether its
  // content changed.
  const std::vector<std::byte> before = com->vertices->bytes();
  Runtime::Mesh* shared = skinned->sharedMesh();
  std::vector<Vector3> moved = shared->vertices();
  // Edited while unseen, so that an unwanted bake would show up as changed bytes.
  moved[3] = {7, 7, 7};
  shared->SetVertices(moved);
  Frame({main});
  EXPECT_TRUE(OutlineDraws().empty());
  EXPECT_EQ(com->vertices->bytes(), before);
  // Seen again: drawing resumes once the frame that saw it has ended.
  com->transform()->SetPosition({0, 0, 5});
  Frame({main});
  EXPECT_TRUE(com->isVisible);
  // The frame before only restored visibility at its end, so this is the first that bakes and
  // draws again, now with the moved vertex.
  Frame({main});
  EXPECT_EQ(OutlineDraws().size(), 1u);
  EXPECT_NE(com->vertices->bytes(), before);
}

TEST_F(GeometryOutlineTest, BuffersKeepTheFirstBakesSizes) {
  Main();
  GeometryOutlineCom* com = Outlined(true);
  Frame({main});
  ASSERT_EQ(OutlineDraws().size(), 1u);
  Runtime::Mesh* first = skinned->sharedMesh();
  // A part change: another mesh of ten vertices.
  skinned->SetSharedMesh(Cube(true, 10));
  // Ten vertices do not fit buffers made for eight. The component has to skip both the upload and
  // the draw instead of resizing.
  Runtime::LogCapture log;
  Frame({main});
  Frame({main});
  EXPECT_TRUE(OutlineDraws().empty());
  // Two frames met the mismatch, yet one warning is expected, so the log does not fill up while
  // the mesh stays.
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Warning, "[GeometryOutlineCom] Hero"), 1);
  EXPECT_TRUE(log.Texts(Runtime::LogType::Error).empty());  // nothing uploaded past a buffer's end
  EXPECT_EQ(Shape(com->vertices.Get()), "8x12");
  EXPECT_EQ(Shape(com->colors.Get()), "8x16");
  // The first mesh back: drawn again.
  skinned->SetSharedMesh(first);
  // The refusal is not lasting: once the vertex count matches the buffers again, the next frame
  // draws.
  Frame({main});
  EXPECT_EQ(OutlineDraws().size(), 1u);
}

TEST_F(GeometryOutlineTest, EnabledBeforeTheMainCameraDrawsFromItsFirstFrame) {
  GeometryOutlineCom* com = Outlined();
  EXPECT_EQ(Features::Instance().heldCount(), 1u);
  // A frame without cameras must leave the request held, so that the first frame with a main
  // camera can still register it.
  Frame({});
  Main();
  Frame({main});
  ASSERT_EQ(OutlineDraws().size(), 1u);
  EXPECT_EQ(OutlineDraws()[0].rfind("points 12 x1 ", 0), 0u);
  EXPECT_EQ(RegistrationsOf(com).size(), 1u);
}

TEST_F(GeometryOutlineTest, AnEdgeOutsideTheMeshDrawsNothing) {
  struct Case {
    const char* what;
    DegradedRectangle edge;
    bool drawn;
  };
  // The cube has vertices 0 to 7. Each field must lie in that range, except that the last may be
  // -1 for an edge with one face. So 8 and -2 fail there, and -1 fails as vertex2.
  const Case cases[] = {
      {"border edge", {0, 1, 2, -1}, true},
      {"vertex1 past the end", {8, 1, 2, 3}, false},
      {"negative vertex2", {0, -1, 2, 3}, false},
      {"third vertex past the end", {0, 1, 100, 3}, false},
      {"second third vertex below -1", {0, 1, 2, -2}, false},
      {"second third vertex past the end", {0, 1, 2, 8}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Main();
    GeometryOutlineCom* com = Outlined();
    // One edge in twelve is replaced, after activation but before the first frame. A single bad
    // edge must stop the whole draw, since all points go out in one call.
    com->bakedDegradedRectangles[5] = c.edge;
    Runtime::LogCapture log;
    Frame({main});
    Frame({main});
    EXPECT_EQ(OutlineDraws().size(), c.drawn ? 1u : 0u);
    // Both frames meet the bad edge, but it is reported once.
    EXPECT_EQ(log.CountContaining(Runtime::LogType::Warning, "lies outside the mesh"), c.drawn ? 0 : 1);
    Runtime::Object::DestroyImmediate(com->gameObject());
    Runtime::Object::DestroyImmediate(main->gameObject());
    main = nullptr;
  }
}

TEST_F(GeometryOutlineTest, DestructionReleasesEveryBuffer) {
  Main();
  GeometryOutlineCom* com = Outlined(true);
  Frame({main});
  // Handles of the test's own, so the buffers can still be queried after the component is gone.
  const Runtime::Ref<GraphicsBuffer> buffers[] = {com->vertices, com->normals, com->uvs, com->colors,
                                                   com->degradedRectangles};
  for (const auto& b : buffers) ASSERT_TRUE(b && b->IsValid());
  // Converted while the component is alive. Afterwards it only serves as an address to compare
  // with the registry's entries and is not dereferenced.
  const IFeature* feature = com;
  Runtime::Object::DestroyImmediate(com);
  // Either outcome counts as released: the handle has become null, or the buffer still exists but
  // is no longer valid.
  for (const auto& b : buffers) EXPECT_TRUE(!b || !b->IsValid());
  EXPECT_TRUE(RegistrationsOf(feature).empty());
  Frame({main});
  EXPECT_TRUE(OutlineDraws().empty());
}

TEST_F(GeometryOutlineTest, ScenesNameItAndFillItsSettingsAndEdges) {
  GameObject* go = GameObject::Create("Loaded");
  go->SetActive(false);
  // Named by scenes and templates once the process has started.
  Qel::Rendering::SRP::RegisterFeatureComponents();
  // Components are created by name and come back as a base type, so the cast also proves that the
  // name is tied to this class.
  auto* named = dynamic_cast<GeometryOutlineCom*>(Runtime::AssetTypes::AddComponent(*go, "GeometryOutlineCom"));
  ASSERT_NE(named, nullptr);
  GeometryOutlineCom& com = *named;
  // Fields are passed by reference, so a visitor can fill them as a loader would. Fields it does
  // not pick out keep their values.
  struct Writer : Runtime::FieldVisitor {
    void Field(const char* name, bool& v) override {
      if (std::string(name) == "enableBorder") v = false;
    }
    void Field(const char* name, std::int32_t& v) override {
      // The name may be null, and building a std::string from a null pointer is undefined.
      if (!name) return;
      const std::string n(name);
      if (n == "zTest") v = 8;
      if (n == "triangle2Vertex3") v = -1;
    }
    void Field(const char* name, glm::vec4& v) override {
      if (std::string(name) == "outlineColor") v = {1, 0, 0, 1};
    }
    // The returned value is the length the list shall have, so the component must resize its edges
    // to two before visiting them.
    std::size_t BeginList(const char*, std::size_t) override { return 2; }
  } writer;
  com.VisitFields(writer);
  EXPECT_FALSE(com.enableBorder);
  // The enum travels as a plain integer, and the 8 written above must come back as Always.
  EXPECT_EQ(com.zTest, CompareFunction::Always);
  EXPECT_EQ(com.outlineColor, (Runtime::Color{1, 0, 0, 1}));
  ASSERT_EQ(com.bakedDegradedRectangles.size(), 2u);
  // Checking the second element shows that the visit went past the first edge.
  EXPECT_EQ(com.bakedDegradedRectangles[1].triangle2Vertex3, -1);
}

TEST_F(GeometryOutlineTest, TheSampleStatueDrawsWhereTheDeviceAllows) {
  for (bool geometryShaders : {true, false}) {
    SCOPED_TRACE(geometryShaders ? "geometry shaders" : "none");
    Runtime::GpuCapabilities gpu;
    gpu.supportsGeometryShaders = geometryShaders;
    Runtime::SystemInfo::SetCapabilities(gpu);
    Samples::SampleScene scene = Samples::BuildMainAndUI();
    Samples::AddGeometryOutline(scene);
    // The frames use the sample's own cameras, not the fixture's main camera, which this test does
    // not create.
    Frame(scene.cameras);
    Frame(scene.cameras);
    EXPECT_EQ(OutlineDraws().size(), geometryShaders ? 1u : 0u);
    const std::string summary = Samples::GeometryOutlineSummary(scene);
    EXPECT_NE(summary.find(geometryShaders ? "Statue (12 edges): registered for the main camera, 12 points drawn"
                                           : "Statue (12 edges): the device has no geometry shaders"),
              std::string::npos)
        << summary;
    EXPECT_NE(summary.find("world renderers within a sphere of radius"), std::string::npos) << summary;
    // Removed before the next pass builds the scene again, so its cameras and statue do not add to
    // the second count.
    Samples::Destroy(scene);
  }
}

}  // namespace
