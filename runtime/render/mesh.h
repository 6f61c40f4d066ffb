// Meshes: vertex streams, triangles per sub-mesh, bounds and skinning data.
// Nothing is drawn; the data is kept for the code that copies and measures
// meshes. Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "runtime/color32.h"
#include "runtime/math.h"
#include "runtime/scene/object.h"

namespace Runtime {

// Up to four bone influences of one vertex.
struct BoneWeight {
  int boneIndex0 = 0, boneIndex1 = 0, boneIndex2 = 0, boneIndex3 = 0;
  float weight0 = 0, weight1 = 0, weight2 = 0, weight3 = 0;
  bool operator==(const BoneWeight&) const = default;
};

// How a sub-mesh's or a draw's indices are read (engine numbers).
enum class MeshTopology : int { Triangles = 0, Quads = 2, Lines = 3, LineStrip = 4, Points = 5 };

class Mesh : public Object {
  RUNTIME_OBJECT(Mesh, Object)
 public:
  // A new mesh has one empty sub-mesh.
  explicit Mesh(std::string name = {});
  Mesh(const Mesh&) = default;

  // Replaces the positions. Streams of another length and triangles that
  // point past the new count are cleared.
  void SetVertices(std::vector<Vector3> vertices);
  // Empty, with an error line, once the mesh is no longer readable.
  const std::vector<Vector3>& vertices() const;
  int vertexCount() const { return static_cast<int>(vertices_.size()); }

  // Per-vertex streams: empty, or exactly one entry per vertex; another
  // length is refused with one error line and changes nothing.
  void SetNormals(std::vector<Vector3> normals);
  const std::vector<Vector3>& normals() const { return normals_; }
  void SetTangents(std::vector<Vector4> tangents);
  const std::vector<Vector4>& tangents() const { return tangents_; }
  void SetColors(std::vector<Color> colors);
  const std::vector<Color>& colors() const { return colors_; }
  void SetColors32(std::span<const Color32> colors);
  std::vector<Color32> colors32() const;
  // Texture coordinates of channel 0..3 (uv, uv2, uv3, uv4); other channels
  // are refused with an error line (and read as empty).
  void SetUVs(int channel, std::vector<Vector2> uvs);
  const std::vector<Vector2>& GetUVs(int channel) const;
  const std::vector<Vector2>& uv() const { return GetUVs(0); }
  const std::vector<Vector2>& uv2() const { return GetUVs(1); }
  const std::vector<Vector2>& uv3() const { return GetUVs(2); }
  const std::vector<Vector2>& uv4() const { return GetUVs(3); }
  void SetBoneWeights(std::vector<BoneWeight> weights);
  const std::vector<BoneWeight>& boneWeights() const { return boneWeights_; }
  // Bind poses are per bone, not per vertex: any length.
  void SetBindposes(std::vector<Matrix4x4> poses) { bindposes_ = std::move(poses); }
  const std::vector<Matrix4x4>& bindposes() const { return bindposes_; }

  // Growing adds empty sub-meshes, shrinking drops the last ones; values
  // below 0 are refused with an error line.
  int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
  void SetSubMeshCount(int count);
  // All sub-meshes' triangles as one list, in sub-mesh order.
  std::vector<int> triangles() const;
  // Replaces every sub-mesh by one holding `triangles` (the count becomes 1).
  bool SetTriangles(std::vector<int> triangles);
  // Sets one existing sub-mesh. Refused (false, one error line) for a sub-mesh
  // out of range, a count not a multiple of 3 or an index outside the vertices.
  bool SetTriangles(std::vector<int> triangles, int subMesh, bool calculateBounds = true);
  // The sub-mesh's triangles; empty (and an error line) for one out of range.
  std::vector<int> GetTriangles(int subMesh) const;
  // Sets one existing sub-mesh's indices read as the topology: refused (false,
  // one error line) for a sub-mesh out of range, a count not a whole number
  // of the topology's primitives or an index outside the vertices.
  bool SetIndices(std::vector<int> indices, MeshTopology topology, int subMesh, bool calculateBounds = true);
  // Triangles unless SetIndices said otherwise.
  MeshTopology GetTopology(int subMesh) const;
  std::uint32_t GetIndexCount(int subMesh) const;

  const Bounds& bounds() const { return bounds_; }
  void SetBounds(const Bounds& bounds) { bounds_ = bounds; }
  // The box around every vertex; zero for a mesh without vertices.
  void RecalculateBounds();

  // Streams present: position, normal, tangent, colour, each uv channel, and
  // blend weights plus blend indices (two) when there are bone weights.
  int vertexAttributeCount() const;
  // Drops every stream, triangle and bind pose; one empty sub-mesh remains.
  void Clear();
  // Becomes a copy of the source's vertex streams (positions, normals,
  // tangents, colours, uvs), sub-mesh triangles and bounds, written into
  // this mesh's own storage: a copy of the same sizes as the last one
  // allocates nothing. Bone weights and bind poses are dropped (the copy is
  // not skinned). Refused (false, an error line, nothing changed) when
  // either mesh is no longer readable.
  bool CopyGeometryFrom(const Mesh& source);

  // Sends the data to the device. With markNoLongerReadable the CPU side can
  // no longer be read or changed: vertices, uvs and triangles read empty and
  // writes are refused, each with an error line; counts and bounds stay.
  void UploadMeshData(bool markNoLongerReadable);
  bool isReadable() const { return readable_; }
  int uploadCount() const { return uploads_; }

 private:
  // Collision reads the geometry even after the upload dropped the CPU copy's access.
  friend class MeshCollider;
  template <class T>
  bool CheckStream(const char* what, const std::vector<T>& stream) const;
  bool CheckTriangles(const std::vector<int>& triangles, std::size_t perPrimitive = 3) const;
  // False, with an error line naming `what`, once no longer readable.
  bool CheckReadable(const char* what) const;

  std::vector<Vector3> vertices_;
  std::vector<Vector3> normals_;
  std::vector<Vector4> tangents_;
  std::vector<Color> colors_;
  std::vector<Vector2> uvs_[4];
  std::vector<BoneWeight> boneWeights_;
  std::vector<Matrix4x4> bindposes_;
  std::vector<std::vector<int>> subMeshes_;
  // Per sub-mesh where set; missing entries are triangles.
  std::vector<MeshTopology> topologies_;
  Bounds bounds_;
  bool readable_ = true;
  int uploads_ = 0;
};

}  // namespace Runtime
