/*
 * Draws after-images of an actor's skinned meshes from inside the render pipeline. PlayEffect
 * stores the settings and registers a drawer as a pipeline feature; Execute then bakes a new batch
 * when the gap has passed and draws every image still within its life. Each image owns a baked
 * mesh and a material, which are destroyed when it expires, when the effect stops or when the
 * effect object goes. The shader is looked up once and shared by all instances.
 */
#include "actors/render/ghost_shadow_effect.h"

#include <algorithm>

#include "actors/render/actor_render_effects.h"
#include "render/pipeline/features.h"
#include "render/pipeline/pipeline_context.h"
#include "runtime/clock.h"
#include "runtime/render/command_buffer.h"
#include "runtime/render/material.h"
#include "runtime/render/mesh.h"
#include "runtime/render/render_pipeline.h"
#include "runtime/render/renderer.h"
#include "runtime/scene/transform.h"

using Qel::Rendering::SRP::Features;
using Qel::Rendering::SRP::PassEvent;
using Runtime::Material;
using Runtime::Matrix4x4;
using Runtime::Mesh;

namespace {

// The flag tells "not looked up yet" from "looked up and not found", so a missing shader is not
// searched for on every call.
struct ShaderSlot {
  bool looked = false;
  Runtime::Ref<Runtime::Shader> shader;
};
ShaderSlot& Slot() {
  static ShaderSlot* slot = new ShaderSlot();  // lives to the end of the process
  return *slot;
}

}  // namespace

ActorRenderGhostShadowEffect::GhostShadowEffectData::GhostShadowEffectData(Mesh* mesh, Material* material,
                                                                         const Matrix4x4& matrix, float alpha,
                                                                         float startTime, float duration)
    : mesh(mesh), material(material), matrix(matrix), alpha(alpha), startTime(startTime), duration(duration) {}

// Callers run this before dropping an entry, as the entry owns both objects.
void ActorRenderGhostShadowEffect::GhostShadowEffectData::Clear() {
  if (Mesh* m = mesh.Get()) Runtime::Object::DestroyImmediate(m);
  if (Material* m = material.Get()) Runtime::Object::DestroyImmediate(m);
  mesh = nullptr;
  material = nullptr;
  matrix = Matrix4x4(0.0f);
  alpha = 1;
  startTime = duration = 0;
}

Runtime::Shader* ActorRenderGhostShadowEffect::GhostShader() {
  ShaderSlot& slot = Slot();
  if (!slot.looked) {
    slot.looked = true;
    slot.shader = Runtime::Shader::Find("TqSRP/Standard/GhostEffect");
  }
  return slot.shader.Get();
}

// The next GhostShader call searches again.
void ActorRenderGhostShadowEffect::ForgetShader() {
  Slot().looked = false;
  Slot().shader = nullptr;
}

ActorRenderGhostShadowEffect::ActorRenderGhostShadowEffect(ActorRender& owner) : actorRender(&owner) {
  GhostShader();
}

ActorRenderGhostShadowEffect::~ActorRenderGhostShadowEffect() {
  for (GhostShadowEffectData& data : ghostShadowEffectDataList) data.Clear();
  // The feature list was given a raw pointer, so the drawer is taken out before its unique_ptr
  // frees it.
  if (ghostShadowDrawer) Features::Instance().RemoveFeature(ghostShadowDrawer.get());
}

// Refuses while already playing, without a shader or without renderers; the running effect is left
// as it is.
bool ActorRenderGhostShadowEffect::Start() {
  if (!GhostShader() || isPlaying) return false;
  const auto* renderers = actorRender->GetRenderers();
  return renderers && !renderers->empty();
}

// Mode, count and colours keep the values they had before.
void ActorRenderGhostShadowEffect::PlayEffect(float life, float gap) {
  if (!Start()) return;
  lifeTime = life;
  interval = gap;
  isPlaying = true;
  ++ActorEffectCounts::ghostShadows;
  if (!ghostShadowDrawer) ghostShadowDrawer = std::make_unique<Qel::Rendering::SRP::GhostShadowDrawer>(this);
  Features::Instance().AddFeature(ghostShadowDrawer.get(), Qel::Rendering::SRP::CameraTagFlag::MainCamera,
                                  PassEvent::AfterRenderingOpaques, false);
}

void ActorRenderGhostShadowEffect::PlayEffect(int mode, int count, const Runtime::Color& main,
                                              const Runtime::Color& rim, const Runtime::Color& flow, float life,
                                              float gap) {
  // Checked before anything is written, so a refused call does not recolour a running effect. The
  // inner PlayEffect checks again and passes, because isPlaying is still false.
  if (!Start()) return;
  createMode = mode;
  createCount = count;
  mainColor = main;
  rimColor = rim;
  flowColor = flow;
  PlayEffect(life, gap);
}

