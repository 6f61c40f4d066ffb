/*
 * Checks how a mesh keeps its vertex streams and sub-mesh triangles consistent with its vertices.
 * The vertices are set first, since their count decides which streams and indices are accepted.
 * Input that does not fit is refused and logged, and shrinking the vertices later drops what no
 * longer fits.
 */
#include "runtime/render/mesh.h"

#include <gtest/gtest.h>

#include "runtime/log.h"

namespace {

using namespace Runtime;

class MeshTest : public ::testing::Test {
 protected:
  // Objects made with New are registered, so the tests delete nothing themselves and clear the
  // registry here.
  void TearDown() override { ObjectRegistry::DestroyAll(); }
  Mesh* Quad() {
    auto* m = New<Mesh>("quad");
    // The last vertex alone has z = -1, so the bounds show whether it was counted.
    m->SetVertices({{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, -1}});
    return m;
  }
};

TEST_F(MeshTest, SubMeshesHoldTheirOwnTriangles) {
  Mesh* m = Quad();
  EXPECT_EQ(m->subMeshCount(), 1);
  m->SetSubMeshCount(2);
  EXPECT_TRUE(m->SetTriangles({0, 1, 2}, 0));
  EXPECT_TRUE(m->SetTriangles({0, 2, 3}, 1));
  EXPECT_EQ(m->GetTriangles(1), (std::vector<int>{0, 2, 3}));
  EXPECT_EQ(m->triangles(), (std::vector<int>{0, 1, 2, 0, 2, 3}));
  EXPECT_EQ(m->GetIndexCount(0), 3u);
  // Bounds follow the triangles' vertices.
  EXPECT_EQ(m->bounds(), Bounds::FromMinMax({0, 0, -1}, {1, 2, 0}));

  m->SetSubMeshCount(3);
  EXPECT_TRUE(m->GetTriangles(2).empty());
  m->SetSubMeshCount(1);
  // Shrinking discards the triangles of the removed sub-meshes instead of merging them into the
  // first.
  EXPECT_EQ(m->triangles(), (std::vector<int>{0, 1, 2}));

  // The whole-list form leaves one sub-mesh.
  m->SetSubMeshCount(2);
  EXPECT_TRUE(m->SetTriangles(std::vector<int>{2, 1, 0}));
  EXPECT_EQ(m->subMeshCount(), 1);
}

TEST_F(MeshTest, StreamsAndTrianglesMustFitTheVertices) {
  Mesh* m = Quad();
  LogCapture log;
  m->SetNormals(std::vector<Vector3>(3));
  m->SetUVs(1, std::vector<Vector2>(5));
  // The length fits here, but the channels run from 0 to 3: uv2 is channel 1 and uv4 is channel 3.
  m->SetUVs(4, std::vector<Vector2>(4));
  EXPECT_TRUE(m->normals().empty());
  EXPECT_TRUE(m->uv2().empty());
  // Refused in turn for a count that is not a multiple of three, an index past the four vertices,
  // a negative index and a sub-mesh that does not exist.
  EXPECT_FALSE(m->SetTriangles({0, 1}, 0));
  EXPECT_FALSE(m->SetTriangles({0, 1, 4}, 0));
  EXPECT_FALSE(m->SetTriangles({0, 1, -1}, 0));
  EXPECT_FALSE(m->SetTriangles({0, 1, 2}, 1));
  EXPECT_TRUE(m->GetTriangles(-1).empty());
  // One line per refusal: three streams, four triangle lists and the read of sub-mesh -1.
  EXPECT_EQ(log.Lines().size(), 8u);

  m->SetUVs(3, std::vector<Vector2>(4, {0.5f, 0.5f}));
  m->SetColors32(std::vector<Color32>(4, {255, 0, 0, 255}));
  m->SetBoneWeights(std::vector<BoneWeight>(4));
  EXPECT_EQ(m->uv4().size(), 4u);
  EXPECT_EQ(m->colors()[0], (Color{1, 0, 0, 1}));
  // position, colour, uv4, blend weights and indices.
  EXPECT_EQ(m->vertexAttributeCount(), 5);

  // Fewer vertices: streams of the old length and triangles past the end go.
  EXPECT_TRUE(m->SetTriangles({0, 1, 3}, 0));
  m->SetVertices({{0, 0, 0}, {1, 1, 1}});
  EXPECT_TRUE(m->uv4().empty());
  EXPECT_TRUE(m->colors().empty());
  EXPECT_TRUE(m->triangles().empty());
  EXPECT_EQ(m->vertexAttributeCount(), 1);
}

TEST_F(MeshTest, CloneCopiesEveryStream) {
  Mesh* m = Quad();
  m->SetSubMeshCount(2);
  // Sub-mesh 0 stays empty, so the copy must keep triangles in their slot and not just the joined
  // list.
  m->SetTriangles({0, 1, 2}, 1);
  m->SetTangents(std::vector<Vector4>(4, {1, 0, 0, 1}));
  m->SetBindposes({Matrix4x4(2.0f)});
  auto* copy = static_cast<Mesh*>(CloneAsset(m));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name(), "quad(Clone)");
  EXPECT_EQ(copy->GetTriangles(1), m->GetTriangles(1));
  EXPECT_EQ(copy->tangents(), m->tangents());
  EXPECT_EQ(copy->bindposes(), m->bindposes());
  // Clearing the copy must not reach the source's streams. An empty mesh still has one sub-mesh.
  copy->Clear();
  EXPECT_EQ(copy->subMeshCount(), 1);
  EXPECT_EQ(copy->vertexCount(), 0);
  EXPECT_EQ(m->vertexCount(), 4);
}

}  // namespace
