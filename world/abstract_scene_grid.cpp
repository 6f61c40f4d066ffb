/*
 * Turns an array of cells with four corner heights each into segmented meshes: a coloured fill
 * with a collider and a line outline per segment. Initialize repairs the cell array, finds or
 * makes the root child and builds the meshes; resizing and ground fitting change the cells and
 * then rebuild everything through UpdateMesh. Single colour and height changes instead patch the
 * vertex arrays kept beside the meshes and upload them again. This relies on one layout: cells and
 * segments are stored row by row, and a cell owns four consecutive vertices in the order LT, RT,
 * RB, LB.
 */
#include "world/abstract_scene_grid.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "runtime/log.h"
#include "runtime/physics/physics.h"
#include "runtime/render/material.h"
#include "runtime/render/mesh.h"
#include "runtime/render/renderer.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"

namespace Vantor {
namespace {

using Runtime::Vector3;

const Runtime::Color32 kCellColor{128, 128, 128, 255};

// Clamped to [0, 1], times 255, rounded half to even.
std::uint8_t Channel(float v) {
  // The negated test also sends NaN to 0, so it never reaches the cast. An input of 0.5 becomes
  // 127.5 and rounds to 128 in the default rounding mode.
  if (!(v > 0.0f)) return 0;
  return static_cast<std::uint8_t>(std::nearbyint(std::min(v, 1.0f) * 255.0f));
}

// Makes a new material on each call, so no two segments share one. If the shader is not found, a
// new one of the same name stands in.
Runtime::Material* EditorMaterial(const char* shaderName) {
  Runtime::Shader* shader = Runtime::Shader::Find(shaderName);
  if (!shader) shader = Runtime::New<Runtime::Shader>(shaderName);
  auto* material = Runtime::New<Runtime::Material>(shader);
  material->SetName(shaderName);
  return material;
}

}  // namespace

// Copies the settings alone. The root and the mesh arrays start empty, so the copy finds or makes
// its own in Initialize instead of changing the original's.
AbstractSceneGrid::AbstractSceneGrid(const AbstractSceneGrid& other)
    : Runtime::MonoBehaviour(other),
      row(other.row),
      column(other.column),
      cellSize(other.cellSize),
      baseHeight(other.baseHeight),
      groundMask(other.groundMask),
      editing(other.editing) {}

// Zero and the maxima themselves pass. A failure is logged here, so callers need only return
// false.
bool AbstractSceneGrid::SizeAllowed(const char* what, int rows, int columns) const {
  if (rows >= 0 && columns >= 0 && rows <= MaxRow() && columns <= MaxColumn()) return true;
  Runtime::Debug::LogError(std::string("AbstractSceneGrid.") + what + ": " + std::to_string(rows) + " x " +
                           std::to_string(columns) + " is outside 0.." + std::to_string(MaxRow()) + " x 0.." +
                           std::to_string(MaxColumn()));
  return false;
}

void AbstractSceneGrid::Initialize() {
  const std::vector<CellPtr>& cells = Cells();
  // A cell count that does not match row times column is repaired. An empty grid with row 0 and
  // column 10 becomes 32 x 10 if the maxima allow it. Because row and column are set before
  // ResizeData runs, old cells keep their plain array index; gaps are filled and any surplus is
  // dropped.
  if (cells.empty() || cells.size() != static_cast<std::size_t>(row) * static_cast<std::size_t>(column)) {
    if (row == 0) row = 32;
    if (column == 0) column = 32;
    row = std::clamp(row, 0, MaxRow());
    column = std::clamp(column, 0, MaxColumn());
    ResizeData(row, column);
  }
  // An existing root is reused by name, so calling again does not add a second one.
  Runtime::Transform* root = transform()->Find(kRootName);
  if (!root) {
    Runtime::GameObject* go = Runtime::GameObject::Create(kRootName);
    root = go->transform();
    root->SetParent(transform(), false);
  }
  root->gameObject()->SetHideFlags(root->gameObject()->hideFlags() | Runtime::HideFlags::DontSave);
  // The corner positions are computed in the grid's local space, so the root must add no offset,
  // turn or scale of its own.
  root->SetLocalPosition(Vector3(0.0f));
  root->SetLocalRotation(Runtime::Quaternion(1, 0, 0, 0));
  root->SetLocalScale(Vector3(1.0f));
  // Must be set before UpdateMesh, which calls Initialize while it is null; otherwise the two
  // would call each other without end.
  gridRoot_ = root;
  if (!MeshesBuilt()) UpdateMesh();
  root->gameObject()->SetActive(editing);
}

// Tests the arrays, not the meshes in them. After a build with no segments they are empty, and the
// answer is still false.
bool AbstractSceneGrid::MeshesBuilt() const {
  return !cellMeshes_.empty() && !cellVertices_.empty() && !cellColors_.empty() && !outlineMeshes_.empty() &&
         !outlineVertices_.empty();
}

// Keeps each cell at its row and column, and trims or adds at the far edges. Going from 2 x 3 to 3
// x 4, cell (1, 2) moves from index 5 to index 6.
void AbstractSceneGrid::ResizeData(int rows, int columns) {
  const std::vector<CellPtr>& old = Cells();
  std::vector<CellPtr> cells(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      CellPtr& cell = cells[static_cast<std::size_t>(c + r * columns)];
      const std::size_t from = static_cast<std::size_t>(c + r * column);
      if (r < row && c < column && from < old.size() && old[from]) cell = old[from];
      else cell = CreateCell();
    }
  }
  // Changed only after the copying, because the loop finds the old cells through the old row and
  // column.
  row = rows;
  column = columns;
  SetCells(std::move(cells));
}

