/*
 * Holds a mesh's vertex streams, its index lists per sub-mesh and its bounds, and keeps them
 * consistent with each other. Positions come first: the other streams and the indices are checked
 * against the current vertex count, so a caller sets vertices before the rest. Refused input is
 * logged and leaves the stored data as it was. Changing positions later drops whatever no longer
 * fits, and giving up readability closes the checked accessors.
 */
#include "runtime/render/mesh.h"

#include "runtime/log.h"

namespace Runtime {

// The single empty sub-mesh lets a caller fill sub-mesh 0 without calling SetSubMeshCount first.
Mesh::Mesh(std::string name) : Object(std::move(name)), subMeshes_(1) {}

template <class T>
bool Mesh::CheckStream(const char* what, const std::vector<T>& stream) const {
  // An empty stream passes, which is how a caller removes one. With 4 vertices, 0 or 4 normals are
  // accepted and 3 are refused.
  if (stream.empty() || stream.size() == vertices_.size()) return true;
  Debug::LogError(Format("Mesh.{0}: {1} values for {2} vertices in mesh '{3}'", what, stream.size(),
                         vertices_.size(), name()));
  return false;
}

// Checks a whole list before anything is stored, so callers can move it in afterwards without
// undoing a partial change. An empty list passes, since 0 is a multiple of every primitive size.
bool Mesh::CheckTriangles(const std::vector<int>& triangles, std::size_t perPrimitive) const {
  if (triangles.size() % perPrimitive != 0) {
    Debug::LogError(Format("Mesh.SetTriangles: {0} indices is not a whole number of triangles in mesh '{1}'",
                           triangles.size(), name()));
    return false;
  }
  for (int index : triangles) {
    if (index < 0 || static_cast<std::size_t>(index) >= vertices_.size()) {
      Debug::LogError(Format("Mesh.SetTriangles: index {0} is outside the {1} vertices of mesh '{2}'", index,
                             vertices_.size(), name()));
      return false;
    }
  }
  return true;
}

bool Mesh::CheckReadable(const char* what) const {
  if (readable_) return true;
  Debug::LogError(Format("Mesh.{0}: mesh '{1}' is not readable", what, name()));
  return false;
}

bool Mesh::CopyGeometryFrom(const Mesh& source) {
  // Copying onto itself returns before the clearing below, so the mesh keeps its bone weights and
  // bind poses.
  if (&source == this) return true;
  // The source is tested first and the test stops at the first failure, so two unreadable meshes
  // still give one error line.
  if (!source.CheckReadable("CopyGeometryFrom") || !CheckReadable("CopyGeometryFrom")) return false;
  // Copy-assignment keeps the storage when it is large enough.
  vertices_ = source.vertices_;
  normals_ = source.normals_;
  tangents_ = source.tangents_;
  colors_ = source.colors_;
  for (int i = 0; i < 4; ++i) uvs_[i] = source.uvs_[i];
  // Resizing first keeps the inner lists that already exist, so each assignment below can reuse
  // its list's storage. The indices need no check, because the vertices they refer to came along
  // with them.
  subMeshes_.resize(source.subMeshes_.size());
  for (std::size_t i = 0; i < subMeshes_.size(); ++i) subMeshes_[i] = source.subMeshes_[i];
  topologies_ = source.topologies_;
  boneWeights_.clear();
  bindposes_.clear();
  bounds_ = source.bounds_;
  return true;
}

void Mesh::UploadMeshData(bool markNoLongerReadable) {
  ++uploads_;
  // The flag only ever goes from true to false here; a later call with false does not make the
  // mesh readable again.
  if (markNoLongerReadable) readable_ = false;
}

const std::vector<Vector3>& Mesh::vertices() const {
  // The result is a reference, so the empty answer must outlive the call.
  static const std::vector<Vector3> kNone;
  return CheckReadable("vertices") ? vertices_ : kNone;
}

// Bounds and bind poses are left alone; bounds follow the new positions at the next
// RecalculateBounds, which the triangle setters run by default.
void Mesh::SetVertices(std::vector<Vector3> vertices) {
  if (!CheckReadable("SetVertices")) return;
  vertices_ = std::move(vertices);
  // Read from the member, because the parameter has already been moved from.
  const std::size_t n = vertices_.size();
  auto fit = [n](auto& stream) {
    if (stream.size() != n) stream.clear();
  };
  fit(normals_), fit(tangents_), fit(colors_), fit(boneWeights_);
  for (auto& uv : uvs_) fit(uv);
  for (auto& sub : subMeshes_) {
    for (int index : sub) {
      // One index past the end empties the whole sub-mesh, not just its triangle. Going from 4 to
      // 3 vertices clears {0,1,2,2,3,0} but keeps {0,1,2}. Negative indices were refused when the
      // list was set.
      if (static_cast<std::size_t>(index) >= n) {
        sub.clear();
        break;
      }
    }
  }
}

void Mesh::SetNormals(std::vector<Vector3> normals) {
  if (CheckStream("normals", normals)) normals_ = std::move(normals);
}
void Mesh::SetTangents(std::vector<Vector4> tangents) {
  if (CheckStream("tangents", tangents)) tangents_ = std::move(tangents);
}
void Mesh::SetColors(std::vector<Color> colors) {
  if (CheckStream("colors", colors)) colors_ = std::move(colors);
}
// The length check happens in SetColors, after the conversion.
void Mesh::SetColors32(std::span<const Color32> colors) {
  std::vector<Color> converted;
  converted.reserve(colors.size());
  for (const Color32& c : colors) converted.push_back(c.ToColor());
  SetColors(std::move(converted));
}
std::vector<Color32> Mesh::colors32() const {
  std::vector<Color32> out;
  out.reserve(colors_.size());
  for (const Color& c : colors_) out.push_back(Color32::FromColor(c));
  return out;
}

void Mesh::SetUVs(int channel, std::vector<Vector2> uvs) {
  if (channel < 0 || channel > 3) {
    Debug::LogError(Format("Mesh.SetUVs: channel {0} is out of range 0..3", channel));
    return;
  }
  if (CheckStream("uv", uvs)) uvs_[channel] = std::move(uvs);
}

const std::vector<Vector2>& Mesh::GetUVs(int channel) const {
  static const std::vector<Vector2> kNone;
  if (channel < 0 || channel > 3) {
    Debug::LogError(Format("Mesh.GetUVs: channel {0} is out of range 0..3", channel));
    return kNone;
  }
  return CheckReadable("GetUVs") ? uvs_[channel] : kNone;
}

void Mesh::SetBoneWeights(std::vector<BoneWeight> weights) {
  if (CheckStream("boneWeights", weights)) boneWeights_ = std::move(weights);
}

void Mesh::SetSubMeshCount(int count) {
  if (count < 0) {
    Debug::LogError(Format("Mesh.subMeshCount: {0} is negative", count));
    return;
  }
  subMeshes_.resize(static_cast<std::size_t>(count));
  // Without this trim, a sub-mesh dropped and later added again would take over the old one's
  // topology.
  if (topologies_.size() > subMeshes_.size()) topologies_.resize(subMeshes_.size());
}

std::vector<int> Mesh::triangles() const {
  std::vector<int> out;
  if (!CheckReadable("triangles")) return out;
  // Indices are joined without an offset, since the sub-meshes share one set of vertices.
  for (const auto& sub : subMeshes_) out.insert(out.end(), sub.begin(), sub.end());
  return out;
}

bool Mesh::SetTriangles(std::vector<int> triangles) {
  if (!CheckReadable("SetTriangles")) return false;
  if (!CheckTriangles(triangles)) return false;
  subMeshes_.assign(1, std::move(triangles));
  // With no entries left, GetTopology reports the new sub-mesh as Triangles.
  topologies_.clear();
  RecalculateBounds();
  return true;
}

bool Mesh::SetTriangles(std::vector<int> triangles, int subMesh, bool calculateBounds) {
  if (!CheckReadable("SetTriangles")) return false;
  if (subMesh < 0 || subMesh >= subMeshCount()) {
    Debug::LogError(
        Format("Mesh.SetTriangles: sub-mesh {0} is out of range (count {1})", subMesh, subMeshCount()));
    return false;
  }
  if (!CheckTriangles(triangles)) return false;
  subMeshes_[static_cast<std::size_t>(subMesh)] = std::move(triangles);
  // A missing entry already reads as Triangles, so only an existing one needs overwriting.
  if (static_cast<std::size_t>(subMesh) < topologies_.size())
    topologies_[static_cast<std::size_t>(subMesh)] = MeshTopology::Triangles;
  if (calculateBounds) RecalculateBounds();
  return true;
}

bool Mesh::SetIndices(std::vector<int> indices, MeshTopology topology, int subMesh, bool calculateBounds) {
  if (!CheckReadable("SetIndices")) return false;
  if (subMesh < 0 || subMesh >= subMeshCount()) {
    Debug::LogError(Format("Mesh.SetIndices: sub-mesh {0} is out of range (count {1})", subMesh, subMeshCount()));
    return false;
  }
  // Line strips and points fall to 1, so any index count passes for them. Six indices suit
  // triangles or lines, but not quads.
  const std::size_t perPrimitive = topology == MeshTopology::Triangles ? 3
                                   : topology == MeshTopology::Quads   ? 4
                                   : topology == MeshTopology::Lines   ? 2
                                                                       : 1;
  if (!CheckTriangles(indices, perPrimitive)) return false;
  const auto at = static_cast<std::size_t>(subMesh);
  subMeshes_[at] = std::move(indices);
  // Fills the gap for earlier sub-meshes: setting sub-mesh 2 on an empty list makes three entries,
  // with 0 and 1 as Triangles.
  if (topologies_.size() <= at) topologies_.resize(at + 1, MeshTopology::Triangles);
  topologies_[at] = topology;
  if (calculateBounds) RecalculateBounds();
  return true;
}

MeshTopology Mesh::GetTopology(int subMesh) const {
  if (subMesh < 0 || static_cast<std::size_t>(subMesh) >= topologies_.size()) return MeshTopology::Triangles;
  return topologies_[static_cast<std::size_t>(subMesh)];
}

std::vector<int> Mesh::GetTriangles(int subMesh) const {
  if (subMesh < 0 || subMesh >= subMeshCount()) {
    Debug::LogError(
        Format("Mesh.GetTriangles: sub-mesh {0} is out of range (count {1})", subMesh, subMeshCount()));
    return {};
  }
  if (!CheckReadable("GetTriangles")) return {};
  return subMeshes_[static_cast<std::size_t>(subMesh)];
}

std::uint32_t Mesh::GetIndexCount(int subMesh) const {
  if (subMesh < 0 || subMesh >= subMeshCount()) return 0;
  return static_cast<std::uint32_t>(subMeshes_[static_cast<std::size_t>(subMesh)].size());
}

void Mesh::RecalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = {};
    return;
  }
  // Starting from a real vertex keeps the origin out of the box: x values 2 and 5 give 2 to 5, not
  // 0 to 5. Vertices that no triangle uses count too.
  Vector3 lo = vertices_[0], hi = vertices_[0];
  for (const Vector3& v : vertices_) lo = glm::min(lo, v), hi = glm::max(hi, v);
  bounds_ = Bounds::FromMinMax(lo, hi);
}

// Positions, normals, one uv channel and bone weights give 1 + 1 + 1 + 2 = 5.
int Mesh::vertexAttributeCount() const {
  int count = vertices_.empty() ? 0 : 1;
  count += !normals_.empty() + !tangents_.empty() + !colors_.empty();
  for (const auto& uv : uvs_) count += !uv.empty();
  if (!boneWeights_.empty()) count += 2;
  return count;
}

// Readability and the upload count survive a clear.
void Mesh::Clear() {
  vertices_.clear(), normals_.clear(), tangents_.clear(), colors_.clear(), boneWeights_.clear();
  for (auto& uv : uvs_) uv.clear();
  bindposes_.clear();
  subMeshes_.assign(1, {});
  topologies_.clear();
  bounds_ = {};
}

}  // namespace Runtime
