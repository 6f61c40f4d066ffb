// Command buffers: named lists of render commands that a render context
// queues (ExecuteCommandBuffer) and the recording device executes at
// submit. Commands are symbolic; nothing is rasterised. Main thread only.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/render/camera.h"
#include "runtime/math.h"
#include "runtime/scene/object.h"
#include "runtime/render/mesh.h"
#include "runtime/render/compute.h"
#include "runtime/render/material.h"
#include "runtime/render/render_texture.h"

namespace Runtime {

// A render-target identifier. Two are equal when kind and value are; a
// Property id is resolved when the command executes.
struct TargetId {
  enum class Kind : int { None, CameraTarget, Texture, Property };
  Kind kind = Kind::None;
  int value = 0;               // property id, or the texture's instance id
  Ref<RenderTexture> texture;  // for Kind::Texture

  static TargetId None() { return {}; }
  static TargetId CameraTarget() { return {Kind::CameraTarget, 0, {}}; }
  static TargetId Texture(RenderTexture* rt) {
    return {Kind::Texture, rt ? static_cast<int>(rt->GetInstanceID()) : 0, rt};
  }
  static TargetId Property(int id) { return {Kind::Property, id, {}}; }
  static TargetId Property(std::string_view name);

  friend bool operator==(const TargetId& a, const TargetId& b) { return a.kind == b.kind && a.value == b.value; }
};

// MeshTopology comes with the mesh (mesh.h).
enum class RenderBufferLoadAction : int { Load = 0, DontCare = 2 };
enum class RenderBufferStoreAction : int { Store = 0, DontCare = 3 };

struct RenderCommand {
  enum class Kind : int {
    SetRenderTarget,
    ClearRenderTarget,
    GetTemporaryRT,
    ReleaseTemporaryRT,
    Blit,
    SetGlobalFloat,
    SetGlobalVector,
    SetGlobalTexture,
    SetGlobalMatrix,
    EnableKeyword,
    DisableKeyword,
    SetViewProjection,
    SetViewport,
    SetInvertCulling,
    DrawMesh,
    DrawProcedural,
    SetComputeTexture,
    DispatchCompute,
    SetGlobalVectorArray,
    // Queued by the render context itself.
    SetupCameraProperties,
    DrawSkybox,
    DrawRenderers,  // propertyId: the context's draw-list slot
  };
  Kind kind;
  TargetId color, depth;  // SetRenderTarget; Blit source (color) and destination (depth)
  RenderBufferLoadAction colorLoad = RenderBufferLoadAction::Load, depthLoad = RenderBufferLoadAction::Load;
  RenderBufferStoreAction colorStore = RenderBufferStoreAction::Store, depthStore = RenderBufferStoreAction::Store;
  bool clearDepth = false, clearColor = false, flag = false;
  Color clearValue;
  int propertyId = 0;  // temporaries and globals
  RenderTextureDesc desc;
  FilterMode filter = FilterMode::Bilinear;
  Ref<Material> material;
  int pass = -1;
  std::string text;  // keyword name
  Vector4 vector{0.0f};
  Matrix4x4 matrix{1.0f}, matrix2{1.0f};
  Rect rect;
  Ref<Camera> camera;  // SetupCameraProperties, DrawSkybox
  Ref<Mesh> mesh;               // DrawMesh
  int subMesh = 0;              // DrawMesh; DrawProcedural: the vertex count
  int instanceCount = 1;        // DrawProcedural
  MeshTopology topology = MeshTopology::Triangles;
  Ref<ComputeShader> compute;   // SetComputeTexture, DispatchCompute (kernel in `pass`)
  int groups[3] = {0, 0, 0};    // DispatchCompute
  std::vector<Vector4> vectors;  // SetGlobalVectorArray

  // A fresh command of `kind` that keeps the storage of its text and
  // vectors, so a reused slot does not allocate again.
  void Reset(Kind newKind);
};

class CommandBuffer {
 public:
  explicit CommandBuffer(std::string name = {}) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  // Keeps the storage, so a pooled buffer renamed each frame does not allocate.
  void SetName(std::string_view name) { name_.assign(name); }
  // Keeps the commands' storage (keyword texts, vector arrays), so a pooled
  // buffer filled the same way each frame does not allocate.
  void Clear() { count_ = 0; }
  std::span<const RenderCommand> commands() const { return {commands_.data(), count_}; }
  std::size_t sizeInCommands() const { return count_; }

  void SetRenderTarget(const TargetId& color, RenderBufferLoadAction load = RenderBufferLoadAction::Load,
                       RenderBufferStoreAction store = RenderBufferStoreAction::Store);
  void SetRenderTarget(const TargetId& color, RenderBufferLoadAction colorLoad, RenderBufferStoreAction colorStore,
                       const TargetId& depth, RenderBufferLoadAction depthLoad, RenderBufferStoreAction depthStore);
  void ClearRenderTarget(bool clearDepth, bool clearColor, const Color& backgroundColor);
  // Also binds the global texture of that id, as the engine does.
  void GetTemporaryRT(int nameId, const RenderTextureDesc& desc, FilterMode filter = FilterMode::Bilinear);
  void ReleaseTemporaryRT(int nameId);
  // pass -1 runs every pass of the material.
  void Blit(const TargetId& source, const TargetId& dest, Material* material = nullptr, int pass = -1);
  void SetGlobalFloat(int nameId, float value);
  void SetGlobalVector(int nameId, const Vector4& value);
  void SetGlobalTexture(int nameId, const TargetId& value);
  void SetGlobalMatrix(int nameId, const Matrix4x4& value);
  void EnableShaderKeyword(std::string_view keyword);
  void DisableShaderKeyword(std::string_view keyword);
  void SetViewProjectionMatrices(const Matrix4x4& view, const Matrix4x4& projection);
  void SetViewport(const Rect& rect);
  void SetInvertCulling(bool invert);
  // pass -1 runs every pass of the material.
  void DrawMesh(Mesh* mesh, const Matrix4x4& matrix, Material* material, int subMeshIndex = 0, int shaderPass = -1);
  void DrawProcedural(const Matrix4x4& matrix, Material* material, int shaderPass, MeshTopology topology,
                      int vertexCount, int instanceCount = 1);
  void SetComputeTextureParam(ComputeShader* shader, int kernel, int nameId, const TargetId& texture);
  void DispatchCompute(ComputeShader* shader, int kernel, int threadGroupsX, int threadGroupsY, int threadGroupsZ);
  void SetGlobalVectorArray(int nameId, std::span<const Vector4> values);

 private:
  RenderCommand& Add(RenderCommand::Kind kind);

  std::string name_;
  std::vector<RenderCommand> commands_;  // slots past count_ are kept for reuse
  std::size_t count_ = 0;
};

// Named buffers, reused; counts the ones handed out and not given back.
class CommandBufferPool {
 public:
  static CommandBuffer* Get(std::string_view name = {});
  // Clears the buffer and keeps it for reuse; null is ignored.
  static void Release(CommandBuffer* buffer);
  static int liveCount();
};

}  // namespace Runtime
