/*
 * Execute drives the work of a frame: InitBase supplies missing objects, UpdateRenderParam bakes
 * the pose, checks it, uploads the streams and sets drawable_, and only then is the draw recorded.
 * The first bake that has vertices fixes the expected vertex count, and later bakes are measured
 * against it. OnEnable and OnDisable handle the registration, while a listener on the object's
 * renderer keeps isVisible current. OnDestroy gives up the GPU objects, and the destructor ends
 * both registration and listening.
 */
#include "render/features/geometry_outline.h"

#include <fmt/format.h>

#include <cstring>
#include <span>

#include "runtime/log.h"
#include "runtime/render/command_buffer.h"
#include "runtime/render/render_pipeline.h"
#include "runtime/render/shader_property_ids.h"
#include "runtime/render/system_info.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"

using namespace Qel::Rendering::SRP;

namespace {

// The ten setting properties and the four other buffers, by id.
struct PropertyIds {
  int enableBorder, enableSilhouette, enableCrease, outlineColor, outlineWidth, outlineWidthVC, normalBias, zOffset,
      zTest, degradedRectangles, vertices, normals, uvs, colors;
};

const PropertyIds& Ids() {
  using Runtime::ShaderPropertyIds;
  // Resolved at the first call and shared by all components. The initialisers are positional, so
  // their order must match the members, or a value would go to another property.
  static const PropertyIds ids{
      ShaderPropertyIds::PropertyToID("_EnableBorder"),  ShaderPropertyIds::PropertyToID("_EnableSilhouette"),
      ShaderPropertyIds::PropertyToID("_EnableCrease"),  ShaderPropertyIds::PropertyToID("_OutlineColor"),
      ShaderPropertyIds::PropertyToID("_OutlineWidth"),  ShaderPropertyIds::PropertyToID("_OutlineWidthVC"),
      ShaderPropertyIds::PropertyToID("_NormalBias"),    ShaderPropertyIds::PropertyToID("_ZOffset"),
      ShaderPropertyIds::PropertyToID("_ZTest"),         ShaderPropertyIds::PropertyToID("_DegradedRectangles"),
      ShaderPropertyIds::PropertyToID("_Vertices"),      ShaderPropertyIds::PropertyToID("_Normals"),
      ShaderPropertyIds::PropertyToID("_UVs"),           ShaderPropertyIds::PropertyToID("_Colors"),
  };
  return ids;
}

Runtime::Ref<Runtime::Shader>& SharedShader() {
  static Runtime::Ref<Runtime::Shader> shader;
  return shader;
}

// Made at the first fill, sized from the data of that moment.
template <class T>
void Fill(Runtime::Ref<Runtime::GraphicsBuffer>& buffer, const std::vector<T>& data, int stride) {
  // An existing buffer is never resized, so UpdateRenderParam runs CheckSizes before it fills the
  // vertex streams.
  if (!buffer) buffer = Runtime::New<Runtime::GraphicsBuffer>(static_cast<int>(data.size()), stride);
  buffer->SetData(data);
}

void Drop(Runtime::Ref<Runtime::GraphicsBuffer>& buffer) {
  if (Runtime::GraphicsBuffer* b = buffer.Get()) {
    b->Release();
    Runtime::Object::Destroy(b);
  }
  // An empty reference makes the next Fill create a new buffer.
  buffer = nullptr;
}

float Flag(bool on) { return on ? 1.0f : 0.0f; }

// Every record's three vertices below n and its fourth -1 or below n, one
// record at a time as a four-lane vector (each record is exactly four
// int32): with -1 moved to 0 by the fourth lane's + 1, every lane must be
// below its bound.
bool AllInside(const std::vector<DegradedRectangle>& edges, std::uint32_t n) {
  using Lanes = std::uint32_t __attribute__((vector_size(16)));
  // With n = 4 the bounds are 4, 4, 4, 5. Record (0, 1, 2, -1) becomes 0, 1, 2, 0 and passes; a
  // fourth value of 3 becomes 4 and passes, 4 becomes 5 and fails. A negative value in the first
  // three lanes is huge when read as unsigned, so it fails too.
  const Lanes offset = {0u, 0u, 0u, 1u};
  const Lanes bound = {n, n, n, n + 1u};
  Lanes outside = {0u, 0u, 0u, 0u};
  for (const DegradedRectangle& e : edges) {
    Lanes v;
    // Copied because a record is aligned to four bytes only, while the vector type expects
    // sixteen.
    std::memcpy(&v, &e, sizeof v);
    // A failing lane compares to all ones and a passing one to zero, so the OR keeps a failure
    // from any record without a branch.
    outside |= (v + offset) >= bound;
  }
  return !(outside[0] | outside[1] | outside[2] | outside[3]);
}

}  // namespace

