// The editable scene grid through a small concrete grid: segments, resizing
// with the grid object's move, ground fitting, and one cell's mesh data.
#include "world/abstract_scene_grid.h"

#include <cmath>

#include "runtime/log.h"
#include "runtime/render/mesh.h"
#include "runtime/render/renderer.h"
#include "world/tests/world_fixture.h"

namespace {

using Runtime::GameObject;
using Runtime::Vector3;
using Vantor::AbstractSceneCell;
using Vantor::AbstractSceneGrid;

class TestGrid final : public AbstractSceneGrid {
  RUNTIME_OBJECT(TestGrid, AbstractSceneGrid)
 public:
  TestGrid() = default;
  TestGrid(const TestGrid& other) = default;
  const std::vector<CellPtr>& Cells() const override { return cells_; }
  void SetCells(std::vector<CellPtr> cells) override { cells_ = std::move(cells); }
  CellPtr CreateCell() override { return std::make_shared<AbstractSceneCell>(); }

 private:
  std::vector<CellPtr> cells_;
};

class SceneGridTest : public WorldTest::WorldFixture {
 protected:
  TestGrid* Grid(int rows, int columns) {
    GameObject* go = GameObject::Create("Grid");
    auto* grid = go->AddComponent<TestGrid>();
    grid->row = rows;
    grid->column = columns;
    grid->Initialize();
    return grid;
  }
  // The world point of a grid-local corner.
  static Vector3 World(const TestGrid* grid, Vector3 local) { return grid->transform()->position() + local; }
};

TEST_F(SceneGridTest, SegmentsOfSixtyFourCells) {
  TestGrid* grid = Grid(100, 70);
  EXPECT_EQ(grid->SegmentRows(), 2);
  EXPECT_EQ(grid->SegmentColumns(), 2);
  ASSERT_NE(grid->CellMesh(1, 1), nullptr);
  EXPECT_EQ(grid->CellMesh(1, 1)->vertexCount(), 36 * 6 * 4);
  EXPECT_EQ(grid->CellMesh(0, 0)->vertexCount(), 64 * 64 * 4);
  Runtime::Transform* root = grid->GetGridRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->gameObject()->name(), "SceneGridRoot");
  EXPECT_EQ(root->childCount(), 8);  // a cell and an outline object per segment
  Runtime::Transform* cellObject = root->Find("GridCell: 1-0");
  ASSERT_NE(cellObject, nullptr);
  EXPECT_TRUE(cellObject->gameObject()->CompareTag("EditorOnly"));
  EXPECT_EQ(cellObject->gameObject()->GetComponent<Runtime::MeshCollider>()->sharedMesh(),
            cellObject->gameObject()->GetComponent<Runtime::MeshFilter>()->sharedMesh());
  EXPECT_NE(root->Find("GridOutline: 0-1"), nullptr);
  // An empty grid takes 32 x 32.
  TestGrid* fresh = Grid(0, 0);
  EXPECT_EQ(fresh->Row(), 32);
  EXPECT_EQ(fresh->Column(), 32);
  EXPECT_EQ(fresh->Cells().size(), 1024u);
}

TEST_F(SceneGridTest, ResizeBeforeTheFirstRowMovesTheGridAndKeepsWorldPositions) {
  TestGrid* grid = Grid(3, 2);
  grid->transform()->SetPosition({10, 1, 20});
  GameObject* marker = GameObject::Create("Marker");
  marker->transform()->SetParent(grid->transform(), false);
  marker->transform()->SetLocalPosition({1, 0, 1});
  const Vector3 markerAt = marker->transform()->position();
  AbstractSceneCell* kept = grid->GetCell(2, 1);
  kept->heightLT = 0.75f;
  const Vector3 keptAt = World(grid, grid->GetCellPositionLT(2, 1));

  ASSERT_TRUE(grid->Resize(1, 0, 0, 0));
  EXPECT_EQ(grid->Row(), 4);
  EXPECT_EQ(grid->Column(), 2);
  EXPECT_EQ(grid->transform()->position(), Vector3(10 - 0.5f, 1, 20));
  EXPECT_EQ(grid->GetCell(3, 1), kept);
  EXPECT_EQ(World(grid, grid->GetCellPositionLT(3, 1)), keptAt);
  EXPECT_EQ(marker->transform()->parent(), grid->transform());
  EXPECT_EQ(marker->transform()->position(), markerAt);
  EXPECT_NE(grid->GetCell(0, 0), nullptr);

  // Shrinking after the last column keeps the rest in place.
  ASSERT_TRUE(grid->Resize(0, 0, 0, -1));
  EXPECT_EQ(grid->Column(), 1);
  EXPECT_EQ(grid->transform()->position(), Vector3(10 - 0.5f, 1, 20));
  EXPECT_EQ(grid->GetCell(3, 1), nullptr);

  Runtime::LogCapture log;
  EXPECT_FALSE(grid->Resize(1281, 4));
  EXPECT_FALSE(grid->Resize(4, -1));
  EXPECT_FALSE(grid->Resize(0, 0, -10, 0));
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Error, "AbstractSceneGrid.Resize"), 3);
  EXPECT_EQ(grid->Row(), 4);
}

