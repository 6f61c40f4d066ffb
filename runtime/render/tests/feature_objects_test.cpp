// What the layer-redraw features read and write of the engine: material
// vector, int, matrix and buffer properties and passes by name, the
// projector component, and the pose bake of a skinned renderer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/assets/asset_types.h"
#include "runtime/render/compute.h"
#include "runtime/render/material.h"
#include "runtime/render/projector.h"
#include "runtime/render/renderer.h"
#include "runtime/render/shader_property_ids.h"
#include "runtime/scene/game_object.h"
#include "runtime/log.h"
#include "runtime/tests/test_engine.h"

namespace {

using namespace Runtime;
using Kind = Material::Write::Kind;
using FeatureObjectsTest = RuntimeTest::EngineTest;

// Each property is written one way and read the other: _Count and the matrix are set by id and
// read by name, _Edges is set by name and read by id. Both routes must reach the same stored
// value.
TEST_F(FeatureObjectsTest, MaterialKeepsVectorIntMatrixAndBufferValuesByNameAndId) {
  auto* material = New<Material>();
  auto* buffer = New<GraphicsBuffer>(8, 16);
  // Asking for an id does not create the property on the material: HasProperty below still answers
  // false for this name.
  const int matrixId = ShaderPropertyIds::PropertyToID("_ProjectionMatrix");
  // Unset values read as their defaults.
  EXPECT_EQ(material->GetVector("_Offsets"), Vector4(0.0f));
  EXPECT_EQ(material->GetInt("_Count"), 0);
  // An unset matrix reads as the identity, not as zeros, while the unset vector and int read as
  // zero.
  EXPECT_EQ(material->GetMatrix(matrixId), Matrix4x4(1.0f));
  EXPECT_EQ(material->GetBuffer("_Edges"), nullptr);
  EXPECT_FALSE(material->HasProperty("_ProjectionMatrix"));

  Matrix4x4 m(1.0f);
  // Matrices are indexed by column, so this makes a translation by (1, 2, 3). It has to differ
  // from the identity, or the read back could not be told from the default.
  m[3] = Vector4(1, 2, 3, 1);
  material->SetVector("_Offsets", {1, 2, 3, 4});
  material->SetInt(ShaderPropertyIds::PropertyToID("_Count"), 7);
  material->SetMatrix(matrixId, m);
  material->SetBuffer("_Edges", buffer);
  // This second write goes through the id and replaces the {1, 2, 3, 4} written by name.
  material->SetVector(ShaderPropertyIds::PropertyToID("_Offsets"), {5, 6, 7, 8});

  EXPECT_EQ(material->GetVector(ShaderPropertyIds::PropertyToID("_Offsets")), Vector4(5, 6, 7, 8));
  EXPECT_EQ(material->GetInt("_Count"), 7);
  EXPECT_EQ(material->GetMatrix("_ProjectionMatrix"), m);
  EXPECT_EQ(material->GetBuffer(ShaderPropertyIds::PropertyToID("_Edges")), buffer);
  for (const char* name : {"_Offsets", "_Count", "_ProjectionMatrix", "_Edges"})
    EXPECT_TRUE(material->HasProperty(name)) << name;

  // The log holds one entry per setter call, in call order, not one per property. Four properties
  // give five entries here, since _Offsets was written first and again last.
  const std::vector<Kind> kinds = {Kind::Vector, Kind::Int, Kind::Matrix, Kind::Buffer, Kind::Vector};
  ASSERT_EQ(material->writes().size(), kinds.size());
  for (std::size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(material->writes()[i].kind, kinds[i]) << i;
  // The matrix was set by id, yet its log entry carries the name.
  EXPECT_EQ(material->writes()[2].name, "_ProjectionMatrix");
  EXPECT_EQ(material->writes()[3].value, buffer);

  // Copies take the new kinds of value too.
  auto* copy = static_cast<Material*>(CloneAsset(material));
  EXPECT_EQ(copy->GetMatrix(matrixId), m);
  EXPECT_EQ(copy->GetBuffer("_Edges"), buffer);
  auto* other = New<Material>();
  // The target starts with no properties of its own, so what it reads back can only have come from
  // the copy. _Offsets arrives with its latest value, {5, 6, 7, 8}.
  other->CopyPropertiesFrom(*material);
  EXPECT_EQ(other->GetInt("_Count"), 7);
  EXPECT_EQ(other->GetVector("_Offsets"), Vector4(5, 6, 7, 8));

  // A buffer that is gone reads as none.
  Object::DestroyImmediate(buffer);
  // Nobody calls SetBuffer after the destroy, so the getter itself has to notice that the object
  // it refers to has gone.
  EXPECT_EQ(material->GetBuffer("_Edges"), nullptr);
}

// A pass index is the position in AddPass order, so Forward is 0 and Outline is 1.
TEST_F(FeatureObjectsTest, FindPassGivesThePassIndexByNameOrMinusOne) {
  auto* shader = New<Shader>("Role/Phong");
  shader->AddPass({"Forward", {{"LightMode", "RolePhongForward"}}});
  shader->AddPass({"Outline", {{"LightMode", "Outline"}}});
  auto* material = New<Material>(shader);
  struct Case {
    const char* name;
    int pass;
  };
  // Only the exact pass name matches: "outline" fails on its case, and "RolePhongForward" is the
  // LightMode tag value of pass 0, not its name.
  const Case cases[] = {{"Forward", 0}, {"Outline", 1}, {"outline", -1}, {"RolePhongForward", -1}, {"", -1}};
  for (const Case& c : cases) EXPECT_EQ(material->FindPass(c.name), c.pass) << c.name;
  EXPECT_EQ(material->passCount(), 2);
  // A material made without a shader has no passes and answers -1 like a failed search, so callers
  // need no separate check for the missing shader.
  auto* bare = New<Material>();
  EXPECT_EQ(bare->FindPass("Forward"), -1);
  EXPECT_EQ(bare->passCount(), 0);
}

TEST_F(FeatureObjectsTest, AFullLogKeepsTheLatestWritesOfEveryKindInOrder) {
  auto* material = New<Material>();
  // Ten writes more than the log's limit, so it has to drop some. Even steps write a vector under
  // a new name, odd steps write the same matrix property again.
  const std::size_t total = Material::kMaxWrites + 10;
  for (std::size_t i = 0; i < total; ++i) {
    if (i % 2) material->SetMatrix("_ProjectionMatrix", Matrix4x4(static_cast<float>(i)));
    else material->SetVector("_V" + std::to_string(i), Vector4(0.0f));
  }
  const auto& writes = material->writes();
  // Whatever is no longer in the log is counted as dropped, so the two numbers always add up to
  // the writes made.
  EXPECT_EQ(writes.size() + material->droppedWrites(), total);
  // The last write is the newest, with its own name, not a reused one's.
  EXPECT_EQ(writes.back().kind, Kind::Matrix);
  EXPECT_EQ(writes.back().name, "_ProjectionMatrix");
  // These two checks need an even kMaxWrites. With a limit of 100, say, total is 110: the last
  // step, 109, is odd and writes the matrix, and step 108 before it writes "_V108".
  EXPECT_EQ(writes[writes.size() - 2].name, "_V" + std::to_string(total - 2));
  material->ClearWrites();
  EXPECT_TRUE(material->writes().empty());
  // A log that was full and then cleared starts again at index 0, and its first entry must carry
  // the new name, not one left from the earlier writes.
  material->SetInt("_Count", 1);
  ASSERT_EQ(material->writes().size(), 1u);
  EXPECT_EQ(material->writes()[0].name, "_Count");
}

TEST_F(FeatureObjectsTest, ProjectorHoldsItsFrustumMaterialAndIgnoredLayers) {
  GameObject* go = GameObject::Create("Shadow");
  auto* projector = go->AddComponent<Projector>();
  EXPECT_FALSE(projector->orthographic());
  EXPECT_EQ(projector->orthographicSize(), 10.0f);
  EXPECT_EQ(projector->aspectRatio(), 1.0f);
  EXPECT_EQ(projector->fieldOfView(), 60.0f);
  EXPECT_EQ(projector->nearClipPlane(), 0.1f);
  EXPECT_EQ(projector->farClipPlane(), 100.0f);
  EXPECT_EQ(projector->ignoreLayers(), 0);
  auto* material = New<Material>();
  projector->SetOrthographic(true);
  projector->SetOrthographicSize(3.0f);
  projector->SetAspectRatio(2.0f);
  projector->SetMaterial(material);
  // The ignored layers are a bit mask, not a layer number: layer 5 is passed as 32, and the
  // default of 0 ignores none.
  projector->SetIgnoreLayers(1 << 5);
  GameObject* copy = Instantiate(go);
  auto* copied = copy->GetComponent<Projector>();
  ASSERT_NE(copied, nullptr);
  EXPECT_TRUE(copied->orthographic());
  EXPECT_EQ(copied->orthographicSize(), 3.0f);
  EXPECT_EQ(copied->aspectRatio(), 2.0f);
  // The clone points at the same material object. Projector settings are copied, but the material
  // is shared.
  EXPECT_EQ(copied->material(), material);
  EXPECT_EQ(copied->ignoreLayers(), 1 << 5);
  Object::DestroyImmediate(material);
  // A projector does not keep its material alive: once the material is destroyed the getter
  // answers null, although SetMaterial was not called again.
  EXPECT_EQ(projector->material(), nullptr);
  // Templates can name it.
  RegisterRenderComponents();
  GameObject* named = GameObject::Create("Named");
  // Here the component type is found by its name string, unlike the typed AddComponent above, so
  // the registration call comes first.
  EXPECT_NE(AssetTypes::AddComponent(*named, "Projector"), nullptr);
  EXPECT_NE(named->GetComponent<Projector>(), nullptr);
}

// Gives each test a skinned renderer whose shared mesh has every stream filled, skinning data
// included, and a separate empty mesh to bake into.
class PoseBakeTest : public RuntimeTest::EngineTest {
 protected:
  void SetUp() override {
    shared = New<Mesh>("Body");
    shared->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    shared->SetNormals({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
    shared->SetUVs(0, {{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    shared->SetColors({{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}});
    // Default weights are enough, one for each of the four vertices. They only have to be present
    // so that a test can show the bake leaves them out.
    shared->SetBoneWeights(std::vector<BoneWeight>(4));
    shared->SetBindposes({Matrix4x4(1.0f)});
    // The count is raised before the triangles are set, because the second list goes to sub-mesh
    // 1.
    shared->SetSubMeshCount(2);
    shared->SetTriangles({0, 1, 2}, 0);
    shared->SetTriangles({1, 3, 2}, 1);
    shared->RecalculateBounds();
    renderer = GameObject::Create("Hero")->AddComponent<SkinnedMeshRenderer>();
    renderer->SetSharedMesh(shared);
    baked = New<Mesh>("Baked");
  }
  Mesh* shared = nullptr;
  SkinnedMeshRenderer* renderer = nullptr;
  Mesh* baked = nullptr;
};

TEST_F(PoseBakeTest, CopiesTheStreamsAndTrianglesButNoSkinning) {
  renderer->BakeMesh(baked);
  EXPECT_EQ(baked->vertices(), shared->vertices());
  EXPECT_EQ(baked->normals(), shared->normals());
  EXPECT_EQ(baked->uv(), shared->uv());
  EXPECT_EQ(baked->colors(), shared->colors());
  // An ASSERT, since the next lines index both sub-meshes.
  ASSERT_EQ(baked->subMeshCount(), 2);
  EXPECT_EQ(baked->GetTriangles(0), std::vector<int>({0, 1, 2}));
  EXPECT_EQ(baked->GetTriangles(1), std::vector<int>({1, 3, 2}));
  EXPECT_EQ(baked->bounds(), shared->bounds());
  // The baked mesh is plain geometry: weights and bind poses stay behind, though the shared mesh
  // has both.
  EXPECT_TRUE(baked->boneWeights().empty());
  EXPECT_TRUE(baked->bindposes().empty());
  // The bake is a copy: the shared mesh is untouched by later edits of the bake.
  baked->SetVertices({{9, 9, 9}});
  EXPECT_EQ(shared->vertexCount(), 4);
}

TEST_F(PoseBakeTest, FollowsTheSharedMeshAsItIsAtEachCall) {
  renderer->BakeMesh(baked);
  // A new "pose": the shared mesh edited between bakes.
  shared->SetVertices({{0, 0, 1}, {2, 0, 1}, {0, 2, 1}, {2, 2, 1}});
  shared->SetTriangles({3, 2, 1}, 1);
  // The edit has not reached the bake yet: it stays a snapshot of the last call until BakeMesh
  // runs again.
  EXPECT_EQ(baked->vertices()[1], Vector3(1, 0, 0));
  renderer->BakeMesh(baked);
  EXPECT_EQ(baked->vertices()[1], Vector3(2, 0, 1));
  EXPECT_EQ(baked->GetTriangles(1), std::vector<int>({3, 2, 1}));
  // Fewer sub-meshes follow too.
  shared->SetSubMeshCount(1);
  renderer->BakeMesh(baked);
  // The bake had two sub-meshes from the earlier calls, so a new bake must also remove what the
  // shared mesh no longer has.
  EXPECT_EQ(baked->subMeshCount(), 1);
}

TEST_F(PoseBakeTest, ASameSizeBakeReusesTheBakedMeshStorage) {
  renderer->BakeMesh(baked);
  // The raw storage addresses are compared after each later bake. A bake that built new vectors,
  // or grew these, would normally move them and so allocate on each call.
  const Vector3* vertices = baked->vertices().data();
  const Vector3* normals = baked->normals().data();
  const Vector2* uvs = baked->uv().data();
  const Color* colors = baked->colors().data();
  for (int pose = 0; pose < 3; ++pose) {
    // The vertex count stays at four and only the z of vertex 1 changes, to 0, 1 and 2. Reading
    // that z back proves that the data was really rewritten and the bake was not just skipped.
    shared->SetVertices({{0, 0, 0}, {1, 0, static_cast<float>(pose)}, {0, 1, 0}, {1, 1, 0}});
    renderer->BakeMesh(baked);
    EXPECT_EQ(baked->vertices().data(), vertices);
    EXPECT_EQ(baked->normals().data(), normals);
    EXPECT_EQ(baked->uv().data(), uvs);
    EXPECT_EQ(baked->colors().data(), colors);
    EXPECT_EQ(baked->vertices()[1].z, static_cast<float>(pose));
  }
}

TEST_F(PoseBakeTest, EdgeCasesOfTheMeshesInvolved) {
  // No shared mesh: the bake is empty.
  renderer->BakeMesh(baked);
  // The bake before this line filled the target, so the zero vertices below show that it was
  // emptied, not that it had never been written.
  renderer->SetSharedMesh(nullptr);
  renderer->BakeMesh(baked);
  EXPECT_EQ(baked->vertexCount(), 0);
  // An emptied mesh still reports one sub-mesh, not zero.
  EXPECT_EQ(baked->subMeshCount(), 1);
  renderer->BakeMesh(nullptr);  // nothing to bake into: nothing happens

  // A shared mesh no longer readable is refused with an error line.
  renderer->SetSharedMesh(shared);
  // Passing true gives up the readable copy of the mesh data, which the bake needs as its source.
  shared->UploadMeshData(true);
  LogCapture log;
  renderer->BakeMesh(baked);
  EXPECT_TRUE(log.Has(LogType::Error, "Mesh.CopyGeometryFrom: mesh 'Body' is not readable"));
  // The target was already empty from the bake without a shared mesh. This checks that the refused
  // bake put nothing into it.
  EXPECT_EQ(baked->vertexCount(), 0);
}

}  // namespace