// UpdateRenderParam passes 12, 8 and 16 to Fill as plain numbers; this stops the build if a type
// no longer fits them.
static_assert(sizeof(Runtime::Vector3) == 12 && sizeof(Runtime::Vector2) == 8 && sizeof(Runtime::Color) == 16,
              "the buffers' strides are the streams' element sizes");

// Members not listed start at their defaults, so the copy shares no material, buffer or listener
// and fixes its vertex count at its own first bake. A new setting has to be added here as well as
// in VisitFields.
GeometryOutlineCom::GeometryOutlineCom(const GeometryOutlineCom& other)
    : Runtime::MonoBehaviour(other),
      Qel::Rendering::SRP::IFeature(),
      enableBorder(other.enableBorder),
      enableSilhouette(other.enableSilhouette),
      enableCrease(other.enableCrease),
      outlineColor(other.outlineColor),
      outlineWidth(other.outlineWidth),
      outlineWidthVC(other.outlineWidthVC),
      normalBias(other.normalBias),
      zOffset(other.zOffset),
      zTest(other.zTest),
      bakedDegradedRectangles(other.bakedDegradedRectangles) {}

GeometryOutlineCom::~GeometryOutlineCom() {
  // Never left registered once gone, whatever the device said at enabling.
  Features::Instance().RemoveFeature(this);
  // The listener holds a raw this, so it must not outlive the component.
  StopListening();
}

Runtime::Shader* GeometryOutlineCom::geometryOutlineShader() { return SharedShader().Get(); }

void GeometryOutlineCom::InitBase() {
  if (!SharedShader()) SharedShader() = Runtime::Shader::Find(kShaderName);
  if (!material) {
    auto* made = Runtime::New<Runtime::Material>(SharedShader().Get());
    made->SetName(kShaderName);
    material = made;
  }
  // Stays empty on an object without a skinned renderer; Execute then calls InitBase again at its
  // next run.
  if (!meshRenderer) meshRenderer = gameObject()->GetComponent<Runtime::SkinnedMeshRenderer>();
  if (!bakedMesh) bakedMesh = Runtime::New<Runtime::Mesh>("GeometryOutlineBake");
}

bool GeometryOutlineCom::CheckSizes(int vertexCount) {
  // Buffers made for 1000 vertices and 3000 edges refuse a bake of 1001 vertices or a list of 2999
  // edges. The edge buffer is dereferenced here, so it has to exist before the call.
  if (vertexCount != firstVertexCount_ ||
      static_cast<std::size_t>(degradedRectangles->count()) != bakedDegradedRectangles.size()) {
    if (!warnedSize_)
      Runtime::Debug::LogWarning(fmt::format(
          "[GeometryOutlineCom] {}: the mesh has {} vertices and {} edges, the buffers were made for {} and {}; "
          "not drawn",
          gameObject()->name(), vertexCount, bakedDegradedRectangles.size(), firstVertexCount_,
          degradedRectangles->count()));
    warnedSize_ = true;
    return false;
  }
  return true;
}