TEST_F(SceneGridTest, FitToGroundOverASlopeTwiceGivesTheSameHeights) {
  TestGrid* grid = Grid(4, 2);
  grid->baseHeight = -7;
  EXPECT_FLOAT_EQ(grid->PickHeight(100, 100), -7.0f);  // nothing below
  // A ramp y = x / 2 on the ground layer (256 is layer 8).
  auto* mesh = Runtime::New<Runtime::Mesh>("ramp");
  mesh->SetVertices({{-10, -5, -10}, {10, 5, -10}, {10, 5, 10}, {-10, -5, 10}});
  mesh->SetTriangles({0, 1, 2, 0, 2, 3});
  GameObject* ramp = GameObject::Create("Ramp");
  ramp->SetLayer(kWalkableLayer);
  ramp->AddComponent<Runtime::MeshCollider>()->SetSharedMesh(mesh);
  grid->transform()->SetPosition({0, 0.5f, 0});
  for (int pass = 0; pass < 2; ++pass) {
    grid->FitToGround();
    const AbstractSceneCell* cell = grid->GetCell(1, 0);
    // Corners at x 0.5 and 1.0, less the grid's own height.
    EXPECT_NEAR(cell->heightLT, 0.25f - 0.5f, 1e-5f) << pass;
    EXPECT_NEAR(cell->heightRT, 0.5f - 0.5f, 1e-5f) << pass;
    EXPECT_NEAR(cell->heightLB, 0.25f - 0.5f, 1e-5f) << pass;
    EXPECT_NEAR(cell->heightRB, 0.5f - 0.5f, 1e-5f) << pass;
    EXPECT_NEAR(grid->CellMesh(0, 0)->vertices()[4 * 2 + 1].y, 0.0f, 1e-5f) << pass;
  }
}

TEST_F(SceneGridTest, OneCellsVerticesTrianglesColoursAndLines) {
  TestGrid* grid = Grid(2, 3);
  Runtime::Mesh* cells = grid->CellMesh(0, 0);
  Runtime::Mesh* outline = grid->OutlineMesh(0, 0);
  ASSERT_NE(cells, nullptr);
  ASSERT_NE(outline, nullptr);
  // Cell (1, 2): the sixth cell, vertices from 20.
  const std::vector<Vector3>& v = cells->vertices();
  ASSERT_EQ(v.size(), 24u);
  EXPECT_EQ(v[20], Vector3(0.5f, 0, 1.0f));  // left-top
  EXPECT_EQ(v[21], Vector3(1.0f, 0, 1.0f));  // right-top
  EXPECT_EQ(v[22], Vector3(1.0f, 0, 1.5f));  // right-bottom
  EXPECT_EQ(v[23], Vector3(0.5f, 0, 1.5f));  // left-bottom
  const std::vector<int> triangles = cells->GetTriangles(0);
  EXPECT_EQ(std::vector<int>(triangles.begin() + 30, triangles.begin() + 36), (std::vector<int>{22, 21, 20, 20, 23, 22}));
  EXPECT_EQ(cells->colors32()[21], (Runtime::Color32{128, 128, 128, 255}));
  EXPECT_EQ(outline->GetTopology(0), Runtime::MeshTopology::Lines);
  const std::vector<int> lines = outline->GetTriangles(0);
  EXPECT_EQ(std::vector<int>(lines.begin() + 40, lines.begin() + 48),
            (std::vector<int>{20, 21, 21, 22, 22, 23, 23, 20}));

  // Colours by cell, rounded half to even.
  float even = 126.5f / 255.0f;
  ASSERT_EQ(even * 255.0f, 126.5f);
  grid->FillGridColor([&](const AbstractSceneCell&) { return Runtime::Color(0.5f, even, 1.5f, -1.0f); });
  EXPECT_EQ(cells->colors32()[22], (Runtime::Color32{128, 126, 255, 0}));
  grid->SetCellColor(1, 2, {1, 2, 3, 4});
  EXPECT_EQ(cells->colors32()[23], (Runtime::Color32{1, 2, 3, 4}));
  EXPECT_EQ(cells->colors32()[19], (Runtime::Color32{128, 126, 255, 0}));

  // One cell's heights into both meshes.
  AbstractSceneCell* cell = grid->GetCell(1, 2);
  cell->heightLT = 1;
  cell->heightRT = 2;
  cell->heightRB = 3;
  cell->heightLB = 4;
  grid->UpdateCellHeight(1, 2);
  EXPECT_EQ(cells->vertices()[21].y, 2.0f);
  EXPECT_EQ(outline->vertices()[22].y, 3.0f);
  EXPECT_EQ(outline->vertices()[23].y, 4.0f);
  // Outside the grid the corners take cell (0, 0)'s heights.
  grid->GetCell(0, 0)->heightRB = 9;
  EXPECT_EQ(grid->GetCellPositionRB(5, 5), Vector3(3.0f, 9, 3.0f));
  EXPECT_EQ(grid->GetCell(5, 5), nullptr);
  grid->SetGridVisible(false);
  EXPECT_FALSE(grid->GetGridRoot()->gameObject()->activeSelf());
}

}  // namespace
