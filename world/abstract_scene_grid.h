// An editor-time grid of cells laid over a scene: each cell has four corner
// heights that can be fitted to the ground below, and the grid shows itself
// as coloured cell meshes (with mesh colliders) and outline meshes, split
// into segments of 64 x 64 cells under the child "SceneGridRoot". Abstract:
// a concrete grid supplies the cell storage and the cell factory.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "runtime/color32.h"
#include "runtime/math.h"
#include "runtime/scene/component.h"
#include "runtime/scene/object.h"

namespace Runtime {
class Mesh;
class Transform;
}  // namespace Runtime

namespace Vantor {

class AbstractSceneCell {
 public:
  virtual ~AbstractSceneCell() = default;
  // Corner heights relative to the grid object's height.
  float HeightLT() const { return heightLT; }
  float HeightRT() const { return heightRT; }
  float HeightLB() const { return heightLB; }
  float HeightRB() const { return heightRB; }
  void SetHeightLT(float h) { heightLT = h; }
  void SetHeightRT(float h) { heightRT = h; }
  void SetHeightLB(float h) { heightLB = h; }
  void SetHeightRB(float h) { heightRB = h; }

  float heightLT = 0.0f;
  float heightRT = 0.0f;
  float heightLB = 0.0f;
  float heightRB = 0.0f;
};

class AbstractSceneGrid : public Runtime::MonoBehaviour {
  RUNTIME_TYPE(AbstractSceneGrid, Runtime::MonoBehaviour)
 public:
  using CellPtr = std::shared_ptr<AbstractSceneCell>;
  static constexpr int SegmentX = 64;
  static constexpr int SegmentY = 64;
  static constexpr const char* kRootName = "SceneGridRoot";
  static constexpr const char* kCellShader = "Vantor/Editor/GridCell";
  static constexpr const char* kOutlineShader = "Vantor/Editor/GridOutline";

  virtual int MaxRow() const { return 1280; }
  virtual int MaxColumn() const { return 1280; }
  // Row-major: cell (r, c) at c + r x column.
  virtual const std::vector<CellPtr>& Cells() const = 0;
  virtual void SetCells(std::vector<CellPtr> cells) = 0;
  virtual CellPtr CreateCell() = 0;

  int Row() const { return row; }
  int Column() const { return column; }
  Runtime::Vector2 CellSize() const { return cellSize; }
  void SetCellSize(Runtime::Vector2 size) { cellSize = size; }

  void Initialize();
  // Sizes beyond MaxRow / MaxColumn or below 0 are refused with an error line.
  bool Resize(int row, int column);
  bool Resize(int offsetX, int offsetY, int offsetR, int offsetC);
  void FitToGround();
  void UpdateMesh();
  void SetGridVisible(bool visible);
  Runtime::Transform* GetGridRoot() const;
  AbstractSceneCell* GetCell(int row, int column) const;
  Runtime::Vector3 GetCellPositionLT(int row, int column) const;
  Runtime::Vector3 GetCellPositionRT(int row, int column) const;
  Runtime::Vector3 GetCellPositionLB(int row, int column) const;
  Runtime::Vector3 GetCellPositionRB(int row, int column) const;
  void FillGridColor(const std::function<Runtime::Color(const AbstractSceneCell&)>& fill);
  void SetCellColor(int row, int column, Runtime::Color32 color);
  void UpdateCellHeight(int row, int column);
  // Highest ground hit under (x, z) not belonging to the grid object's own
  // children; baseHeight when there is none.
  float PickHeight(float x, float z) const;

  // Segment (segX, segY) is at segY + segX x the segment columns.
  int SegmentColumns() const { return (column + SegmentY - 1) / SegmentY; }
  int SegmentRows() const { return (row + SegmentX - 1) / SegmentX; }
  Runtime::Mesh* CellMesh(int segX, int segY) const;
  Runtime::Mesh* OutlineMesh(int segX, int segY) const;

  int row = 0;
  int column = 0;
  Runtime::Vector2 cellSize{0.5f, 0.5f};
  float baseHeight = 0.0f;
  int groundMask = 256;
  bool editing = true;

 protected:
  AbstractSceneGrid() = default;
  AbstractSceneGrid(const AbstractSceneGrid& other);

 private:
  void BuildData(int row, int column);
  void ResizeData(int row, int column);
  bool SizeAllowed(const char* what, int row, int column) const;
  void UpdateSubmeshCell(int segX, int segY);
  void UpdateSubmeshOutline(int segX, int segY);
  void FillSegmentColor(int segX, int segY, const std::function<Runtime::Color(const AbstractSceneCell&)>& fill);
  // The cell's corner heights, or cell (0, 0)'s outside the grid.
  const AbstractSceneCell* HeightsOf(int row, int column) const;
  // Segment index and the cell's first vertex in it.
  bool Locate(int row, int column, int& segment, int& firstVertex) const;
  bool MeshesBuilt() const;

  Runtime::Ref<Runtime::Transform> gridRoot_;
  std::vector<Runtime::Ref<Runtime::Mesh>> cellMeshes_;
  std::vector<std::vector<Runtime::Vector3>> cellVertices_;
  std::vector<std::vector<Runtime::Color32>> cellColors_;
  std::vector<Runtime::Ref<Runtime::Mesh>> outlineMeshes_;
  std::vector<std::vector<Runtime::Vector3>> outlineVertices_;
};

}  // namespace Vantor