bool GeometryOutlineCom::CheckEdges(int vertexCount) {
  // One pass without branches over every record (it runs each frame), then
  // the search for the first bad one only when there is one.
  const auto n = static_cast<std::uint32_t>(vertexCount);
  // Must accept just what AllInside accepts: if it passed a record that AllInside rejects, the
  // search would find nothing and the last return would let the list through. The + 1u wraps -1 to
  // 0, and n - 1 is the largest index that passes.
  const auto good = [n](const DegradedRectangle& e) {
    return (static_cast<std::uint32_t>(e.vertex1) < n) & (static_cast<std::uint32_t>(e.vertex2) < n) &
           (static_cast<std::uint32_t>(e.triangle1Vertex3) < n) &
           (static_cast<std::uint32_t>(e.triangle2Vertex3) + 1u <= n);  // -1 for a border edge
  };
  if (AllInside(bakedDegradedRectangles, n)) return true;
  for (std::size_t i = 0; i < bakedDegradedRectangles.size(); ++i) {
    const DegradedRectangle& e = bakedDegradedRectangles[i];
    if (good(e)) continue;
    if (!warnedEdges_)
      Runtime::Debug::LogWarning(
          fmt::format("[GeometryOutlineCom] {}: edge {} ({}, {}, {}, {}) lies outside the mesh of {} vertices; "
                      "not drawn",
                      gameObject()->name(), i, e.vertex1, e.vertex2, e.triangle1Vertex3, e.triangle2Vertex3,
                      vertexCount));
    warnedEdges_ = true;
    return false;
  }
  return true;
}

void GeometryOutlineCom::WriteMaterial() {
  Runtime::Material* m = material.Get();
  if (!m) return;
  const PropertyIds& ids = Ids();
  using Runtime::ShaderPropertyIds;
  m->SetFloat(ShaderPropertyIds::NameView(ids.enableBorder), Flag(enableBorder));
  m->SetFloat(ShaderPropertyIds::NameView(ids.enableSilhouette), Flag(enableSilhouette));
  m->SetFloat(ShaderPropertyIds::NameView(ids.enableCrease), Flag(enableCrease));
  m->SetColor(ShaderPropertyIds::NameView(ids.outlineColor), outlineColor);
  m->SetFloat(ShaderPropertyIds::NameView(ids.outlineWidth), outlineWidth);
  m->SetFloat(ShaderPropertyIds::NameView(ids.outlineWidthVC), Flag(outlineWidthVC));
  m->SetFloat(ShaderPropertyIds::NameView(ids.normalBias), normalBias);
  m->SetFloat(ShaderPropertyIds::NameView(ids.zOffset), zOffset);
  m->SetFloat(ShaderPropertyIds::NameView(ids.zTest), static_cast<float>(zTest));
  m->SetBuffer(ids.degradedRectangles, degradedRectangles.Get());
  m->SetBuffer(ids.vertices, vertices.Get());
  m->SetBuffer(ids.normals, normals.Get());
  m->SetBuffer(ids.uvs, uvs.Get());
  // Until a bake has delivered vertex colours there is no such buffer, and the property is left
  // alone.
  if (colors) m->SetBuffer(ids.colors, colors.Get());
}

void GeometryOutlineCom::UpdateRenderParam() {
  // Cleared first, so each early return below means no draw in this run, even if the previous one
  // succeeded.
  drawable_ = false;
  if (bakedDegradedRectangles.empty()) return;
  Runtime::SkinnedMeshRenderer* renderer = meshRenderer.Get();
  Runtime::Mesh* mesh = bakedMesh.Get();
  if (!renderer || !mesh) return;
  renderer->BakeMesh(mesh);
  const int vertexCount = mesh->vertexCount();
  // Leaves before the count is recorded; otherwise an empty first bake would fix it at 0 and every
  // later pose would be refused.
  if (vertexCount == 0) return;
  if (firstVertexCount_ < 0) firstVertexCount_ = vertexCount;
  if (!degradedRectangles)
    degradedRectangles = Runtime::New<Runtime::GraphicsBuffer>(static_cast<int>(bakedDegradedRectangles.size()), 16);
  // Buffers of another size would draw strokes between the wrong vertices.
  if (!CheckSizes(vertexCount)) return;
  Fill(normals, mesh->normals(), 12);
  Fill(uvs, mesh->uv(), 8);
  if (!mesh->colors().empty()) Fill(colors, mesh->colors(), 16);
  Fill(vertices, mesh->vertices(), 12);
  // Checked just before its upload, which then copies it from the cache.
  if (!CheckEdges(vertexCount)) return;
  // Uploaded on each run, so edits that keep the list's length reach the shader.
  degradedRectangles->SetData(bakedDegradedRectangles);
  WriteMaterial();
  drawable_ = true;
}

