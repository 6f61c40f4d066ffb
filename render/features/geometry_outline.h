// The geometry-shader outline of one skinned mesh. The component is its own
// render feature: each run bakes the pose, uploads positions, normals, uvs,
// colours and the mesh's precomputed edge list into GPU buffers and draws
// one point per edge with "TqSRP/Standard/TqToonGeometryOutline", which
// builds the strokes. Only a device with geometry shaders registers it (for
// the main camera, held until there is one, and the editor's scene camera).
// The buffers are sized at the first bake: a later bake of another vertex
// count, or an edge record that points outside the mesh, draws nothing,
// with one warning. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/pipeline/features.h"
#include "runtime/field_visitor.h"
#include "runtime/math.h"
#include "runtime/render/compute.h"
#include "runtime/render/material.h"
#include "runtime/render/mesh.h"
#include "runtime/render/renderer.h"
#include "runtime/scene/component.h"

// One mesh edge: its two vertices and the third vertex of each of the two
// triangles sharing it; -1 in triangle2Vertex3 for a border edge.
struct DegradedRectangle {
  std::int32_t vertex1 = 0;
  std::int32_t vertex2 = 0;
  std::int32_t triangle1Vertex3 = 0;
  std::int32_t triangle2Vertex3 = 0;
  bool operator==(const DegradedRectangle&) const = default;
  void VisitFields(Runtime::FieldVisitor& v) {
    Runtime::Visit(v, "vertex1", vertex1);
    Runtime::Visit(v, "vertex2", vertex2);
    Runtime::Visit(v, "triangle1Vertex3", triangle1Vertex3);
    Runtime::Visit(v, "triangle2Vertex3", triangle2Vertex3);
  }
};
static_assert(sizeof(DegradedRectangle) == 16, "the shader reads four int32 per edge");

// The depth test's compare function, by the engine's numbers.
enum class CompareFunction : std::int32_t {
  Disabled = 0,
  Never = 1,
  Less = 2,
  Equal = 3,
  LessEqual = 4,
  Greater = 5,
  NotEqual = 6,
  GreaterEqual = 7,
  Always = 8,
};

class GeometryOutlineCom final : public Runtime::MonoBehaviour, public Qel::Rendering::SRP::IFeature {
  RUNTIME_OBJECT(GeometryOutlineCom, Runtime::MonoBehaviour)
 public:
  static constexpr const char* kShaderName = "TqSRP/Standard/TqToonGeometryOutline";
  static constexpr const char* kBufferName = "Geometry Outline";

  GeometryOutlineCom() = default;
  // A copy takes the settings and the edge list; its GPU side is made anew.
  GeometryOutlineCom(const GeometryOutlineCom& other);
  ~GeometryOutlineCom() override;

  bool enableBorder = true;
  bool enableSilhouette = true;
  bool enableCrease = true;
  Runtime::Color outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
  float outlineWidth = 0.01f;
  bool outlineWidthVC = false;
  float normalBias = 0.0f;
  float zOffset = 0.0f;
  CompareFunction zTest = CompareFunction::LessEqual;
  std::vector<DegradedRectangle> bakedDegradedRectangles;

  // Shared by every component; looked up by name once.
  static Runtime::Shader* geometryOutlineShader();
  Runtime::Ref<Runtime::Material> material;
  Runtime::Ref<Runtime::SkinnedMeshRenderer> meshRenderer;
  Runtime::Ref<Runtime::Mesh> bakedMesh;
  Runtime::Ref<Runtime::GraphicsBuffer> vertices;
  Runtime::Ref<Runtime::GraphicsBuffer> normals;
  Runtime::Ref<Runtime::GraphicsBuffer> uvs;
  Runtime::Ref<Runtime::GraphicsBuffer> colors;
  Runtime::Ref<Runtime::GraphicsBuffer> degradedRectangles;
  bool isVisible = true;

  // Finds the shader, makes the material and the bake mesh, takes the
  // skinned renderer of the object; each only when missing.
  void InitBase();
  // Bakes the pose, fills the buffers and writes the settings into the material.
  void UpdateRenderParam();
  void ReleaseComputerBuffers();

  void Execute(Qel::Rendering::SRP::PassEvent passEvent, Qel::Rendering::SRP::PipelineContext& context) override;
  void Execute(Qel::Rendering::SRP::ProcessStep, Qel::Rendering::SRP::PipelineContext&) override {}
  std::int32_t GetAttributeFlag(Qel::Rendering::SRP::PipelineContext&) override { return 0; }
  std::string_view featureClassName() const override { return "GeometryOutlineCom"; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void VisitFields(Runtime::FieldVisitor& v) override;

  // Whether the last UpdateRenderParam left something to draw.
  bool drawable() const { return drawable_; }

 private:
  void ListenToRenderer();
  void StopListening();
  // The mesh and the edge list have the sizes the buffers were made for;
  // warns once per component otherwise.
  bool CheckSizes(int vertexCount);
  // Every edge record lies inside a mesh of `vertexCount` vertices; warns
  // once per component otherwise.
  bool CheckEdges(int vertexCount);
  void WriteMaterial();

  Runtime::Ref<Runtime::Renderer> listened_;
  int listenerId_ = 0;
  int firstVertexCount_ = -1;  // the vertex count the buffers were made for
  bool drawable_ = false;
  bool warnedSize_ = false;
  bool warnedEdges_ = false;
};
