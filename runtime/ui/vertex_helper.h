// The vertices of a UI element while it is rebuilt: the graphic fills a
// vertex helper, the mesh modifiers on its object rewrite it, and the canvas
// renderer keeps the triangle stream. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/color32.h"
#include "runtime/math.h"

namespace Runtime::UI {

struct UIVertex {
  Vector3 position{0, 0, 0};
  Vector3 normal{0, 0, -1};
  Vector4 tangent{1, 0, 0, -1};
  Color32 color{255, 255, 255, 255};
  Vector4 uv0{0, 0, 0, 0};
  Vector4 uv1{0, 0, 0, 0};
  Vector4 uv2{0, 0, 0, 0};
  Vector4 uv3{0, 0, 0, 0};

  static UIVertex simpleVert() { return {}; }
  bool operator==(const UIVertex&) const = default;
};

class VertexHelper {
 public:
  VertexHelper() = default;
  // Takes the triangle stream's vertices as an indexed list (one index per vertex).
  explicit VertexHelper(const std::vector<UIVertex>& stream) { AddUIVertexTriangleStream(stream); }

  int currentVertCount() const { return static_cast<int>(vertices_.size()); }
  int currentIndexCount() const { return static_cast<int>(indices_.size()); }

  // Out-of-range indices read a default vertex and write nothing.
  void PopulateUIVertex(UIVertex& vertex, int index) const;
  void SetUIVertex(const UIVertex& vertex, int index);

  void AddVert(const UIVertex& vertex) { vertices_.push_back(vertex); }
  void AddVert(Vector3 position, Color32 color, Vector4 uv0);
  void AddTriangle(int idx0, int idx1, int idx2);
  // Four vertices (bottom-left, top-left, top-right, bottom-right) and two triangles.
  void AddUIVertexQuad(const UIVertex (&verts)[4]);
  // Appends a triangle list: every three vertices make one triangle.
  void AddUIVertexTriangleStream(const std::vector<UIVertex>& stream);
  // Writes the triangles out as a flat vertex list (three per triangle),
  // replacing what `stream` held.
  void GetUIVertexStream(std::vector<UIVertex>& stream) const;

  const std::vector<UIVertex>& vertices() const { return vertices_; }
  const std::vector<int>& indices() const { return indices_; }
  // Empties both lists, keeping their storage.
  void Clear() {
    vertices_.clear();
    indices_.clear();
  }

 private:
  std::vector<UIVertex> vertices_;
  std::vector<int> indices_;
};

}  // namespace Runtime::UI
