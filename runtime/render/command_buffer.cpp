/*
 * Records render work as a list of command slots and lends out reusable buffers to hold it. Each
 * recording method calls Add, which takes the next slot, resets it to defaults under its kind and
 * counts it, and then fills in the fields that kind uses. Clear sets the count back to zero
 * without touching the slots, so the next recording overwrites them in place, and commands() shows
 * the counted part in recording order. The pool owns the buffers it makes for the rest of the
 * process and hands returned ones out again.
 */
#include "runtime/render/command_buffer.h"

#include <memory>

#include "runtime/render/shader_property_ids.h"

namespace Runtime {

TargetId TargetId::Property(std::string_view name) {
  // The name becomes an id here, at recording time; equality then compares that id and never the
  // text.
  return Property(ShaderPropertyIds::PropertyToID(name));
}

// Text and vectors are moved aside first because assigning a default command replaces those fields
// too, and their capacity would go with them. The assignment also drops the material, mesh and
// texture handles of the slot's last use; Clear leaves them in place until this runs.
void RenderCommand::Reset(Kind newKind) {
  std::string keptText = std::move(text);
  std::vector<Vector4> keptVectors = std::move(vectors);
  *this = RenderCommand{};
  kind = newKind;
  text = std::move(keptText);
  text.clear();
  vectors = std::move(keptVectors);
  vectors.clear();
}

// Grows the vector only when no slot is left past count_. After five commands and a Clear, three
// new ones reuse slots 0 to 2, while 3 and 4 wait beyond the count. The returned reference lasts
// until the next Add, which may move the slots.
RenderCommand& CommandBuffer::Add(RenderCommand::Kind kind) {
  if (count_ == commands_.size()) commands_.emplace_back();
  RenderCommand& c = commands_[count_++];
  c.Reset(kind);
  return c;
}

// One target fills both attachments, so its actions are recorded twice: a load of DontCare applies
// to colour and depth alike.
void CommandBuffer::SetRenderTarget(const TargetId& color, RenderBufferLoadAction load, RenderBufferStoreAction store) {
  RenderCommand& c = Add(RenderCommand::Kind::SetRenderTarget);
  c.color = color;
  c.colorLoad = load;
  c.colorStore = store;
  // The colour target's own depth, as the engine binds it.
  c.depth = color;
  c.depthLoad = load;
  c.depthStore = store;
}

void CommandBuffer::SetRenderTarget(const TargetId& color, RenderBufferLoadAction colorLoad,
                                    RenderBufferStoreAction colorStore, const TargetId& depth,
                                    RenderBufferLoadAction depthLoad, RenderBufferStoreAction depthStore) {
  RenderCommand& c = Add(RenderCommand::Kind::SetRenderTarget);
  c.color = color;
  c.colorLoad = colorLoad;
  c.colorStore = colorStore;
  c.depth = depth;
  c.depthLoad = depthLoad;
  c.depthStore = depthStore;
}

void CommandBuffer::ClearRenderTarget(bool clearDepth, bool clearColor, const Color& backgroundColor) {
  RenderCommand& c = Add(RenderCommand::Kind::ClearRenderTarget);
  c.clearDepth = clearDepth;
  c.clearColor = clearColor;
  c.clearValue = backgroundColor;
}

void CommandBuffer::GetTemporaryRT(int nameId, const RenderTextureDesc& desc, FilterMode filter) {
  RenderCommand& c = Add(RenderCommand::Kind::GetTemporaryRT);
  c.propertyId = nameId;
  c.desc = desc;
  c.filter = filter;
}

void CommandBuffer::ReleaseTemporaryRT(int nameId) {
  Add(RenderCommand::Kind::ReleaseTemporaryRT).propertyId = nameId;
}

void CommandBuffer::Blit(const TargetId& source, const TargetId& dest, Material* material, int pass) {
  RenderCommand& c = Add(RenderCommand::Kind::Blit);
  c.color = source;
  c.depth = dest;
  c.material = material;
  c.pass = pass;
}

void CommandBuffer::SetGlobalFloat(int nameId, float value) {
  RenderCommand& c = Add(RenderCommand::Kind::SetGlobalFloat);
  c.propertyId = nameId;
  // The scalar travels in x, so a value of 0.5 is recorded as (0.5, 0, 0, 0).
  c.vector = Vector4(value, 0.0f, 0.0f, 0.0f);
}

void CommandBuffer::SetGlobalVector(int nameId, const Vector4& value) {
  RenderCommand& c = Add(RenderCommand::Kind::SetGlobalVector);
  c.propertyId = nameId;
  c.vector = value;
}

void CommandBuffer::SetGlobalTexture(int nameId, const TargetId& value) {
  RenderCommand& c = Add(RenderCommand::Kind::SetGlobalTexture);
  c.propertyId = nameId;
  c.color = value;
}

void CommandBuffer::SetGlobalMatrix(int nameId, const Matrix4x4& value) {
  RenderCommand& c = Add(RenderCommand::Kind::SetGlobalMatrix);
  c.propertyId = nameId;
  c.matrix = value;
}

void CommandBuffer::EnableShaderKeyword(std::string_view keyword) {
  // The characters are copied into the slot's own string, so the caller's view may end after the
  // call.
  Add(RenderCommand::Kind::EnableKeyword).text = keyword;
}

void CommandBuffer::DisableShaderKeyword(std::string_view keyword) {
  Add(RenderCommand::Kind::DisableKeyword).text = keyword;
}

void CommandBuffer::SetViewProjectionMatrices(const Matrix4x4& view, const Matrix4x4& projection) {
  RenderCommand& c = Add(RenderCommand::Kind::SetViewProjection);
  c.matrix = view;
  c.matrix2 = projection;
}

void CommandBuffer::SetViewport(const Rect& rect) {
  Add(RenderCommand::Kind::SetViewport).rect = rect;
}

void CommandBuffer::SetInvertCulling(bool invert) {
  Add(RenderCommand::Kind::SetInvertCulling).flag = invert;
}

void CommandBuffer::DrawMesh(Mesh* mesh, const Matrix4x4& matrix, Material* material, int subMeshIndex,
                             int shaderPass) {
  RenderCommand& c = Add(RenderCommand::Kind::DrawMesh);
  c.mesh = mesh;
  c.matrix = matrix;
  c.material = material;
  c.subMesh = subMeshIndex;
  c.pass = shaderPass;
}

void CommandBuffer::DrawProcedural(const Matrix4x4& matrix, Material* material, int shaderPass, MeshTopology topology,
                                   int vertexCount, int instanceCount) {
  RenderCommand& c = Add(RenderCommand::Kind::DrawProcedural);
  c.matrix = matrix;
  c.material = material;
  c.pass = shaderPass;
  c.topology = topology;
  c.subMesh = vertexCount;
  c.instanceCount = instanceCount;
}

void CommandBuffer::SetComputeTextureParam(ComputeShader* shader, int kernel, int nameId, const TargetId& texture) {
  RenderCommand& c = Add(RenderCommand::Kind::SetComputeTexture);
  c.compute = shader;
  c.pass = kernel;
  c.propertyId = nameId;
  c.color = texture;
}

void CommandBuffer::DispatchCompute(ComputeShader* shader, int kernel, int threadGroupsX, int threadGroupsY,
                                    int threadGroupsZ) {
  RenderCommand& c = Add(RenderCommand::Kind::DispatchCompute);
  c.compute = shader;
  c.pass = kernel;
  c.groups[0] = threadGroupsX;
  c.groups[1] = threadGroupsY;
  c.groups[2] = threadGroupsZ;
}

void CommandBuffer::SetGlobalVectorArray(int nameId, std::span<const Vector4> values) {
  RenderCommand& c = Add(RenderCommand::Kind::SetGlobalVectorArray);
  c.propertyId = nameId;
  // Copies the values, so the span need not outlive the call; it allocates only when the array
  // exceeds the capacity Reset kept.
  c.vectors.assign(values.begin(), values.end());
}

namespace {

// `all` owns the buffers and `idle` points at those waiting for reuse. Holding them by unique_ptr
// keeps their addresses fixed while `all` grows.
struct BufferPool {
  std::vector<std::unique_ptr<CommandBuffer>> all;
  std::vector<CommandBuffer*> idle;
  int live = 0;
};

BufferPool& Buffers() {
  static BufferPool pool;
  return pool;
}

}  // namespace

// Takes the buffer returned last, or makes one when none is idle. Release has already cleared it,
// so only the name needs setting. Two Gets, a Release and another Get leave two buffers in
// existence and a live count of 2.
CommandBuffer* CommandBufferPool::Get(std::string_view name) {
  BufferPool& pool = Buffers();
  CommandBuffer* buffer = nullptr;
  if (pool.idle.empty()) {
    buffer = pool.all.emplace_back(std::make_unique<CommandBuffer>()).get();
  } else {
    buffer = pool.idle.back();
    pool.idle.pop_back();
  }
  buffer->SetName(name);
  ++pool.live;
  return buffer;
}

// Expects a buffer that came from Get, and the caller must drop its pointer, since the next Get
// may hand the same one out. The search through the idle list makes a second release do nothing;
// otherwise the buffer would be lent twice and the live count would fall twice.
void CommandBufferPool::Release(CommandBuffer* buffer) {
  if (!buffer) return;
  BufferPool& pool = Buffers();
  for (CommandBuffer* idle : pool.idle)
    if (idle == buffer) return;  // already back
  buffer->Clear();
  pool.idle.push_back(buffer);
  --pool.live;
}

int CommandBufferPool::liveCount() {
  return Buffers().live;
}

}  // namespace Runtime