// The flag is ignored: this effect draws with materials of its own and has none of the actor's to
// restore.
void ActorRenderGhostShadowEffect::StopEffect(bool) {
  if (!isPlaying) return;
  isPlaying = false;
  curCount = 0;
  Clear();
  if (ghostShadowDrawer) {
    Features::Instance().RemoveFeature(ghostShadowDrawer.get());
    ghostShadowDrawer.reset();
  }
}

void ActorRenderGhostShadowEffect::Clear() {
  lerpElapseTime = 0;
  for (GhostShadowEffectData& data : ghostShadowEffectDataList) data.Clear();
  ghostShadowEffectDataList.clear();
}

// A linear blend with the factor held to 0..1: at 0.25, a value going from 2 to 6 becomes 3.
Matrix4x4 ActorRenderGhostShadowEffect::MatrixLerp(const Matrix4x4& a, const Matrix4x4& b, float lerp) {
  lerp = std::clamp(lerp, 0.0f, 1.0f);
  Matrix4x4 out;
  for (int i = 0; i < 4; ++i) out[i] = a[i] + (b[i] - a[i]) * lerp;
  return out;
}

void ActorRenderGhostShadowEffect::Execute(PipelineContext& pipelineContext) {
  if (!isPlaying) return;
  const float dt = Runtime::Time::deltaTime();
  deltaTime += dt;
  lerpElapseTime += dt;
  // A count of zero or less means no limit. Once the limit is reached, existing images are still
  // drawn until they expire.
  if (createCount <= 0 || curCount < createCount) CreateGhostShadow(createMode != 0);
  UpdateAndDraw(pipelineContext);
}

void ActorRenderGhostShadowEffect::CreateGhostShadow(bool lerp) {
  // The gap is summed frame time, while ages use real time. With a gap of 0.1 and frames of 0.04,
  // the third frame (0.12) makes a batch and the sum restarts from 0.
  if (deltaTime < interval) return;
  deltaTime = 0;
  const Matrix4x4 now = actorRender->transform()->localToWorldMatrix();
  const Matrix4x4 matrix = lerp ? MatrixLerp(localToWorldMatrix, now, lerpElapseTime) : now;
  for (const auto& r : actorRender->renderAttach.renderers) {
    // The cast gives null for other renderer kinds and for an empty reference, so both are
    // skipped.
    auto* skinned = dynamic_cast<Runtime::SkinnedMeshRenderer*>(r.Get());
    if (!skinned) continue;
    Mesh* mesh = Runtime::New<Mesh>("GhostShadow");
    skinned->BakeMesh(mesh);
    // One material per image, since each fades with its own alpha.
    Material* material = Runtime::New<Material>(GhostShader());
    material->SetFloat("_EnableRimLight", 1);
    ghostShadowEffectDataList.emplace_back(mesh, material, matrix, ghostShadowAlpha,
                                           Runtime::Time::realtimeSinceStartup(), lifeTime);
    ++ActorEffectCounts::afterImages;
  }
  // Counts batches, not images: three skinned meshes add one here.
  ++curCount;
}

void ActorRenderGhostShadowEffect::UpdateAndDraw(PipelineContext& pipelineContext) {
  const float now = Runtime::Time::realtimeSinceStartup();
  // Walks from the back so that an erase shifts only entries already visited.
  for (std::size_t i = ghostShadowEffectDataList.size(); i-- > 0;) {
    GhostShadowEffectData& data = ghostShadowEffectDataList[i];
    const float age = now - data.startTime;
    if (age > data.duration) {
      data.Clear();
      ghostShadowEffectDataList.erase(ghostShadowEffectDataList.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    Material* material = data.material.Get();
    if (!material || !data.mesh) continue;
    // With a duration of 1 and a starting alpha of 1, draws at ages 0.1 and 0.2 give 0.9 and then
    // 0.72, so the fade depends on how often it is drawn.
    if (material->HasProperty("_MainColor")) {
      // Compounds on every draw, as the look was tuned with.
      data.alpha = data.alpha * (1 - age / data.duration);
      material->SetColor("_MainColor", Runtime::Color{mainColor.r, mainColor.g, mainColor.b, data.alpha});
      material->SetColor("_RGColor", rimColor);
      material->SetColor("_FlowColor", flowColor);
    }
    // The buffer returns to the pool even when there is no context to execute it.
    Runtime::CommandBuffer* cmd = Runtime::CommandBufferPool::Get("Draw Ghost Shadow");
    cmd->DrawMesh(data.mesh.Get(), data.matrix, material, 0, -1);
    if (pipelineContext.context) pipelineContext.context->ExecuteCommandBuffer(*cmd);
    Runtime::CommandBufferPool::Release(cmd);
  }
}
