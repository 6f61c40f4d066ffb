// The ghost shadow: while it plays, the actor's skinned meshes are baked at
// a fixed interval into after-images (a mesh and a material of their own
// each) that fade behind the moving actor. It changes none of the actor's
// materials; it draws through a GhostShadowDrawer registered for the main
// camera after the opaques, which calls Execute at each such render. Main
// thread only.
#pragma once

#include <memory>
#include <vector>

#include "actors/render/actor_render.h"
#include "render/features/layer_draw_features.h"
#include "runtime/math.h"
#include "runtime/scene/object.h"

namespace Runtime {
class Mesh;
class Material;
class Shader;
}  // namespace Runtime

class ActorRenderGhostShadowEffect final : public IActorRenderEffect, public Qel::Rendering::SRP::IGhostShadowEffect {
 public:
  using PipelineContext = Qel::Rendering::SRP::PipelineContext;

  // One after-image; owns its mesh and material.
  struct GhostShadowEffectData {
    GhostShadowEffectData(Runtime::Mesh* mesh, Runtime::Material* material, const Runtime::Matrix4x4& matrix,
                          float alpha, float startTime, float duration);
    Runtime::Ref<Runtime::Mesh> mesh;
    Runtime::Ref<Runtime::Material> material;
    Runtime::Matrix4x4 matrix;
    float alpha;
    float startTime;
    float duration;
    // Destroys the mesh and the material.
    void Clear();
  };

  explicit ActorRenderGhostShadowEffect(ActorRender& owner);
  ~ActorRenderGhostShadowEffect() override;

  // The shader of every after-image, found once per process at first use
  // (null: the effect never starts).
  static Runtime::Shader* GhostShader();
  // Looks the shader up again at next use (an engine restarted in tests).
  static void ForgetShader();

  ActoRenderEffectType GetEffectType() const override { return ActoRenderEffectType::GhostShadowEffect; }
  void SetLocalToWorldMatrix(const Runtime::Matrix4x4& matrix) { localToWorldMatrix = matrix; }
  void PlayEffect(float lifeTime, float interval);
  void PlayEffect(int mode, int count, const Runtime::Color& mainColor, const Runtime::Color& rimColor,
                  const Runtime::Color& flowColor, float lifeTime, float interval);
  // The argument is not used: after-images are never part of the actor.
  void StopEffect(bool resetMaterials) override;
  void UpdateEffect() override {}
  void Execute(PipelineContext& pipelineContext) override;
  static Runtime::Matrix4x4 MatrixLerp(const Runtime::Matrix4x4& a, const Runtime::Matrix4x4& b, float lerp);

  bool isPlaying = false;
  Runtime::Matrix4x4 localToWorldMatrix{0.0f};
  float lifeTime = 1.0f;
  float interval = 0.2f;
  int createCount = -1;
  int curCount = 0;
  float deltaTime = 0.0f;
  float lerpElapseTime = 0.0f;
  Runtime::Color mainColor{1, 1, 1, 1};
  Runtime::Color rimColor{0, 1, 1, 1};
  Runtime::Color flowColor{1, 0, 1, 1};
  float ghostShadowAlpha = 1.0f;
  int createMode = 1;
  std::vector<GhostShadowEffectData> ghostShadowEffectDataList;
  std::unique_ptr<Qel::Rendering::SRP::GhostShadowDrawer> ghostShadowDrawer;
  ActorRender* actorRender;

 private:
  bool Start();
  void Clear();
  void CreateGhostShadow(bool lerp);
  void UpdateAndDraw(PipelineContext& pipelineContext);
};
