/*
 * Edits a vertex list and an index list side by side, and converts between that indexed form and a
 * flat triangle stream.
 */
#include "runtime/ui/vertex_helper.h"

namespace Runtime::UI {

void VertexHelper::PopulateUIVertex(UIVertex& vertex, int index) const {
  vertex = index >= 0 && index < currentVertCount() ? vertices_[static_cast<std::size_t>(index)] : UIVertex{};
}

void VertexHelper::SetUIVertex(const UIVertex& vertex, int index) {
  if (index >= 0 && index < currentVertCount()) vertices_[static_cast<std::size_t>(index)] = vertex;
}

void VertexHelper::AddVert(Vector3 position, Color32 color, Vector4 uv0) {
  UIVertex v;
  v.position = position;
  v.color = color;
  v.uv0 = uv0;
  vertices_.push_back(v);
}

void VertexHelper::AddTriangle(int idx0, int idx1, int idx2) {
  indices_.push_back(idx0);
  indices_.push_back(idx1);
  indices_.push_back(idx2);
}

void VertexHelper::AddUIVertexQuad(const UIVertex (&verts)[4]) {
  // Taken before the vertices go in: with 4 vertices present the triangles are 4, 5, 6 and 6, 7,
  // 4, sharing a diagonal.
  const int start = currentVertCount();
  for (const UIVertex& v : verts) vertices_.push_back(v);
  AddTriangle(start, start + 1, start + 2);
  AddTriangle(start + 2, start + 3, start);
}

void VertexHelper::AddUIVertexTriangleStream(const std::vector<UIVertex>& stream) {
  // An incomplete last triangle is dropped: 7 vertices give 6.
  const std::size_t whole = stream.size() - stream.size() % 3;
  for (std::size_t i = 0; i < whole; ++i) {
    // The count before the push is the index the new vertex will get.
    indices_.push_back(currentVertCount());
    vertices_.push_back(stream[i]);
  }
}

void VertexHelper::GetUIVertexStream(std::vector<UIVertex>& stream) const {
  stream.clear();
  // An index outside the list yields a default vertex, so the stream keeps one vertex per index.
  for (int index : indices_)
    stream.push_back(index >= 0 && index < currentVertCount() ? vertices_[static_cast<std::size_t>(index)]
                                                             : UIVertex{});
}

}  // namespace Runtime::UI