// Stores the size even when it makes no cells: existing cells are left as they are, and a zero
// size leaves the array empty.
void AbstractSceneGrid::BuildData(int rows, int columns) {
  row = rows;
  column = columns;
  if (!Cells().empty() || rows <= 0 || columns <= 0) return;
  std::vector<CellPtr> cells(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
  for (CellPtr& cell : cells) cell = CreateCell();
  SetCells(std::move(cells));
}

bool AbstractSceneGrid::Resize(int rows, int columns) {
  if (!SizeAllowed("Resize", rows, columns)) return false;
  if (!Cells().empty()) ResizeData(rows, columns);
  else BuildData(rows, columns);
  UpdateMesh();
  return true;
}

// offsetX and offsetY add rows and columns before the first ones, offsetR and offsetC after the
// last; negative values remove them. On a grid of 4 rows, offsetX 1 and offsetR 2 give 7 rows, and
// old row 0 becomes row 1.
bool AbstractSceneGrid::Resize(int offsetX, int offsetY, int offsetR, int offsetC) {
  // Summed in 64 bits, so large offsets cannot overflow before the range check.
  const long long rows = static_cast<long long>(row) + offsetX + offsetR;
  const long long columns = static_cast<long long>(column) + offsetY + offsetC;
  if (rows < 0 || columns < 0 || rows > MaxRow() || columns > MaxColumn()) {
    // Called for its error message. Clamping before the cast reports a negative size as -1 and a
    // huge one as 2^30 instead of letting it wrap.
    SizeAllowed("Resize", static_cast<int>(std::clamp<long long>(rows, -1, 1 << 30)),
                static_cast<int>(std::clamp<long long>(columns, -1, 1 << 30)));
    return false;
  }
  if (offsetX != 0 || offsetY != 0) {
    // The children stay where they are in the world while the grid moves.
    Runtime::Transform* self = transform();
    // Collected first, because detaching a child changes the list being walked. The grid root is
    // left out: it moves along and its meshes are rebuilt.
    std::vector<Runtime::Transform*> children;
    for (int i = 0; i < self->childCount(); ++i)
      if (Runtime::Transform* child = self->GetChild(i); child != gridRoot_.Get()) children.push_back(child);
    for (Runtime::Transform* child : children) child->SetParent(nullptr, true);
    // Moves the origin back by the added cells. With cellSize.x 2 and offsetX 1, an unrotated,
    // unscaled grid moves by -2 along x; old row 0, now row 1 at local x 2, stays where it was in
    // the world.
    self->SetPosition(self->position() +
                      Vector3(-cellSize.x * static_cast<float>(offsetX), 0.0f, -cellSize.y * static_cast<float>(offsetY)));
    for (Runtime::Transform* child : children) child->SetParent(self, true);
  }
  const std::vector<CellPtr>& old = Cells();
  const int newRows = static_cast<int>(rows), newColumns = static_cast<int>(columns);
  std::vector<CellPtr> cells(static_cast<std::size_t>(newRows) * static_cast<std::size_t>(newColumns));
  for (int r = 0; r < newRows; ++r) {
    for (int c = 0; c < newColumns; ++c) {
      const int oldR = r - offsetX, oldC = c - offsetY;
      CellPtr& cell = cells[static_cast<std::size_t>(c + r * newColumns)];
      // The index alone proves nothing: oldR 1 and oldC -1 with 4 columns give 3, a cell of row 0.
      // Hence the row and column tests before it is used.
      const std::size_t from = static_cast<std::size_t>(oldC + oldR * column);
      if (oldR >= 0 && oldC >= 0 && oldR < row && oldC < column && from < old.size() && old[from]) cell = old[from];
      else cell = CreateCell();
    }
  }
  row = newRows;
  column = newColumns;
  SetCells(std::move(cells));
  UpdateMesh();
  return true;
}

// Null outside the grid, for an empty slot, and where the array is shorter than row times column.
AbstractSceneCell* AbstractSceneGrid::GetCell(int r, int c) const {
  if (r < 0 || c < 0 || r >= row || c >= column) return nullptr;
  const std::vector<CellPtr>& cells = Cells();
  const std::size_t at = static_cast<std::size_t>(c + r * column);
  return at < cells.size() ? cells[at].get() : nullptr;
}

// Falls back on the first cell, so a position beyond the edge still gets a height. If that cell is
// missing too, the corner functions use 0.
const AbstractSceneCell* AbstractSceneGrid::HeightsOf(int r, int c) const {
  if (const AbstractSceneCell* cell = GetCell(r, c)) return cell;
  return GetCell(0, 0);
}

// Rows run along x and columns along z. R corners lie one row further, B corners one column
// further. With a cellSize of (2, 3), cell (1, 2) has its LT at x 2, z 6 and its RB at x 4, z 9.
Vector3 AbstractSceneGrid::GetCellPositionLT(int r, int c) const {
  const AbstractSceneCell* cell = HeightsOf(r, c);
  return {static_cast<float>(r) * cellSize.x, cell ? cell->heightLT : 0.0f, static_cast<float>(c) * cellSize.y};
}
Vector3 AbstractSceneGrid::GetCellPositionRT(int r, int c) const {
  const AbstractSceneCell* cell = HeightsOf(r, c);
  return {static_cast<float>(r + 1) * cellSize.x, cell ? cell->heightRT : 0.0f, static_cast<float>(c) * cellSize.y};
}
Vector3 AbstractSceneGrid::GetCellPositionLB(int r, int c) const {
  const AbstractSceneCell* cell = HeightsOf(r, c);
  return {static_cast<float>(r) * cellSize.x, cell ? cell->heightLB : 0.0f, static_cast<float>(c + 1) * cellSize.y};
}
Vector3 AbstractSceneGrid::GetCellPositionRB(int r, int c) const {
  const AbstractSceneCell* cell = HeightsOf(r, c);
  return {static_cast<float>(r + 1) * cellSize.x, cell ? cell->heightRB : 0.0f,
          static_cast<float>(c + 1) * cellSize.y};
}

// The highest accepted hit wins, whatever order the hits come in. The ray starts at y 10000, so
// ground above that is out of reach; with no accepted hit the result is baseHeight.
float AbstractSceneGrid::PickHeight(float x, float z) const {
  const auto hits = Runtime::Physics::RaycastAll(Vector3(x, 10000.0f, z), Vector3(0, -1, 0), 100000.0f, groundMask);
  const Runtime::Transform* self = transform();
  bool found = false;
  float best = 0.0f;
  for (const Runtime::RaycastHit& hit : hits) {
    if (!hit.collider || hit.collider->transform()->parent() == self) continue;
    if (!found || hit.point.y > best) best = hit.point.y;
    found = true;
  }
  return found ? best : baseHeight;
}

void AbstractSceneGrid::FitToGround() {
  const Vector3 origin = transform()->position();
  for (int r = 0; r < row; ++r) {
    for (int c = 0; c < column; ++c) {
      AbstractSceneCell* cell = GetCell(r, c);
      if (!cell) continue;
      // Rays use world coordinates while cell heights are relative to the grid, so the origin is
      // added before the cast and its y taken off afterwards. With the grid at y 5 and ground at
      // 7, the stored height is 2.
      auto fit = [&](const Vector3& corner) { return PickHeight(origin.x + corner.x, origin.z + corner.z) - origin.y; };
      cell->heightLT = fit(GetCellPositionLT(r, c));
      cell->heightRT = fit(GetCellPositionRT(r, c));
      cell->heightLB = fit(GetCellPositionLB(r, c));
      cell->heightRB = fit(GetCellPositionRB(r, c));
    }
  }
  UpdateMesh();
}

void AbstractSceneGrid::UpdateMesh() {
  Runtime::Transform* root = gridRoot_.Get();
  if (!root) {
    Initialize();  // makes the root and builds the meshes
    return;
  }
  while (root->childCount() > 0) Runtime::Object::DestroyImmediate(root->GetChild(0)->gameObject());
  const int segments = SegmentRows() * SegmentColumns();
  // All five arrays get their full size before any segment is built, because the segment functions
  // write to their slots by index.
  cellMeshes_.assign(static_cast<std::size_t>(segments), nullptr);
  cellVertices_.assign(static_cast<std::size_t>(segments), {});
  cellColors_.assign(static_cast<std::size_t>(segments), {});
  outlineMeshes_.assign(static_cast<std::size_t>(segments), nullptr);
  outlineVertices_.assign(static_cast<std::size_t>(segments), {});
  for (int segX = 0; segX < SegmentRows(); ++segX) {
    for (int segY = 0; segY < SegmentColumns(); ++segY) {
      // The cells come first: the outline copies the vertices this call has just stored.
      UpdateSubmeshCell(segX, segY);
      UpdateSubmeshOutline(segX, segY);
    }
  }
}

void AbstractSceneGrid::UpdateSubmeshCell(int segX, int segY) {
  // The last segment stops at the grid's edge. If SegmentX were 10, a grid of 25 rows would give
  // segment 2 the rows 20 to 24.
  const int r0 = segX * SegmentX, r1 = std::min(r0 + SegmentX, row);
  const int c0 = segY * SegmentY, c1 = std::min(c0 + SegmentY, column);
  const std::string name = "GridCell: " + std::to_string(segX) + "-" + std::to_string(segY);
  Runtime::GameObject* go = Runtime::GameObject::Create(name);
  go->SetTag("EditorOnly");
  go->transform()->SetParent(gridRoot_.Get(), false);
  go->transform()->SetLocalPosition(Vector3(0.0f));
  std::vector<Vector3> vertices;
  std::vector<int> triangles;
  // Four vertices per cell, none shared with a neighbour, so that each cell can have its own
  // colour and heights.
  vertices.reserve(static_cast<std::size_t>((r1 - r0) * (c1 - c0) * 4));
  for (int r = r0; r < r1; ++r) {
    for (int c = c0; c < c1; ++c) {
      const int base = static_cast<int>(vertices.size());
      vertices.push_back(GetCellPositionLT(r, c));
      vertices.push_back(GetCellPositionRT(r, c));
      vertices.push_back(GetCellPositionRB(r, c));
      vertices.push_back(GetCellPositionLB(r, c));
      // Two triangles, RB-RT-LT and LT-LB-RB, sharing the diagonal between LT and RB. The second
      // cell of a segment has base 4 and so uses vertices 4 to 7.
      for (int i : {2, 1, 0, 0, 3, 2}) triangles.push_back(base + i);
    }
  }
  std::vector<Runtime::Color32> colors(vertices.size(), kCellColor);
  auto* mesh = Runtime::New<Runtime::Mesh>(name);
  mesh->SetVertices(vertices);
  mesh->SetTriangles(std::move(triangles));
  mesh->SetColors32(colors);
  mesh->RecalculateBounds();
  go->AddComponent<Runtime::MeshFilter>()->SetSharedMesh(mesh);
  go->AddComponent<Runtime::MeshRenderer>()->SetSharedMaterial(EditorMaterial(kCellShader));
  go->AddComponent<Runtime::MeshCollider>()->SetSharedMesh(mesh);
  const std::size_t at = static_cast<std::size_t>(segY + segX * SegmentColumns());
  // The arrays are kept as the source for later colour and height patches, and are moved only once
  // the mesh has been given its data.
  cellMeshes_[at] = mesh;
  cellVertices_[at] = std::move(vertices);
  cellColors_[at] = std::move(colors);
}

void AbstractSceneGrid::UpdateSubmeshOutline(int segX, int segY) {
  const std::size_t at = static_cast<std::size_t>(segY + segX * SegmentColumns());
  const std::string name = "GridOutline: " + std::to_string(segX) + "-" + std::to_string(segY);
  Runtime::GameObject* go = Runtime::GameObject::Create(name);
  go->SetTag("EditorOnly");
  go->transform()->SetParent(gridRoot_.Get(), false);
  go->transform()->SetLocalPosition(Vector3(0.0f));
  std::vector<Vector3> vertices = cellVertices_[at];
  std::vector<int> lines;
  // Each cell gives a closed loop of four lines, 0-1, 1-2, 2-3 and 3-0: eight indices for four
  // vertices.
  lines.reserve(vertices.size() * 2);
  for (int base = 0; base + 3 < static_cast<int>(vertices.size()); base += 4)
    for (int i : {0, 1, 1, 2, 2, 3, 3, 0}) lines.push_back(base + i);
  auto* mesh = Runtime::New<Runtime::Mesh>(name);
  mesh->SetVertices(vertices);
  mesh->SetIndices(std::move(lines), Runtime::MeshTopology::Lines, 0);
  go->AddComponent<Runtime::MeshFilter>()->SetSharedMesh(mesh);
  go->AddComponent<Runtime::MeshRenderer>()->SetSharedMaterial(EditorMaterial(kOutlineShader));
  outlineMeshes_[at] = mesh;
  outlineVertices_[at] = std::move(vertices);
}

// Finds a cell's segment and the first of its four vertices. With segments of 10 x 10 on a 25 x 25
// grid and 3 segment columns, cell (12, 23) lies in segment 2 + 1 * 3 = 5. That segment is cut to
// 5 columns, so its first vertex is 4 * (2 * 5 + 3) = 52.
bool AbstractSceneGrid::Locate(int r, int c, int& segment, int& firstVertex) const {
  if (r < 0 || c < 0 || r >= row || c >= column) return false;
  const int segX = r / SegmentX, segY = c / SegmentY;
  segment = segY + segX * SegmentColumns();
  const int width = std::min(segY * SegmentY + SegmentY, column) - segY * SegmentY;
  firstVertex = 4 * ((r - SegmentX * segX) * width + (c - SegmentY * segY));
  // Also false while the arrays are not built or are too short. The outputs are already written by
  // then, so use them only on true.
  return static_cast<std::size_t>(segment) < cellVertices_.size() &&
         static_cast<std::size_t>(firstVertex + 3) < cellVertices_[static_cast<std::size_t>(segment)].size();
}

void AbstractSceneGrid::FillSegmentColor(int segX, int segY,
                                         const std::function<Runtime::Color(const AbstractSceneCell&)>& fill) {
  const std::size_t at = static_cast<std::size_t>(segY + segX * SegmentColumns());
  std::vector<Runtime::Color32>& colors = cellColors_[at];
  const int r0 = segX * SegmentX, r1 = std::min(r0 + SegmentX, row);
  const int c0 = segY * SegmentY, c1 = std::min(c0 + SegmentY, column);
  std::size_t v = 0;
  for (int r = r0; r < r1; ++r) {
    // v advances in the loop header, so a skipped cell still takes up its four slots and the later
    // colours stay in line.
    for (int c = c0; c < c1; ++c, v += 4) {
      const AbstractSceneCell* cell = GetCell(r, c);
      if (!cell || v + 3 >= colors.size()) continue;
      const Runtime::Color k = fill(*cell);
      const Runtime::Color32 c32{Channel(k.r), Channel(k.g), Channel(k.b), Channel(k.a)};
      for (std::size_t i = 0; i < 4; ++i) colors[v + i] = c32;
    }
  }
  if (Runtime::Mesh* mesh = cellMeshes_[at].Get()) mesh->SetColors32(colors);
}

void AbstractSceneGrid::FillGridColor(const std::function<Runtime::Color(const AbstractSceneCell&)>& fill) {
  if (!fill) return;
  // FillSegmentColor indexes the arrays without a check, so they must exist first.
  if (!MeshesBuilt()) UpdateMesh();
  for (int segX = 0; segX < SegmentRows(); ++segX)
    for (int segY = 0; segY < SegmentColumns(); ++segY) FillSegmentColor(segX, segY, fill);
}

// Uploads the segment's whole colour array for one cell. To recolour many cells, FillGridColor
// uploads just once per segment.
void AbstractSceneGrid::SetCellColor(int r, int c, Runtime::Color32 color) {
  int segment = 0, first = 0;
  if (!Locate(r, c, segment, first)) return;
  std::vector<Runtime::Color32>& colors = cellColors_[static_cast<std::size_t>(segment)];
  for (int i = 0; i < 4; ++i) colors[static_cast<std::size_t>(first + i)] = color;
  if (Runtime::Mesh* mesh = cellMeshes_[static_cast<std::size_t>(segment)].Get()) mesh->SetColors32(colors);
}

// Call it after changing the cell's heights. Neighbours that meet at the same corners have their
// own vertices and are not moved.
void AbstractSceneGrid::UpdateCellHeight(int r, int c) {
  int segment = 0, first = 0;
  const AbstractSceneCell* cell = GetCell(r, c);
  if (!cell || !Locate(r, c, segment, first)) return;
  // Must follow the order in which UpdateSubmeshCell pushes the corners, with RB before LB.
  const float heights[4] = {cell->heightLT, cell->heightRT, cell->heightRB, cell->heightLB};
  const auto s = static_cast<std::size_t>(segment);
  // Fill and outline share one vertex layout, so the same index serves both. Only y is written,
  // since x and z depend on row, column and cellSize.
  for (std::vector<Vector3>* vertices : {&cellVertices_[s], &outlineVertices_[s]})
    for (int i = 0; i < 4; ++i)
      if (static_cast<std::size_t>(first + i) < vertices->size()) (*vertices)[static_cast<std::size_t>(first + i)].y = heights[i];
  if (Runtime::Mesh* mesh = cellMeshes_[s].Get()) {
    mesh->SetVertices(cellVertices_[s]);
    mesh->RecalculateBounds();
  }
  if (Runtime::Mesh* mesh = outlineMeshes_[s].Get()) {
    mesh->SetVertices(outlineVertices_[s]);
    mesh->RecalculateBounds();
  }
}

// Does nothing before the root exists. The editing flag is left alone, so the next Initialize sets
// the visibility from it again.
void AbstractSceneGrid::SetGridVisible(bool visible) {
  if (Runtime::Transform* root = gridRoot_.Get()) root->gameObject()->SetActive(visible);
}

Runtime::Transform* AbstractSceneGrid::GetGridRoot() const { return gridRoot_.Get(); }

// Null before the meshes are built and for an index past the last segment.
Runtime::Mesh* AbstractSceneGrid::CellMesh(int segX, int segY) const {
  const std::size_t at = static_cast<std::size_t>(segY + segX * SegmentColumns());
  return at < cellMeshes_.size() ? cellMeshes_[at].Get() : nullptr;
}

Runtime::Mesh* AbstractSceneGrid::OutlineMesh(int segX, int segY) const {
  const std::size_t at = static_cast<std::size_t>(segY + segX * SegmentColumns());
  return at < outlineMeshes_.size() ? outlineMeshes_[at].Get() : nullptr;
}

}  // namespace Vantor