// firstVertexCount_ is kept, so buffers made after a release must still match the vertex count of
// the first bake.
void GeometryOutlineCom::ReleaseComputerBuffers() {
  Drop(vertices);
  Drop(normals);
  Drop(uvs);
  Drop(colors);
  Drop(degradedRectangles);
}

void GeometryOutlineCom::Execute(PassEvent, PipelineContext& context) {
  // Tested before the bake, so a hidden or disabled mesh costs neither baking nor uploads.
  if (!isActiveAndEnabled() || !isVisible) return;
  if (!meshRenderer) InitBase();
  if (!meshRenderer) return;
  UpdateRenderParam();
  if (!drawable_ || !context.context) return;
  Runtime::CommandBuffer* cmd = Runtime::CommandBufferPool::Get(kBufferName);
  // The edge count is the point count: 3000 records give 3000 points, placed by the object's
  // current matrix.
  cmd->DrawProcedural(transform()->localToWorldMatrix(), material.Get(), 0, Runtime::MeshTopology::Points,
                      static_cast<int>(bakedDegradedRectangles.size()));
  context.context->ExecuteCommandBuffer(*cmd);
  Runtime::CommandBufferPool::Release(cmd);
}

void GeometryOutlineCom::ListenToRenderer() {
  // OnEnable runs this each time, and the early return keeps a second listener from being added.
  // OnDisable does not detach it, so visibility changes during a disabled spell are still
  // recorded.
  if (listened_) return;
  Runtime::Renderer* renderer = gameObject()->GetComponent<Runtime::Renderer>();
  if (!renderer) return;
  listened_ = renderer;
  listenerId_ = renderer->AddVisibilityListener([this](Runtime::Renderer*, bool visible) { isVisible = visible; });
}

void GeometryOutlineCom::StopListening() {
  // A renderer that is already destroyed needs no removal, and only the reference is cleared.
  if (Runtime::Renderer* renderer = listened_.Get()) renderer->RemoveVisibilityListener(listenerId_);
  listened_ = nullptr;
}

void GeometryOutlineCom::OnEnable() {
  ListenToRenderer();
  if (!Runtime::SystemInfo::supportsGeometryShaders()) return;
  Features::Instance().AddFeatureForMainCamera(this, PassEvent::AfterRenderingOpaques, true);
}

void GeometryOutlineCom::OnDisable() {
  // Mirrors the test in OnEnable: without geometry shaders nothing was registered there.
  if (!Runtime::SystemInfo::supportsGeometryShaders()) return;
  Features::Instance().RemoveFeature(this);
}

void GeometryOutlineCom::OnDestroy() {
  ReleaseComputerBuffers();
  if (Runtime::Mesh* mesh = bakedMesh.Get()) Runtime::Object::Destroy(mesh);
  bakedMesh = nullptr;
  // The material belongs to this component alone; the shader is shared by all of them and is
  // therefore not destroyed.
  if (Runtime::Material* m = material.Get()) Runtime::Object::Destroy(m);
  material = nullptr;
  bakedDegradedRectangles.clear();
  // clear keeps the vector's capacity, so this asks for the memory back. The empty list also makes
  // UpdateRenderParam return at once.
  bakedDegradedRectangles.shrink_to_fit();
}

void GeometryOutlineCom::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "enableBorder", enableBorder);
  Runtime::Visit(v, "enableSilhouette", enableSilhouette);
  Runtime::Visit(v, "enableCrease", enableCrease);
  Runtime::Vector4 colour(outlineColor.r, outlineColor.g, outlineColor.b, outlineColor.a);
  Runtime::Visit(v, "outlineColor", colour);
  // The visitor works on a local copy, so a value it changed must be written back here or a loaded
  // colour would be lost. Red, green, blue and alpha travel as x, y, z and w.
  outlineColor = {colour.x, colour.y, colour.z, colour.w};
  Runtime::Visit(v, "outlineWidth", outlineWidth);
  Runtime::Visit(v, "outlineWidthVC", outlineWidthVC);
  Runtime::Visit(v, "normalBias", normalBias);
  Runtime::Visit(v, "zOffset", zOffset);
  Runtime::Visit(v, "zTest", zTest);
  Runtime::Visit(v, "bakedDegradedRectangles", bakedDegradedRectangles);
}
